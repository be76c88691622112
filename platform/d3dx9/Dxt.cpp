/*
 * Unpacks DXT1 to DXT5 blocks into 32-bit ARGB texels. dxt_decode walks the blocks row by row,
 * gets 16 colours from color_block, replaces their alpha for the formats with an alpha part, and
 * writes what lies inside the picture. Output rows are packed at the picture's width. DXT2 and
 * DXT4 are read like DXT3 and DXT5, with colours left as stored.
 */
#include "d3dx9/Dxt.h"

namespace vemo_platform {

namespace {

std::uint32_t expand565(std::uint32_t c) {
    const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // The top bits are repeated at the bottom so that the full range is reached: 31 becomes 255
    // and 16 becomes 132.
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Only the three colour bytes are blended; the top byte stays 0, so callers add alpha themselves.
// wa + wb must equal d to keep each byte within 255.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t wa, std::uint32_t wb, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const std::uint32_t v = (((a >> s) & 0xFF) * wa + ((b >> s) & 0xFF) * wb) / d;
        out |= v << s;
    }
    return out;
}

// The colour part of a block: four palette entries and 2-bit indices.
void color_block(const std::uint8_t* p, bool dxt1, std::uint32_t out[16]) {
    const std::uint32_t c0 = p[0] | (p[1] << 8), c1 = p[2] | (p[3] << 8);
    std::uint32_t pal[4];
    pal[0] = expand565(c0) | 0xFF000000u;
    pal[1] = expand565(c1) | 0xFF000000u;
    // In DXT1 the order of the two raw 16-bit colours selects four colours or three plus
    // transparent.
    if (!dxt1 || c0 > c1) {
        pal[2] = mix(pal[0], pal[1], 2, 1, 3) | 0xFF000000u;
        pal[3] = mix(pal[0], pal[1], 1, 2, 3) | 0xFF000000u;
    } else {
        pal[2] = mix(pal[0], pal[1], 1, 1, 2) | 0xFF000000u;
        pal[3] = 0;  // transparent black
    }
    const std::uint32_t bits = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
    for (int i = 0; i < 16; ++i) out[i] = pal[(bits >> (2 * i)) & 3];
}

}  // namespace

// Callers also use 0 as the test for "not a block format".
UINT dxt_block_bytes(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_DXT1: return 8;
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5: return 16;
        default: return 0;
    }
}

void dxt_decode(D3DFORMAT format, const std::uint8_t* blocks, UINT width, UINT height, std::uint32_t* out) {
    const UINT block_bytes = dxt_block_bytes(format);
    const UINT bw = (width + 3) / 4, bh = (height + 3) / 4;
    for (UINT by = 0; by < bh; ++by) {
        for (UINT bx = 0; bx < bw; ++bx) {
            const std::uint8_t* p = blocks + (static_cast<std::size_t>(by) * bw + bx) * block_bytes;
            std::uint32_t texels[16];
            if (format == D3DFMT_DXT1) {
                color_block(p, true, texels);
            } else {
                color_block(p + 8, false, texels);
                std::uint32_t alpha[16];
                if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
                    for (int i = 0; i < 16; ++i) {
                        const std::uint32_t a = (p[i / 2] >> (4 * (i & 1))) & 15;
                        // 17 spreads 4 bits over 8: 15 becomes 255.
                        alpha[i] = a * 17;
                    }
                } else {
                    const std::uint32_t a0 = p[0], a1 = p[1];
                    std::uint32_t pal[8] = {a0, a1};
                    if (a0 > a1) {
                        // With a0 = 255 and a1 = 0, k = 1 gives 6 * 255 / 7 = 218.
                        for (int k = 1; k < 7; ++k) pal[k + 1] = ((7 - k) * a0 + k * a1) / 7;
                    } else {
                        for (int k = 1; k < 5; ++k) pal[k + 1] = ((5 - k) * a0 + k * a1) / 5;
                        pal[6] = 0;
                        pal[7] = 255;
                    }
                    std::uint64_t bits = 0;
                    // Sixteen 3-bit indices need 48 bits, hence the 64-bit value.
                    for (int k = 0; k < 6; ++k) bits |= static_cast<std::uint64_t>(p[2 + k]) << (8 * k);
                    for (int i = 0; i < 16; ++i) alpha[i] = pal[(bits >> (3 * i)) & 7];
                }
                for (int i = 0; i < 16; ++i) texels[i] = (texels[i] & 0x00FFFFFFu) | (alpha[i] << 24);
            }
            for (int i = 0; i < 16; ++i) {
                const UINT x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Drops the padding of edge blocks: a width of 5 takes two blocks, and columns 5
                // to 7 are skipped.
                if (x < width && y < height) out[static_cast<std::size_t>(y) * width + x] = texels[i];
            }
        }
    }
}

}  // namespace vemo_platform
