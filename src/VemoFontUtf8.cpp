#include "VemoFontUtf8.h"

namespace vemo {
namespace font_utf8 {

char32_t next(const char* text, std::size_t size, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int more = 0;
    char32_t cp = 0;
    // The range the second byte must fall in: it rules out overlong forms,
    // surrogates and code points past U+10FFFF before any are decoded.
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return replacement;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= size) return replacement;
        const unsigned char b = byte(i);
        if (b < low || b > high) return replacement;
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace font_utf8
}  // namespace vemo
