/*
 * Bakes letters in two passes. The first renders each requested code point with stb_truetype into
 * a coverage cell of its own, which fixes the cell sizes; the second places the cells in rows on
 * one canvas and paints shadow, rim and letter from that coverage. All cells share one height and
 * baseline, so letters line up when drawn side by side. save_baked_font then writes the picture,
 * its imageset and the font definition, relying on images and codepoints having the same order.
 */
#include "Font_Baker.h"

#include "Atlas_Packer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb_truetype.h>

namespace assets {

namespace {

struct Glyph {
    int code;
    int advance;
    std::vector<float> cover;  // cell-sized coverage of the letter
};

}  // namespace

// Passing a vector as the third argument selects the other overload, so this does not call itself.
Baked_Font bake_font(const std::string& ttf_path, float pixel_height, int atlas_width, bool outline) {
    std::vector<int> ascii;
    for (int code = 32; code < 127; ++code) ascii.push_back(code);
    return bake_font(ttf_path, pixel_height, ascii, atlas_width, outline);
}

Baked_Font bake_font(const std::string& ttf_path, float pixel_height, const std::vector<int>& codepoints,
                     int atlas_width, bool outline) {
    // Written as a negated range so that NaN, which fails every comparison, is rejected too.
    if (!(pixel_height >= 1.0f && pixel_height <= 512.0f))
        throw std::runtime_error("the letter size must be 1 to 512 pixels");
    std::ifstream file(ttf_path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the font " + ttf_path);
    // The font info keeps pointing into these bytes, so they must stay alive and unmoved until the
    // last stbtt call. The extra parentheses stop the line from being parsed as a function
    // declaration.
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // Too short for a font's table directory: not one.
    const int offset = ttf.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset))
        throw std::runtime_error("not a TrueType or OpenType font: " + ttf_path);

    const float scale = stbtt_ScaleForPixelHeight(&info, pixel_height);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // Rounded up so that no partly covered row is lost: an ascent of 14.2 pixels puts the baseline
    // at 15. The descent is negative in font units, hence the subtraction for the line height.
    const int baseline = static_cast<int>(std::ceil(ascent * scale));
    const int line = static_cast<int>(std::ceil((ascent - descent) * scale));
    // Room for the outline: one pixel left and above, two right and below.
    const int pad_l = 1, pad_t = 1, pad_r = 2, pad_b = 2;
    const int cell_h = line + pad_t + pad_b;

