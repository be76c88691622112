#include "Font_Baker.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb_truetype.h>

namespace assets {

namespace {

int next_power_of_two(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

struct Glyph {
    int code;
    int advance;
    std::vector<float> cover;  // cell-sized coverage of the letter
};

}  // namespace

Baked_Font bake_font(const std::string& ttf_path, float pixel_height, int atlas_width, bool outline) {
    std::ifstream file(ttf_path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the font " + ttf_path);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        throw std::runtime_error("not a TrueType font: " + ttf_path);

    const float scale = stbtt_ScaleForPixelHeight(&info, pixel_height);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int baseline = static_cast<int>(std::ceil(ascent * scale));
    const int line = static_cast<int>(std::ceil((ascent - descent) * scale));
    // Room for the outline: one pixel left and above, two right and below.
    const int pad_l = 1, pad_t = 1, pad_r = 2, pad_b = 2;
    const int cell_h = line + pad_t + pad_b;

    Baked_Font out;
    out.line_height = cell_h;
    std::vector<Glyph> glyphs;
    for (int code = 32; code < 127; ++code) {
        int advance, lsb;
        stbtt_GetCodepointHMetrics(&info, code, &advance, &lsb);
        Glyph g;
        g.code = code;
        g.advance = static_cast<int>(std::lround(advance * scale)) + (outline ? 1 : 0);
        const int cell_w = g.advance + pad_l + pad_r;
        g.cover.assign(static_cast<size_t>(cell_w) * cell_h, 0.0f);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&info, code, scale, scale, &x0, &y0, &x1, &y1);
        const int bw = x1 - x0, bh = y1 - y0;
        if (bw > 0 && bh > 0) {
            std::vector<unsigned char> bitmap(static_cast<size_t>(bw) * bh);
            stbtt_MakeCodepointBitmap(&info, bitmap.data(), bw, bh, bw, scale, scale, code);
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x) {
                    const int cx = pad_l + x0 + x, cy = pad_t + baseline + y0 + y;
                    if (cx < 0 || cy < 0 || cx >= cell_w || cy >= cell_h) continue;
                    g.cover[static_cast<size_t>(cy) * cell_w + cx] = bitmap[static_cast<size_t>(y) * bw + x] / 255.0f;
                }
        }
        glyphs.push_back(std::move(g));
        if (code == 'M') out.em_width = glyphs.back().advance;
    }

    // Shelf packing, one pixel apart so filtering never mixes two letters.
    std::vector<std::pair<int, int>> places;
    int x = 0, y = 0;
    for (const Glyph& g : glyphs) {
        const int w = g.advance + pad_l + pad_r;
        if (x + w > atlas_width) {
            x = 0;
            y += cell_h + 1;
        }
        places.emplace_back(x, y);
        x += w + 1;
    }
    out.atlas = std::make_unique<Canvas>(atlas_width, next_power_of_two(y + cell_h));
    Canvas& c = *out.atlas;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const int w = g.advance + pad_l + pad_r;
        const int ox = places[i].first, oy = places[i].second;
        auto cover = [&](int cx, int cy) {
            if (cx < 0 || cy < 0 || cx >= w || cy >= cell_h) return 0.0f;
            return g.cover[static_cast<size_t>(cy) * w + cx];
        };
        for (int cy = 0; cy < cell_h; ++cy)
            for (int cx = 0; cx < w; ++cx) {
                if (outline) {
                    // A dark rim around the letter and a drop shadow below right.
                    float rim = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) rim = std::max(rim, cover(cx + dx, cy + dy) * ((dx && dy) ? 0.6f : 1.0f));
                    const float shadow = cover(cx - 2, cy - 2);
                    c.blend_pixel(ox + cx, oy + cy, rgba(0.02f, 0.02f, 0.08f, shadow * 0.5f));
                    c.blend_pixel(ox + cx, oy + cy, rgba(0.02f, 0.02f, 0.08f, rim * 0.85f));
                }
                c.blend_pixel(ox + cx, oy + cy, rgba(1, 1, 1, cover(cx, cy)));
            }
        out.images.push_back({"L" + std::to_string(g.code), ox, oy, g.advance, cell_h});
        out.codepoints.push_back(g.code);
    }
    return out;
}

}  // namespace assets
