// An RGBA picture the asset tool paints into, with anti-aliased shapes
// described by signed distances, saved as PNG or as an uncompressed DDS.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assets {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba rgba(float r, float g, float b, float a = 1.0f);
Rgba hex(std::uint32_t rgb, float a = 1.0f);
Rgba mix(const Rgba& x, const Rgba& y, float t);

// Signed distance from a pixel centre to a shape's edge: negative inside.
using Shape = std::function<float(float x, float y)>;
// Colour of a shape at a point (gradients, noise...).
using Paint = std::function<Rgba(float x, float y)>;

Shape circle(float cx, float cy, float radius);
Shape rounded_rect(float left, float top, float right, float bottom, float radius);
Shape polygon(std::vector<float> xy);  // x0, y0, x1, y1, ...
Shape segment(float x0, float y0, float x1, float y1, float half_width);
Shape star(float cx, float cy, float outer, float inner, int points, float turn);
Shape inset(const Shape& shape, float by);  // grows (negative) or shrinks (positive)
Shape ring(const Shape& shape, float half_width);  // the band along the shape's edge

Paint solid(const Rgba& c);
Paint vertical(float top, float bottom, const Rgba& a, const Rgba& b);
Paint radial(float cx, float cy, float radius, const Rgba& inner, const Rgba& outer);

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Composites the paint over the picture where the shape covers it,
    // clipped to the given rectangle (whole canvas by default).
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    void set_clip(int left, int top, int right, int bottom);
    void reset_clip();
    // A soft blurred copy of the shape's coverage (glows and shadows).
    void glow(const Shape& shape, float radius, const Rgba& colour);
    void blend_pixel(int x, int y, const Rgba& c);

    // 8-bit RGBA in memory order R, G, B, A.
    std::vector<std::uint8_t> to_bytes() const;
    bool save_png(const std::string& path) const;
    // Uncompressed 32-bit A8R8G8B8 DirectDraw surface, no mipmaps.
    bool save_dds(const std::string& path) const;

private:
    int width_;
    int height_;
    int clip_[4];
    std::vector<Rgba> pixels_;
};

// A small deterministic random source, so every build makes the same assets.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    std::uint32_t next();
    float uniform();  // 0 .. 1
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint32_t state_;
};

}  // namespace assets
