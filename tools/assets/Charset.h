// The characters a baked font holds. The engine draws text byte by byte, so
// a character is a code point from 0 to 255 (Latin-1 above 127).
#pragma once

#include <string>
#include <vector>

namespace assets {

// "ascii" (32..126), "latin1" (32..126 and 160..255) or ranges such as
// "32-126,169,176-177". Sorted, without repeats. Throws std::runtime_error
// for anything else or a code point past 255.
std::vector<int> parse_charset(const std::string& spec);

// The code points of a UTF-8 text, sorted, without repeats; throws for a
// malformed text or a character past 255.
std::vector<int> charset_of_text(const std::string& utf8);

}  // namespace assets
