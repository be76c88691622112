/*
 * Produces an ascending list of character codes without repeats, either from a written
 * specification or from the characters a UTF-8 text uses. Both routes refuse codes above 255 and
 * throw std::runtime_error for input they cannot read.
 */
#include "Charset.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

namespace assets {

namespace {

std::vector<int> sorted_unique(std::vector<int> v) {
    // std::unique removes only neighbouring repeats, so the sort has to come first.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

int code_point(const std::string& text, const std::string& spec) {
    // Three digits at most keep std::stoi in range. Blanks and signs are refused, so "32, 65"
    // fails.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        throw std::runtime_error("not a character set: \"" + spec + "\" (ascii, latin1 or ranges such as 32-126,160-255)");
    const int v = std::stoi(text);
    if (v > 255)
        throw std::runtime_error("code point " + text + " is past 255: the engine draws text byte by byte");
    return v;
}

void check_range(int code) {
    if (code > 255)
        throw std::runtime_error("character U+" + std::to_string(code) +
                                 " is past 255: the engine draws text byte by byte (Latin-1 at most)");
}

}  // namespace

std::vector<int> parse_charset(const std::string& spec) {
    std::vector<int> out;
    if (spec == "ascii" || spec == "latin1") {
        for (int c = 32; c < 127; ++c) out.push_back(c);
        if (spec == "latin1")
            for (int c = 160; c < 256; ++c) out.push_back(c);
        // Already ascending and free of repeats, so no sorting is needed.
        return out;
    }
    std::stringstream parts(spec);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const size_t dash = part.find('-');
        // Without a dash, substr takes the whole part, giving a range of one. A second dash lands
        // in the last number and is refused.
        const int first = code_point(part.substr(0, dash), spec);
        const int last = dash == std::string::npos ? first : code_point(part.substr(dash + 1), spec);
        if (last < first) throw std::runtime_error("an empty range in the character set: " + part);
        for (int c = first; c <= last; ++c) out.push_back(c);
    }
    if (out.empty()) throw std::runtime_error("an empty character set");
    return sorted_unique(out);
}

std::vector<int> charset_of_text(const std::string& utf8) {
    std::vector<int> out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        // The leading one bits of the first byte give the sequence length; 0 marks a byte that
        // cannot start a character.
        int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) throw std::runtime_error("the text is not UTF-8");
        // The mask strips the length bits, and each following byte adds 6 more. For C3 A9, 0xC3 &
        // 0x1F is 3, and 3 * 64 + 0x29 = 233.
        int code = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
            if ((c >> 6) != 0x2) throw std::runtime_error("the text is not UTF-8");
            code = (code << 6) | (c & 0x3F);
        }
        check_range(code);
        // Line breaks, tabs and other codes below 32 are skipped, so a text of nothing else gives
        // an empty list, not an error.
        if (code >= 32) out.push_back(code);
        i += length;
    }
    return sorted_unique(out);
}

}  // namespace assets
