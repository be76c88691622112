/*
 * Draws anti-aliased pictures from two kinds of function: a Shape gives the signed distance to an
 * edge, a Paint the colour at a point. The free functions return closures that hold their data by
 * value, so shapes can be nested and outlive the arguments they were made from. Canvas::fill and
 * Canvas::glow sample them at pixel centres inside the clip rectangle and pass the colours to
 * blend_pixel, which composites in floating point. Both savers take their pixels from to_bytes,
 * where values are first clamped and rounded to 8 bits.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <stb_image_write.h>

namespace assets {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

Rgba rgba(float r, float g, float b, float a) { return Rgba{r, g, b, a}; }

// Bits above the low 24 are ignored, as alpha has its own argument. 0xFF8000 gives r 1, g 128 /
// 255 (about 0.502) and b 0.
Rgba hex(std::uint32_t rgb, float a) {
    return Rgba{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

// t is not clamped here; the gradients below clamp it before they call.
Rgba mix(const Rgba& x, const Rgba& y, float t) {
    return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Shape circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape rounded_rect(float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    // Half the size of the rectangle that remains once radius is taken off each side. Measuring to
    // this inner box and subtracting radius again is what rounds the corners, so radius should not
    // exceed half the shorter side.
    const float hx = (right - left) * 0.5f - radius, hy = (bottom - top) * 0.5f - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        // outside counts only beyond the inner box, the min term only within it. For a 20 x 10 box
        // at the origin with radius 2, the inner half sizes are 8 and 3: the point 20, 5 gives 2 +
        // 0 - 2 = 0, on the edge, and the centre gives 0 - 3 - 2 = -5.
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape polygon(std::vector<float> v) {
    return [v](float px, float py) {
        const size_t n = v.size() / 2;
        // d holds the smallest squared distance to an edge, so one square root at the end is
        // enough. With no vertices the loop never runs and this huge start value leaves the shape
        // covering nothing.
        float d = 1e30f;
        float s = 1.0f;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const float ex = v[2 * j] - v[2 * i], ey = v[2 * j + 1] - v[2 * i + 1];
            const float wx = px - v[2 * i], wy = py - v[2 * i + 1];
            const float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            const float bx = wx - ex * t, by = wy - ey * t;
            d = std::min(d, bx * bx + by * by);
            // Flips the sign for each edge that crosses the horizontal ray from the point, so an
            // odd count means inside, whichever way the vertices run. Using >= at one end and < at
            // the other keeps a vertex level with the point from being counted for both edges that
            // meet there.
            const bool c1 = py >= v[2 * i + 1], c2 = py < v[2 * j + 1], c3 = ex * wy > ey * wx;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Shape segment(float x0, float y0, float x1, float y1, float half_width) {
    return [=](float x, float y) {
        const float ex = x1 - x0, ey = y1 - y0, wx = x - x0, wy = y - y0;
        const float len2 = ex * ex + ey * ey;
        // The nearest place along the segment, from 0 to 1; clamping it gives round ends. A
        // segment of no length uses 0 and becomes a disc.
        const float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0.0f;
        return std::hypot(wx - ex * t, wy - ey * t) - half_width;
    };
}

Shape star(float cx, float cy, float outer, float inner, int points, float turn) {
    std::vector<float> v;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2) ? inner : outer;
        // Vertices alternate between the two radii, pi / points apart: 5 points make 10 vertices
        // 36 degrees apart. Taking off pi / 2 puts the first tip straight up, as y grows
        // downwards; turn is in radians.
        const float a = turn + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
        v.push_back(cx + r * std::cos(a));
        v.push_back(cy + r * std::sin(a));
    }
    return polygon(v);
}

Shape inset(const Shape& shape, float by) {
    // Adding to the distance moves the edge inwards: with by at 2, a point 3 inside goes from -3
    // to -1, and one 1 inside becomes 1 and falls outside.
    return [=](float x, float y) { return shape(x, y) + by; };
}

Shape ring(const Shape& shape, float half_width) {
    // The band reaches half_width to both sides of the edge.
    return [=](float x, float y) { return std::fabs(shape(x, y)) - half_width; };
}

Paint solid(const Rgba& c) {
    return [=](float, float) { return c; };
}

Paint vertical(float top, float bottom, const Rgba& a, const Rgba& b) {
    return [=](float, float y) { return mix(a, b, clamp01((y - top) / (bottom - top))); };
}

Paint radial(float cx, float cy, float radius, const Rgba& inner, const Rgba& outer) {
    return [=](float x, float y) { return mix(inner, outer, clamp01(std::hypot(x - cx, y - cy) / radius)); };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {
    reset_clip();
}

// Trimming to the canvas keeps the drawing loops and blend_pixel within the pixel array, as at()
// has no check of its own. A rectangle wholly outside leaves the limits crossed, and nothing is
// drawn.
void Canvas::set_clip(int left, int top, int right, int bottom) {
    clip_[0] = std::max(0, left);
    clip_[1] = std::max(0, top);
    clip_[2] = std::min(width_, right);
    clip_[3] = std::min(height_, bottom);
}

void Canvas::reset_clip() {
    clip_[0] = 0;
    clip_[1] = 0;
    clip_[2] = width_;
    clip_[3] = height_;
}

void Canvas::blend_pixel(int x, int y, const Rgba& c) {
    if (x < clip_[0] || y < clip_[1] || x >= clip_[2] || y >= clip_[3] || c.a <= 0) return;
    Rgba& d = at(x, y);
    // Straight-alpha "over".
    const float out_a = c.a + d.a * (1 - c.a);
    if (out_a <= 0) return;
    // Colours are not premultiplied, so each is weighted by its alpha and the sum divided by the
    // new alpha. Red at 0.5 over opaque blue gives half red, half blue at alpha 1; over a clear
    // pixel it stays pure red at 0.5.
    d.r = (c.r * c.a + d.r * d.a * (1 - c.a)) / out_a;
    d.g = (c.g * c.a + d.g * d.a * (1 - c.a)) / out_a;
    d.b = (c.b * c.a + d.b * d.a * (1 - c.a)) / out_a;
    // Stored last, because the three lines above need the old alpha.
    d.a = out_a;
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
    for (int y = clip_[1]; y < clip_[3]; ++y) {
        for (int x = clip_[0]; x < clip_[2]; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Turns distance into coverage across a band one pixel wide: -0.5 or less is full, 0
            // is half, 0.5 or more is none. This relies on shapes measuring in pixels.
            const float cover = clamp01(0.5f - shape(px, py));
            if (cover <= 0) continue;
            Rgba c = paint(px, py);
            c.a *= cover * opacity;
            blend_pixel(x, y, c);
        }
    }
}

void Canvas::glow(const Shape& shape, float radius, const Rgba& colour) {
    for (int y = clip_[1]; y < clip_[3]; ++y) {
        for (int x = clip_[0]; x < clip_[2]; ++x) {
            const float d = shape(x + 0.5f, y + 0.5f);
            if (d >= radius) continue;
            // Full strength inside the shape, then a squared fall-off: halfway to radius t is 0.5
            // and the alpha a quarter.
            float t = d <= 0 ? 1.0f : 1.0f - d / radius;
            Rgba c = colour;
            c.a *= t * t;
            blend_pixel(x, y, c);
        }
    }
}

std::vector<std::uint8_t> Canvas::to_bytes() const {
    std::vector<std::uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        // Fully transparent pixels keep their colour black so filtering
        // at shape edges does not pull in stray colours.
        const float a = clamp01(p.a);
        out[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(clamp01(p.r) * 255 * (a > 0 ? 1 : 0)));
        out[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(clamp01(p.g) * 255 * (a > 0 ? 1 : 0)));
        out[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(clamp01(p.b) * 255 * (a > 0 ? 1 : 0)));
        out[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
    return out;
}

bool Canvas::save_png(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = to_bytes();
    return stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
}

namespace {
// Shifting writes the low byte first whatever the machine's byte order.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

bool Canvas::save_dds(const std::string& path) const {
    std::vector<std::uint8_t> out;
    // 128 is the 4-byte magic plus the 124-byte header. The fields have fixed positions, so the
    // put32 calls below must keep their order and number.
    out.reserve(128 + pixels_.size() * 4);
    put32(out, 0x20534444u);  // "DDS "
    put32(out, 124);          // header size
    put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    put32(out, static_cast<std::uint32_t>(height_));
    put32(out, static_cast<std::uint32_t>(width_));
    put32(out, static_cast<std::uint32_t>(width_) * 4);  // pitch
    put32(out, 0);                                       // depth
    put32(out, 0);                                       // mipmap count
    for (int i = 0; i < 11; ++i) put32(out, 0);          // reserved
    put32(out, 32);            // pixel format size
    put32(out, 0x40 | 0x1);    // RGB with alpha
    put32(out, 0);             // no FourCC
    put32(out, 32);            // bits per pixel
    put32(out, 0x00FF0000u);   // red mask
    put32(out, 0x0000FF00u);   // green mask
    put32(out, 0x000000FFu);   // blue mask
    put32(out, 0xFF000000u);   // alpha mask
    put32(out, 0x1000);        // caps: texture
    for (int i = 0; i < 4; ++i) put32(out, 0);  // caps2..4, reserved
    const std::vector<std::uint8_t> bytes = to_bytes();
    for (size_t i = 0; i < pixels_.size(); ++i) {
        out.push_back(bytes[i * 4 + 2]);  // little-endian 0xAARRGGBB: B, G, R, A
        out.push_back(bytes[i * 4 + 1]);
        out.push_back(bytes[i * 4 + 0]);
        out.push_back(bytes[i * 4 + 3]);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open leaves the stream in a failed state, so this one test covers opening as well
    // as writing.
    return static_cast<bool>(file);
}

std::uint32_t Random::next() {
    // xorshift32
    state_ ^= state_ << 13;
    // Each step maps only zero to zero, which is why the constructor replaces a zero seed with 1.
    // Changing a shift or their order changes everything drawn from a given seed.
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Dropping 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a value from 0 up
// to but not including 1.
float Random::uniform() { return (next() >> 8) / 16777216.0f; }

}  // namespace assets
