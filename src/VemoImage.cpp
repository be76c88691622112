/*
 * Draws a named rectangle of an imageset's picture. The short draw() forms fill in defaults (full
 * size, no offset, white, alpha blending) and end in the one that turns pixel areas into texture
 * coordinates. That one hands four corners to the imageset, which owns the texture and talks to
 * the renderer.
 */
#include "VemoImage.h"

#include <cmath>

#include "VemoImageset.h"

namespace vemo {

namespace {
// White leaves the picture's own colours unchanged when they are multiplied.
const Color_Rect white() { return Color_Rect(Color(255, 255, 255, 255)); }

// Pixels as a texture coordinate. An imageset without a native size (a file
// may leave it out) has no scale to divide by: such a coordinate, like any
// that is not finite, is 0, so no NaN or infinity reaches the device.
float texture_coordinate(float pixels, float native) {
    const float coordinate = pixels / native;
    return std::isfinite(coordinate) ? coordinate : 0.0f;
}
}  // namespace

// Such an image can be stored and assigned to, but imageset_name() and draw() follow imageset_ and
// need one that was given an imageset.
Image::Image() : imageset_(nullptr) {}

Image::Image(Imageset* imageset, const std::string& name, const Rect& area)
    : name_(name), area_(area), imageset_(imageset) {}

std::string Image::imageset_name() const { return imageset_->get_name(); }

void Image::draw(const Point& position) const {
    draw(position, get_size(), Point(0.0f, 0.0f), get_size(), white(), BLEND_MULTIPLY_ALPHA);
}

void Image::draw(const Point& position, const Color_Rect& colours) const {
    draw(position, get_size(), Point(0.0f, 0.0f), get_size(), colours, BLEND_MULTIPLY_ALPHA);
}

void Image::draw(const Point& position, const Color_Rect& colours, Render_Blend blend) const {
    draw(position, get_size(), Point(0.0f, 0.0f), get_size(), colours, blend);
}

void Image::draw(const Point& position, const Size& size) const {
    draw(position, size, Point(0.0f, 0.0f), get_size(), white(), BLEND_MULTIPLY_ALPHA);
}

void Image::draw(const Point& position, const Size& size, const Color_Rect& colours,
                 Render_Blend blend) const {
    draw(position, size, Point(0.0f, 0.0f), get_size(), colours, blend);
}

void Image::draw(const Point& position, const Size& size, const Point& source_offset,
                 const Size& source_size) const {
    draw(position, size, source_offset, source_size, white(), BLEND_MULTIPLY_ALPHA);
}

void Image::draw(const Point& p, const Size& s, const Point& o, const Size& z,
                 const Color_Rect& colours, Render_Blend blend) const {
    const Size n = imageset_->get_native_size();
    // The source offset and size are pixels inside the area. With area_.left 32, o.x 8, z.width 16
    // and a native width of 128, u runs from 40/128 = 0.3125 to 56/128 = 0.4375.
    const float u_left = texture_coordinate(area_.left + o.x, n.width);
    const float v_top = texture_coordinate(area_.top + o.y, n.height);
    const float u_right = texture_coordinate(area_.left + o.x + z.width, n.width);
    const float v_bottom = texture_coordinate(area_.top + o.y + z.height, n.height);

    // Clockwise from the top left, the order in which Imageset::draw() assigns the corner colours;
    // uv must follow the same order.
    const Point positions[4] = {Point(p.x, p.y), Point(p.x + s.width, p.y),
                                Point(p.x + s.width, p.y + s.height), Point(p.x, p.y + s.height)};
    const Point uv[4] = {Point(u_left, v_top), Point(u_right, v_top), Point(u_right, v_bottom),
                         Point(u_left, v_bottom)};
    imageset_->draw(positions, uv, colours, blend);
}

void Image::draw(const Point positions[4], const Point texture_coordinates[4],
                 const Color_Rect& colours, Render_Blend blend) const {
    // The caller's coordinates go through as they are, so area_ plays no part here.
    imageset_->draw(positions, texture_coordinates, colours, blend);
}

}  // namespace vemo
