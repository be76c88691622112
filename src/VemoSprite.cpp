/*
 * Draws one image of a figure as a scaled, rotated and possibly mirrored quad, and starts and
 * stops the figure's animations as actions. A figure has to be set before a plate or an animation
 * is chosen. Choosing a plate fetches the image that draw uses; until there is one, draw does
 * nothing.
 */
#include "VemoSprite.h"

#include <cmath>

#include "VemoActionRepeatForever.h"
#include "VemoAnimation.h"
#include "VemoAnimationInstance.h"
#include "VemoException.h"
#include "VemoFigure.h"
#include "VemoImage.h"
#include "VemoImageset.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoSprite";
}

Sprite::Sprite(const std::string& name, Scene* creator)
    : Entity(name, "Sprite_Entity", creator),
      displayed_image_(nullptr),
      animation_action_(nullptr),
      animation_tag_(0),
      figure_(nullptr) {}

Sprite::~Sprite() {}

Rect Sprite::get_boundbox() { return boundbox_; }

void Sprite::enter() { Entity::enter(); }

void Sprite::exit() { Entity::exit(); }

void Sprite::update(float /*seconds*/) {}

Figure* Sprite::get_figure() const { return figure_; }

void Sprite::set_figure(Figure* figure) {
    figure_ = figure;
    // The sprite takes the figure's size, and draw stretches whichever plate is displayed to it.
    // The figure is read at once, so it must not be null.
    size_ = figure->get_figure_size();
    boundbox_ = Rect(position(), size_);
}

bool Sprite::is_plate_displayed(const std::string& plate) const { return displayed_plate_ == plate; }

const std::string& Sprite::get_displayed_plate() const { return displayed_plate_; }

void Sprite::set_displayed_plate(const std::string& plate) {
    if (!figure_) throw scene_error(plate + " sprite should set figure first.", __LINE__, source_file);
    displayed_plate_ = plate;
    displayed_image_ = figure_->get_plate_image(plate);
}

Image* Sprite::get_displayed_image() const { return displayed_image_; }

Animation_Instance* Sprite::animation_instance(const std::string& animation, bool restore) {
    if (!figure_) throw scene_error(animation + " sprite should set figure first.", __LINE__, source_file);
    // Each call allocates a new instance and hands it to the caller; play_animation passes it on,
    // bare or wrapped in a repeat, to run_action.
    return new Animation_Instance(figure_->get_animation(animation), restore);
}

// Compares names only: an animation that has run to its end still counts as played until
// stop_animation clears the name or another one starts.
bool Sprite::is_animation_played(const std::string& animation) const { return play_animation_ == animation; }

const std::string& Sprite::get_play_animation() const { return play_animation_; }

void Sprite::play_animation(const std::string& animation, bool restore, bool loop) {
    // At most one animation runs per sprite, and playing the current one again starts it afresh.
    stop_animation();
    play_animation_ = animation;
    animation_action_ = nullptr;
    Animation_Instance* instance = animation_instance(animation, restore);
    if (loop)
        animation_action_ = new Action_Repeat_Forever(instance);
    else
        animation_action_ = instance;
    run_action(animation_action_);
    // The manager may delete a finished action at any update; its id stays valid
    // for removal (an id no longer filed is ignored).
    animation_tag_ = animation_action_->get_tag();
}

void Sprite::stop_animation() {
    if (play_animation_.empty() || animation_action_ == nullptr) return;
    // Removal goes by tag, not by pointer, since the action may already have been deleted.
    remove_action(animation_tag_);
    play_animation_.clear();
    animation_action_ = nullptr;
    animation_tag_ = 0;
}

void Sprite::draw() {
    if (!visible_ || displayed_image_ == nullptr) return;

    const Point p = get_absolute_position();
    const float w = size_.width, h = size_.height;
    const float sx = scale_.width, sy = scale_.height;
    const float r = rotation_;
    // The hot spot is a fraction of the size, cut to a whole pixel: width 65 and hot 0.5 give
    // 32.5, so 32. At scale 2 the quad then runs from -64 to 66 around the position.
    const float hx = static_cast<float>(static_cast<int>(hot_.x * w));
    const float hy = static_cast<float>(static_cast<int>(hot_.y * h));

    const float left = -hx * sx, top = -hy * sy;
    const float right = (w - hx) * sx, bottom = (h - hy) * sy;
    Point corners[4] = {Point(left, top), Point(right, top), Point(right, bottom), Point(left, bottom)};
    if (r == 0.0f) {
        for (Point& c : corners) c = Point(p.x + c.x, p.y + c.y);
    } else {
        const float cs = std::cos(r), sn = std::sin(r);
        // Rotates each corner about the hot spot, with the angle in radians: at a quarter turn the
        // offset (10, 0) becomes (0, 10).
        for (Point& c : corners) c = Point(p.x + (c.x * cs - c.y * sn), p.y + (c.x * sn + c.y * cs));
    }

    const Rect area = displayed_image_->get_area();
    const Size native = displayed_image_->get_imageset()->get_native_size();
    // Pixels in the imageset become texture fractions: a left edge of 64 in a width of 256 gives
    // 0.25.
    float u_left = area.left / native.width, u_right = area.right / native.width;
    float v_top = area.top / native.height, v_bottom = area.bottom / native.height;
    // Mirroring swaps texture edges and leaves the corners alone, so a flipped sprite keeps its
    // place. Only exactly 1.0 flips.
    if (flip_.width == 1.0f) std::swap(u_left, u_right);
    if (flip_.height == 1.0f) std::swap(v_top, v_bottom);
    const Point uv[4] = {Point(u_left, v_top), Point(u_right, v_top), Point(u_right, v_bottom),
                         Point(u_left, v_bottom)};

    displayed_image_->draw(corners, uv, color_, blend_);
}

}  // namespace vemo
