#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoButton.h"

namespace vemo {

// A button with a checked flag that each press toggles, and a second set of
// images for the checked state. A press does not call the slot.
class VEMO_API CheckButton : public Button {
public:
    CheckButton(const std::string& name, Scene* creator);
    virtual ~CheckButton();

    virtual void draw() override;
    virtual void mouse_down(const Point& point, Mouse_ButtonID button) override;

    virtual bool get_checked() const;
    // Changes nothing else and calls nothing.
    virtual void set_checked(bool checked);
    virtual void set_checked_image(Image* normal, Image* hover, Image* pressed, Image* fourth,
                                   Image* disabled);

protected:
    bool checked_;
    Image* checked_images_[5];  // normal, hover, pressed, fourth, disabled
};

}  // namespace vemo
