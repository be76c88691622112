// BMP: uncompressed 1-, 4- and 8-bit palette pictures and 16-, 24- and 32-bit
// pictures with or without bit-field masks, read as stb_image read them (a
// 32-bit picture whose alpha is 0 everywhere is opaque), but rows that end
// before the picture does are refused instead of read as black.
#include <string>
#include <vector>

#include "d3dx9/Picture.h"

namespace vemo_platform {

namespace {

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened before the shift: as a plain int, a value of 0x80 or more shifted by 24
// would reach the sign bit.
std::uint32_t read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Bmp_Layout {
    std::uint32_t offset, header_size, compression;
    std::int64_t width, height;  // height < 0: rows top-down
    unsigned bits;
    std::uint32_t masks[4];  // red, green, blue, alpha
    // palette_at counts from the start of the file. palette_entries stays 0 above 8 bits a pixel,
    // so the palette loop in bmp_decode then does nothing.
    std::size_t palette_at, palette_entries, palette_entry_bytes;
};

// One channel of a masked pixel, widened to 8 bits as stb_image widens it.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0, bits = 0;
    explicit Channel(std::uint32_t m) : mask(m) {
        // An absent channel keeps bits at 0, which operator() turns into 0 through mul[0]. The
        // loop below would never end on a zero mask.
        if (!m) return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
    }
    // Multiplying repeats the field's bits and the shift drops the surplus, so the largest field
    // value gives 255. For 5 bits, 31 * 0x21 = 1023 and 1023 >> 2 = 255; 16 gives 528 >> 2 = 132.
    // Fields wider than 8 bits first lose their low bits.
    std::uint32_t operator()(std::uint32_t v) const {
        static const unsigned mul[9] = {0, 0xFF, 0x55, 0x49, 0x11, 0x21, 0x41, 0x81, 0x01};
        static const unsigned down[9] = {0, 0, 0, 1, 0, 2, 4, 6, 0};
        std::uint32_t f = (v & mask) >> shift;
        unsigned n = bits;
        if (n > 8) {
            f >>= n - 8;
            n = 8;
        }
        return (f * mul[n]) >> down[n];
    }
};

// Both bmp_header and bmp_decode run this parse, so they accept and refuse the same files for the
// same reasons. Each false return has set why. Whether the pixels are all there is left to
// bmp_decode.
bool bmp_layout(const std::uint8_t* data, std::size_t size, Bmp_Layout& b, std::string& why) {
    // 26 is the 14-byte file header plus the smallest information header, 12 bytes. That covers
    // the two reads below; the check after them uses the header's real length.
    if (size < 26) {
        why = "truncated BMP: shorter than its header";
        return false;
    }
    b.offset = read32(data + 10);
    b.header_size = read32(data + 14);
    const std::uint32_t h = b.header_size;
    if (h != 12 && h != 40 && h != 56 && h != 108 && h != 124) {
        why = "unsupported BMP: a " + std::to_string(h) + "-byte information header";
        return false;
    }
    if (size < 14 + static_cast<std::size_t>(h)) {
        why = "truncated BMP: shorter than its header";
        return false;
    }
    const std::uint8_t* info = data + 14;
    // The 12-byte header holds its sides as unsigned 16-bit numbers, so such a picture is always
    // bottom-up.
    if (h == 12) {
        b.width = read16(info + 4);
        b.height = read16(info + 6);
        b.bits = read16(info + 10);
        b.compression = 0;
    } else {
        // Sides are signed here. Kept in 64 bits, even a height of -2147483648 can be negated
        // later without overflow.
        b.width = static_cast<std::int32_t>(read32(info + 4));
        b.height = static_cast<std::int32_t>(read32(info + 8));
        b.bits = read16(info + 14);
        b.compression = read32(info + 16);
    }
    if (b.compression == 1 || b.compression == 2) {
        why = "unsupported BMP: run-length coded";
        return false;
    }
    if (b.compression != 0 && b.compression != 3) {
        why = "unsupported BMP: compression " + std::to_string(b.compression);
        return false;
    }
    if (b.bits != 1 && b.bits != 4 && b.bits != 8 && b.bits != 16 && b.bits != 24 && b.bits != 32) {
        why = "unsupported BMP: " + std::to_string(b.bits) + " bits a pixel";
        return false;
    }
    if (b.compression == 3 && b.bits != 16 && b.bits != 32) {
        why = "malformed BMP: bit-field masks on " + std::to_string(b.bits) + "-bit pixels";
        return false;
    }
    std::uint32_t* m = b.masks;
    m[0] = m[1] = m[2] = m[3] = 0;
    // Defaults for pictures without masks of their own: 16-bit pixels are 5-5-5 without alpha, and
    // 32-bit pixels are taken to have alpha until bmp_decode has seen them all.
    if (b.bits == 16) {
        m[0] = 0x7C00;
        m[1] = 0x03E0;
        m[2] = 0x001F;
    } else if (b.bits == 32) {
        m[0] = 0x00FF0000;
        m[1] = 0x0000FF00;
        m[2] = 0x000000FF;
        m[3] = 0xFF000000;
    }
    if (b.compression == 3) {
        // The masks follow a 40-byte header, or are part of a longer one.
        const std::size_t at = 14 + 40;
        const int count = h >= 56 ? 4 : 3;
        if (size < at + 4 * count) {
            why = "truncated BMP: shorter than its masks";
            return false;
        }
        for (int i = 0; i < count; ++i) m[i] = read32(data + at + 4 * i);
        // Three masks leave the 32-bit default in m[3], so it is cleared: with a 40-byte header
        // and bit fields the picture is opaque.
        if (count == 3) m[3] = 0;
        // This also catches three masks of 0.
        if (m[0] == m[1] && m[1] == m[2]) {
            why = "malformed BMP: equal red, green and blue masks";
            return false;
        }
    }
    b.palette_entry_bytes = h == 12 ? 3 : 4;
    b.palette_at = 14 + h + (b.compression == 3 && h == 40 ? 12 : 0);
    b.palette_entries = 0;
    if (b.bits <= 8) {
        // The palette's length is taken from the gap before the pixels, not from the header's own
        // count. With the pixels at 1078 and the palette at 54, (1078 - 54) / 4 = 256 entries. The
        // cap is what the pixel can index, such as 16 for 4 bits; no gap gives 0 and is refused.
        const std::size_t room = b.offset > b.palette_at ? (b.offset - b.palette_at) / b.palette_entry_bytes : 0;
        b.palette_entries = room < (std::size_t(1) << b.bits) ? room : (std::size_t(1) << b.bits);
        if (b.palette_entries == 0) {
            why = "malformed BMP: a palette picture without a palette";
            return false;
        }
        if (b.palette_at + b.palette_entries * b.palette_entry_bytes > size) {
            why = "truncated BMP: the file ends inside its palette";
            return false;
        }
    }
    if (b.width <= 0 || b.height == 0) {
        why = "malformed BMP: a side of 0 pixels or fewer";
        return false;
    }
    return true;
}

}  // namespace

