/*
 * Draws text with one picture per byte, looked up in letters_. define_letter() resolves an image
 * reference once and keeps the pointer, which measuring and drawing then share. Bytes without a
 * letter are skipped in both, so they take no width. Line breaks move the pen down by height_.
 */
#include "VemoImageFont.h"

#include "VemoException.h"
#include "VemoImage.h"
#include "VemoImagesetManager.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoImageFont";
}

Image_Font::Image_Font(const std::string& name, int width, int height) {
    name_ = name;
    width_ = width;
    height_ = height;
}

Image_Font::~Image_Font() { letters_.clear(); }

const Image* Image_Font::letter_image(char c) const {
    auto it = letters_.find(c);
    return it == letters_.end() ? nullptr : it->second;
}

int Image_Font::get_char_width(char c) { return Font::get_char_width(c); }

int Image_Font::get_text_width(const char* text) {
    float widest = 0.0f;
    const char* p = text;
    while (*p != '\0') {
        float sum = 0.0f;
        // The widths of a line are summed and the widest line wins: with A 10, B 12 and C 8 wide,
        // "AB\nC" gives 22.
        for (; *p != '\0' && *p != '\n'; ++p)
            if (const Image* image = letter_image(*p)) sum += image->get_width();
        if (sum > widest) widest = sum;
        while (*p == '\n' || *p == '\r') ++p;
    }
    return static_cast<int>(widest);
}

void Image_Font::draw_text(const Point& position, const char* text, int align,
                           const Color_Rect& colours) {
    draw_text(static_cast<int>(position.x), static_cast<int>(position.y), text, align, colours);
}

void Image_Font::draw_text(int x, int y, const char* text, int align, const Color_Rect& colours) {
    const float start_x = static_cast<float>(x);
    float pen_x = start_x;
    int pen_y = y;
    // With 1 the text ends at x, with 2 it is centred on x, and with other values it starts there.
    if (align == 1)
        pen_x -= static_cast<float>(get_text_width(text));
    else if (align == 2)
        pen_x -= static_cast<float>(get_text_width(text)) * 0.5f;

    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') {
            pen_x = start_x;
            pen_y += height_;
            if (align == 1)
                pen_x -= static_cast<float>(get_text_width(p + 1));
            else if (align == 2)
                pen_x -= static_cast<float>(get_text_width(p + 1)) * 0.5f;
            continue;
        }
        const Image* image = letter_image(*p);
        if (!image) continue;
        image->draw(Point(pen_x, static_cast<float>(pen_y)), colours, BLEND_MULTIPLY_ALPHA);
        // The pen stays a float, so fractional letter widths add up without rounding at each
        // letter.
        pen_x += image->get_width();
    }
}

bool Image_Font::is_letter_defined(char c) { return letters_.count(c) != 0; }

void Image_Font::define_letter(char c, const std::string& image_reference) {
    // A letter must be undefined before it can be given another picture.
    if (letters_.count(c))
        throw scene_error(image_reference + " letter is defined ", __LINE__, source_file);
    Image* image = Imageset_Manager::singleton()->string_to_image(image_reference);
    // Only the pointer is kept and the font never deletes it, so the image must outlive its use as
    // a letter.
    letters_[c] = image;
}

void Image_Font::undefine_letter(char c) { letters_.erase(c); }

void Image_Font::undefine_all_letters() { letters_.clear(); }

}  // namespace vemo
