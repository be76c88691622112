/*
 * A button that keeps a checked state, flips it on each accepted press and draws from a second set
 * of images while checked. Hit tests, hover and release come from Button.
 */
#include "VemoCheckButton.h"

#include "VemoImage.h"

namespace vemo {

CheckButton::CheckButton(const std::string& name, Scene* creator)
    : Button(name, "CheckButton_Layer", creator),
      checked_(false),
      checked_images_{nullptr, nullptr, nullptr, nullptr, nullptr} {}

CheckButton::~CheckButton() {}

bool CheckButton::get_checked() const { return checked_; }

void CheckButton::set_checked(bool checked) { checked_ = checked; }

void CheckButton::set_checked_image(Image* normal, Image* hover, Image* pressed, Image* fourth,
                                    Image* disabled) {
    checked_images_[0] = normal;
    checked_images_[1] = hover;
    checked_images_[2] = pressed;
    checked_images_[3] = fourth;
    checked_images_[4] = disabled;
}

// Replaces Button's handler, so a press changes checked_ and does not call slot_.
void CheckButton::mouse_down(const Point& /*point*/, Mouse_ButtonID /*button*/) {
    if (!visible() || disabled_) return;
    pressed_ = true;
    checked_ = !checked_;
}

void CheckButton::draw() {
    if (!visible() || !images_[0] || !images_[1] || !images_[2] || !images_[4]) return;
    const Point p = get_absolute_position();
    Image* image = choose(disabled_, pressed_, hover_, checked_ ? checked_images_ : images_);
    // The test above covers only the unchecked set; a checked image may still be null, and then
    // nothing is drawn.
    if (image) image->draw(p);
}

}  // namespace vemo