Picture_Failure bmp_header(const std::uint8_t* data, std::size_t size, Picture_Header& header) {
    Bmp_Layout b{};
    std::string why;
    if (!bmp_layout(data, size, b, why)) return invalid_picture(why);
    const std::int64_t height = b.height < 0 ? -b.height : b.height;
    // Huge sides are clamped so that they fit a UINT: 300000000 becomes 268435455, still large
    // enough for the loader's comparison with the device limit to refuse it.
    header.width = b.width > 0xFFFFFFF ? 0xFFFFFFFu : static_cast<UINT>(b.width);
    header.height = height > 0xFFFFFFF ? 0xFFFFFFFu : static_cast<UINT>(height);
    header.file_format = D3DXIFF_BMP;
    // Judged from the masks alone, as no pixel is read yet: a 32-bit picture whose alpha turns out
    // to be 0 everywhere is still reported as A8R8G8B8.
    header.format = b.masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    header.working_bytes = 0;  // read row by row from the file into the texture
    return {};
}

// The header must be the one bmp_header filled from the same bytes, since the sides come from it
// and the rest is parsed again. Rows must have room for header.width texels in each of
// header.height rows.
Picture_Failure bmp_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                           const Picture_Rows& rows) {
    Bmp_Layout b{};
    std::string why;
    if (!bmp_layout(data, size, b, why)) return invalid_picture(why);
    const UINT w = header.width, h = header.height;
    // Rows are padded to a multiple of 4 bytes. Five 24-bit pixels are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes, of which 15 are used.
    const std::uint64_t stride = (static_cast<std::uint64_t>(w) * b.bits + 31) / 32 * 4;
    // The offset is tested first because size - b.offset would wrap if it lay beyond the end.
    if (b.offset > size || stride * h > size - b.offset) {
        return invalid_picture("truncated BMP: " + std::to_string(stride * h) + " bytes of pixels needed, " +
                               std::to_string(b.offset > size ? 0 : size - b.offset) + " present");
    }
    std::uint32_t palette[256];
    // All 256 entries are filled, so an index past a short palette reads opaque black instead of
    // an unset value.
    for (std::uint32_t& c : palette) c = 0xFF000000u;
    for (std::size_t i = 0; i < b.palette_entries; ++i) {
        const std::uint8_t* e = data + b.palette_at + i * b.palette_entry_bytes;
        palette[i] = 0xFF000000u | (static_cast<std::uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
    }
    const Channel red(b.masks[0]), green(b.masks[1]), blue(b.masks[2]), alpha(b.masks[3]);
    const bool plain32 = b.bits == 32 && b.masks[0] == 0x00FF0000 && b.masks[1] == 0x0000FF00 &&
                         b.masks[2] == 0x000000FF && (b.masks[3] == 0xFF000000 || b.masks[3] == 0);
    std::uint32_t alpha_seen = 0;
    for (UINT y = 0; y < h; ++y) {
        const std::uint8_t* src = data + b.offset + stride * y;
        // Rows are stored bottom-up unless the height is negative: with h = 4, the first stored
        // row goes to row 3.
        std::uint32_t* out = rows.row(b.height < 0 ? y : h - 1 - y);
        if (b.bits <= 8) {
            const unsigned per_byte = 8 / b.bits, mask = (1u << b.bits) - 1;
            for (UINT x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits. At 4 bits a pixel, x = 0 shifts by
                // 4 and x = 1 by 0; at 1 bit, x = 0 shifts by 7.
                const unsigned shift = (per_byte - 1 - x % per_byte) * b.bits;
                out[x] = palette[(src[x / per_byte] >> shift) & mask];
            }
        } else if (b.bits == 24) {
            for (UINT x = 0; x < w; ++x, src += 3) {
                out[x] = 0xFF000000u | (static_cast<std::uint32_t>(src[2]) << 16) | (src[1] << 8) | src[0];
            }
        } else if (plain32) {
            for (UINT x = 0; x < w; ++x, src += 4) {
                const std::uint32_t v = read32(src);
                out[x] = b.masks[3] ? v : (v | 0xFF000000u);
                alpha_seen |= v & 0xFF000000u;
            }
        } else {
            for (UINT x = 0; x < w; ++x) {
                const std::uint32_t v = b.bits == 16 ? read16(src + 2 * x) : read32(src + 4 * x);
                const std::uint32_t a = b.masks[3] ? alpha(v) : 255u;
                alpha_seen |= a;
                out[x] = (a << 24) | (red(v) << 16) | (green(v) << 8) | blue(v);
            }
        }
    }
    // A 32-bit picture whose alpha is 0 everywhere was written without one.
    if (b.masks[3] && alpha_seen == 0) {
        for (UINT y = 0; y < h; ++y) {
            std::uint32_t* out = rows.row(y);
            for (UINT x = 0; x < w; ++x) out[x] |= 0xFF000000u;
        }
    }
    return {};
}

}  // namespace vemo_platform
