/*
 * Turns mouse events into hover and pressed flags, and picks the image to draw from them. The
 * on_mouse methods test the point against the button's rectangle and pass hits on to the mouse_
 * methods, which change the state.
 */
#include "VemoButton.h"

#include "VemoImage.h"
#include "VemoRect.h"

namespace vemo {

Button::Button(const std::string& name, Scene* creator) : Button(name, "Button_Layer", creator) {}

Button::Button(const std::string& name, const std::string& type, Scene* creator)
    : Layer(name, type, creator),
      disabled_(false),
      hover_(false),
      pressed_(false),
      images_{nullptr, nullptr, nullptr, nullptr, nullptr},
      slot_(nullptr) {}

Button::~Button() {}

void Button::set_slot(Slot* slot) { slot_ = slot; }

void Button::set_image(Image* normal, Image* hover, Image* pressed, Image* fourth, Image* disabled) {
    images_[0] = normal;
    images_[1] = hover;
    images_[2] = pressed;
    images_[3] = fourth;
    images_[4] = disabled;
}

bool Button::disable() const { return disabled_; }

void Button::set_disable(bool disable) { disabled_ = disable; }

Size Button::size() { return size_; }

void Button::set_size(const Size& size) { size_ = size; }

bool Button::hit(const Point& point) { return Rect(get_absolute_position(), size_).pt_in_rect(point); }

void Button::on_mouse_move(const Point& point) {
    const bool inside = hit(point);
    // Acts only when the pointer crosses the edge, so enter and leave each run once per crossing.
    if (inside == hover_) return;
    if (inside)
        mouse_enter();
    else
        mouse_leave();
}

void Button::on_mouse_down(const Point& point, Mouse_ButtonID button) {
    if (hit(point)) mouse_down(point, button);
}

void Button::on_mouse_up(const Point& point, Mouse_ButtonID button) {
    if (hit(point)) mouse_up(point, button);
}

void Button::mouse_enter() { hover_ = true; }

void Button::mouse_leave() {
    hover_ = false;
    // A release outside the button is not passed on to mouse_up, so leaving has to end the press.
    pressed_ = false;
}

void Button::mouse_down(const Point& /*point*/, Mouse_ButtonID /*button*/) {
    if (!visible() || disabled_) return;
    pressed_ = true;
    // The slot fires on the press, not on the release.
    if (slot_) (*slot_)(this);
}

void Button::mouse_up(const Point& /*point*/, Mouse_ButtonID /*button*/) {
    if (!visible() || disabled_) return;
    pressed_ = false;
}

// Disabled wins over pressed, and pressed over hover. Slot 3 is never chosen.
Image* Button::choose(bool disabled, bool pressed, bool hover, Image* const images[5]) {
    if (disabled) return images[4];
    if (pressed) return images[2];
    if (hover) return images[1];
    return images[0];
}

void Button::draw() {
    // Nothing is drawn until the four images that choose can return are set; the fourth parameter
    // of set_image may stay null.
    if (!visible() || !images_[0] || !images_[1] || !images_[2] || !images_[4]) return;
    const Point p = get_absolute_position();
    choose(disabled_, pressed_, hover_, images_)->draw(p);
}

}  // namespace vemo
