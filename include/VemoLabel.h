#pragma once

#include "VemoExport.h"

#include <string>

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

protected:
    unsigned int align_;
    std::string text_;
    Font* font_;
};

}  // namespace vemo
