#pragma once

#include "VemoExport.h"

#include <string>
#include <vector>

#include "VemoEntity.h"
#include "VemoPrerequisites.h"

namespace vemo {

// An entity that draws one text with a font, placed in its box by one
// alignment flag: 1 centred, 2 right, 4 middle, 8 bottom (the first set wins).
class VEMO_API Label : public Entity {
public:
    Label(const std::string& name, Scene* creator);
    virtual ~Label();

    // Draws nothing while hidden, like a sprite.
    virtual void draw() override;

    virtual Font* get_font() const;
    // An unknown font throws the font manager's error and keeps the font.
    virtual void set_font(const std::string& name);
    virtual std::string get_text() const;
    virtual void set_text(const std::string& text);
    virtual unsigned int get_align() const;
    // Returns the flags set before.
    virtual unsigned int set_align(unsigned int align);

    // A width above 0 breaks each line of the text where it would be wider:
    // after spaces, and between characters of scripts written without spaces
    // (Chinese, Japanese) when the font reads UTF-8; a word wider than the
    // width alone breaks between its characters. Each line is then placed by
    // the alignment on its own. 0, the default, leaves the text to the font.
    void set_wrap_width(float width);
    float get_wrap_width() const { return wrap_width_; }
    // The lines as drawn: the text's own lines, each broken to the wrap width.
    // Needs a font when wrapping (scene_error otherwise).
    std::vector<std::string> get_lines() const;
    // The height the drawn text takes: its lines times the font's line
    // height; 0 for an empty text or without a font.
    int get_text_height() const;

protected:
    unsigned int align_;
    std::string text_;
    Font* font_;

private:
    const std::vector<std::string>& lines() const;

    float wrap_width_ = 0.0f;
    // The wrapped lines of the text, kept until the text, font or width change.
    mutable std::vector<std::string> wrapped_;
    mutable std::string wrapped_text_;
    mutable const Font* wrapped_font_ = nullptr;
    mutable float wrapped_width_ = 0.0f;
};

}  // namespace vemo
