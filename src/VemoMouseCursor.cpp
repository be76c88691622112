/*
 * Holds the cursor's position inside a rectangle and draws its image there. Each change of
 * position or area ends in constrain_position, which keeps the two consistent. The area is a copy,
 * so a later change of the render size has no effect until set_constraint_area is called again.
 */
#include "VemoMouseCursor.h"

#include "VemoImage.h"
#include "VemoImageset.h"
#include "VemoImagesetManager.h"
#include "VemoRenderSystem.h"
#include "VemoRoot.h"

namespace vemo {

namespace {
// Without a render system there is no window to confine to.
Rect render_rect() {
    Root* root = Root::singleton();
    Render_System* rs = root ? root->render_system() : nullptr;
    return rs ? rs->get_rect() : Rect();
}
}  // namespace

Mouse_Cursor::Mouse_Cursor() : image_(nullptr), visible_(true) {
    const Rect area = render_rect();
    // Half the width and height: an 800 by 600 area starting at zero gives (400, 300).
    position_ = Point((area.right - area.left) * 0.5f, (area.bottom - area.top) * 0.5f);
    set_constraint_area(&area);
}

Mouse_Cursor::~Mouse_Cursor() {}

void Mouse_Cursor::set_image(const std::string& imageset, const std::string& image) {
    // Stores an address only, so the image must outlive its use here.
    image_ = &Imageset_Manager::singleton()->get_imageset(imageset)->get_image(image);
}

void Mouse_Cursor::set_position(const Point& position) {
    position_ = position;
    constrain_position();
}

void Mouse_Cursor::offset_position(const Point& offset) {
    position_.x += offset.x;
    position_.y += offset.y;
    constrain_position();
}

void Mouse_Cursor::set_constraint_area(const Rect* area) {
    constraint_area_ = area ? *area : render_rect();
    constrain_position();
}

void Mouse_Cursor::constrain_position() {
    // Right and bottom are exclusive: with right at 800, x = 800 becomes 799. Left and top are
    // tested last and win when the area is empty.
    const Rect& a = constraint_area_;
    // Written so that a NaN coordinate fails the test and is pulled inside.
    if (!(position_.x < a.right)) position_.x = a.right - 1.0f;
    if (!(position_.y < a.bottom)) position_.y = a.bottom - 1.0f;
    if (position_.y < a.top) position_.y = a.top;
    if (position_.x < a.left) position_.x = a.left;
}

void Mouse_Cursor::draw() {
    if (visible_ && image_) image_->draw(position_);
}

}  // namespace vemo