    Baked_Font out;
    out.line_height = cell_h;
    std::vector<Glyph> glyphs;
    for (int code : codepoints) {
        if (code < 0 || code > 255) throw std::runtime_error("code point " + std::to_string(code) + " is past 255");
        // Index 0 is the font's missing-glyph shape, so such letters are reported instead of
        // baked. The space is exempt because it needs an advance but no shape.
        if (code != 32 && stbtt_FindGlyphIndex(&info, code) == 0) {
            out.missing.push_back(code);
            continue;
        }
        int advance, lsb;
        stbtt_GetCodepointHMetrics(&info, code, &advance, &lsb);
        Glyph g;
        g.code = code;
        // The outline makes letters wider, so the step to the next one grows by a pixel.
        g.advance = static_cast<int>(std::lround(advance * scale)) + (outline ? 1 : 0);
        const int cell_w = g.advance + pad_l + pad_r;
        g.cover.assign(static_cast<size_t>(cell_w) * cell_h, 0.0f);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&info, code, scale, scale, &x0, &y0, &x1, &y1);
        const int bw = x1 - x0, bh = y1 - y0;
        // A letter without ink, such as the space, has an empty box and keeps its all-zero cell.
        if (bw > 0 && bh > 0) {
            std::vector<unsigned char> bitmap(static_cast<size_t>(bw) * bh);
            stbtt_MakeCodepointBitmap(&info, bitmap.data(), bw, bh, bw, scale, scale, code);
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x) {
                    // The box is relative to the pen position and baseline, with negative y above
                    // it: with a baseline of 15, y0 = -12 lands in row 1 + 15 - 12 = 4.
                    const int cx = pad_l + x0 + x, cy = pad_t + baseline + y0 + y;
                    // Ink that reaches beyond the cell is dropped, as it would otherwise index
                    // into another row or past the buffer.
                    if (cx < 0 || cy < 0 || cx >= cell_w || cy >= cell_h) continue;
                    g.cover[static_cast<size_t>(cy) * cell_w + cx] = bitmap[static_cast<size_t>(y) * bw + x] / 255.0f;
                }
        }
        glyphs.push_back(std::move(g));
        if (code == 'M') out.em_width = glyphs.back().advance;
    }

    if (glyphs.empty()) throw std::runtime_error("the font has none of the letters asked for: " + ttf_path);
    // Without an M among the letters, the widest advance stands in for the em width.
    if (out.em_width == 0) {
        for (const Glyph& g : glyphs) out.em_width = std::max(out.em_width, g.advance);
    }
    if (atlas_width <= 0) {
        // About square: the width of the letters' total area's square root.
        long area = 0;
        int widest = 1;
        for (const Glyph& g : glyphs) {
            // The extra 1 in both factors is the gap between cells. For example, 95 letters of
            // advance 9 in cells 19 high need 95 * 13 * 20 = 24700 pixels, whose root rounds up to
            // 158, giving a width of 256.
            area += static_cast<long>(g.advance + pad_l + pad_r + 1) * (cell_h + 1);
            widest = std::max(widest, g.advance + pad_l + pad_r);
        }
        atlas_width = next_power_of_two(std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))));
    }
    // Shelf packing, one pixel apart so filtering never mixes two letters.
    std::vector<std::pair<int, int>> places;
    int x = 0, y = 0;
    for (const Glyph& g : glyphs) {
        const int w = g.advance + pad_l + pad_r;
        if (w > atlas_width) throw std::runtime_error("a letter is wider than the atlas: choose a wider atlas");
        // With an atlas 32 wide and cells of 13, two cells start at 0 and 14; the third would end
        // at 28 + 13 = 41 and opens a new row instead.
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
        // Reads outside the cell count as empty, which lets the rim and shadow sample neighbours
        // at the borders without checks of their own.
        auto cover = [&](int cx, int cy) {
            if (cx < 0 || cy < 0 || cx >= w || cy >= cell_h) return 0.0f;
            return g.cover[static_cast<size_t>(cy) * w + cx];
        };
        for (int cy = 0; cy < cell_h; ++cy)
            for (int cx = 0; cx < w; ++cx) {
                if (outline) {
                    // A dark rim around the letter and a drop shadow below right.
                    float rim = 0;
                    // The rim is the strongest coverage among the pixel and its eight neighbours;
                    // diagonal ones weigh less, which rounds the corners.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) rim = std::max(rim, cover(cx + dx, cy + dy) * ((dx && dy) ? 0.6f : 1.0f));
                    const float shadow = cover(cx - 2, cy - 2);
                    // The order matters: the rim covers the shadow, and the white letter goes on
                    // top of both.
                    c.blend_pixel(ox + cx, oy + cy, rgba(0.02f, 0.02f, 0.08f, shadow * 0.5f));
                    c.blend_pixel(ox + cx, oy + cy, rgba(0.02f, 0.02f, 0.08f, rim * 0.85f));
                }
                c.blend_pixel(ox + cx, oy + cy, rgba(1, 1, 1, cover(cx, cy)));
            }
        // The image is as wide as the advance, not the cell: an advance of 10 has a cell of 13 but
        // an image of 10. Images and codepoints must grow together, since save_baked_font pairs
        // them by index.
        out.images.push_back({"L" + std::to_string(g.code), ox, oy, g.advance, cell_h});
        out.codepoints.push_back(g.code);
    }
    return out;
}

void save_baked_font(const std::string& dir, const std::string& font_name, const std::string& imageset,
                     const std::string& stem, const Baked_Font& font) {
    // An empty dir stays empty and means the current directory, not the root.
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    if (!font.atlas->save_png(base + stem + ".png")) throw std::runtime_error("cannot write " + base + stem + ".png");
    if (!write_imageset(base + stem + ".imageset", imageset, stem + ".png", font.atlas->width(), font.atlas->height(),
                        font.images))
        throw std::runtime_error("cannot write " + base + stem + ".imageset");
    std::vector<Letter_Def> letters;
    for (size_t i = 0; i < font.images.size(); ++i)
        letters.push_back({font.codepoints[i], image_reference(imageset, font.images[i].name)});
    if (!write_font(base + font_name + ".font", font_name, font.em_width, font.line_height, letters))
        throw std::runtime_error("cannot write " + base + font_name + ".font");
}

}  // namespace assets
