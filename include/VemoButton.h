#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoFunctionBase.h"
#include "VemoLayer.h"
#include "VemoPrerequisites.h"
#include "VemoSize.h"

namespace vemo {

// A layer that shows an image per state (normal, hover, pressed, disabled)
// and calls the game's slot when a press begins inside it. It draws and takes
// mouse input itself: what is attached to it gets neither.
class VEMO_API Button : public Layer {
public:
    typedef function_base1<bool, Button*> Slot;

    Button(const std::string& name, Scene* creator);
    Button(const std::string& name, const std::string& type, Scene* creator);
    virtual ~Button();

    virtual void draw() override;
    virtual void on_mouse_move(const Point& point) override;
    virtual void on_mouse_down(const Point& point, Mouse_ButtonID button) override;
    virtual void on_mouse_up(const Point& point, Mouse_ButtonID button) override;

    // Not owned.
    virtual void set_slot(Slot* slot);
    // The fourth image is kept and not drawn.
    virtual void set_image(Image* normal, Image* hover, Image* pressed, Image* fourth, Image* disabled);
    virtual bool disable() const;
    virtual void set_disable(bool disable);
    virtual Size size();
    virtual void set_size(const Size& size);
    virtual void mouse_enter();
    virtual void mouse_leave();
    virtual void mouse_down(const Point& point, Mouse_ButtonID button);
    virtual void mouse_up(const Point& point, Mouse_ButtonID button);

    bool hover() const { return hover_; }
    bool pressed() const { return pressed_; }

protected:
    // Whether the point lies in the hit area at the button's absolute position.
    bool hit(const Point& point);
    // The image of the state, in the order disabled, pressed, hover, normal.
    static Image* choose(bool disabled, bool pressed, bool hover, Image* const images[5]);

    bool disabled_;
    bool hover_;
    bool pressed_;
    Size size_;
    Image* images_[5];  // normal, hover, pressed, fourth, disabled
    Slot* slot_;
};

}  // namespace vemo
