#include "VemoLabel.h"

#include "VemoException.h"
#include "VemoFont.h"
#include "VemoFontManager.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoLabel";
}

Label::Label(const std::string& name, Scene* creator)
    : Entity(name, "Label_Entity", creator), align_(0), font_(nullptr) {}

Label::~Label() {}

Font* Label::get_font() const { return font_; }

void Label::set_font(const std::string& name) {
    font_ = static_cast<Font*>(Font_Manager::singleton()->get_resource(name));
}

std::string Label::get_text() const { return text_; }

void Label::set_text(const std::string& text) { text_ = text; }

unsigned int Label::get_align() const { return align_; }

unsigned int Label::set_align(unsigned int align) {
    const unsigned int previous = align_;
    align_ = align;
    return previous;
}

void Label::draw() {
    if (!visible_) return;
    float ox = 0.0f, oy = 0.0f;
    int font_align = 0;
    if (align_ & 1) {
        ox = size_.width * 0.5f;
        font_align = 2;
    } else if (align_ & 2) {
        ox = size_.width;
        font_align = 1;
    } else if (align_ & 4) {
        oy = size_.height * 0.5f;
    } else if (align_ & 8) {
        oy = size_.height;
    }
    if (text_.empty()) return;
    if (!font_) throw scene_error(name_ + " Lable font not set.", __LINE__, source_file);
    const Point p = get_absolute_position();
    font_->draw_text(static_cast<int>(p.x + ox), static_cast<int>(p.y + oy), text_.c_str(), font_align,
                     color());
}

}  // namespace vemo
