#pragma once

#include "VemoExport.h"

#include <map>
#include <string>

#include "VemoFont.h"

namespace vemo {

// A font whose letters are images of imagesets (type "Pixmap"). A byte with no
// letter, or a letter without an image, is skipped: it takes no width and
// draws nothing.
class VEMO_API Image_Font : public Font {
public:
    typedef std::map<char, Image*> Letter_Map;

    Image_Font(const std::string& name, int width, int height);
    virtual ~Image_Font();

    virtual int get_char_width(char c) override;
    virtual int get_text_width(const char* text) override;
    virtual void draw_text(const Point& position, const char* text, int align,
                           const Color_Rect& colours) override;
    virtual void draw_text(int x, int y, const char* text, int align, const Color_Rect& colours) override;

    virtual bool is_letter_defined(char c);
    // A byte already defined throws scene_error; the reference is resolved now.
    virtual void define_letter(char c, const std::string& image_reference);
    virtual void undefine_letter(char c);
    virtual void undefine_all_letters();

private:
    // The image drawn for the byte, or null.
    const Image* letter_image(char c) const;

    Letter_Map letters_;
};

}  // namespace vemo
