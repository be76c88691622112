// UTF-8 decoding for the outline fonts. Image fonts look bytes up as they are
// and never come here.
#pragma once

#include <cstddef>

namespace vemo {
namespace font_utf8 {

constexpr char32_t replacement = 0xFFFD;

// Decodes the character starting at text[i] (i < size) and moves i past it.
// A byte that cannot start a character, or a sequence cut short, overlong,
// a surrogate or beyond U+10FFFF gives U+FFFD and consumes the longest
// prefix that could still have been valid (at least one byte), as Unicode
// recommends. Never reads text[size] or beyond.
char32_t next(const char* text, std::size_t size, std::size_t& i);

}  // namespace font_utf8
}  // namespace vemo
