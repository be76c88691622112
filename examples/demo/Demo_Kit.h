// Small helpers the demo's screens share: callbacks bound to member
// functions, and one-line makers for the sprites and labels every screen uses.
#pragma once

#include <Vemo.h>

#include <string>

namespace demo {

// The window's size, as vemo.cfg sets it. Pictures that fill the window
// reach a pixel past each edge: the default view puts the window's edge
// pixels half on, half off the picture.
const float screen_width = 640;
const float screen_height = 480;

// A button slot that calls a member function of the screen that owns it.
template <class Owner>
class Button_Slot : public vemo::function_base1<bool, vemo::Button*> {
public:
    Button_Slot(Owner* owner, void (Owner::*method)()) : owner_(owner), method_(method) {}
    bool operator()(vemo::Button*) override {
        (owner_->*method_)();
        return true;
    }

private:
    Owner* owner_;
    void (Owner::*method_)();
};

// An Action_Func callback that calls a member function with the entity the
// action ran on and the action's data word.
template <class Owner>
class Action_Slot : public vemo::function_base2<bool, vemo::Entity*, unsigned int> {
public:
    Action_Slot(Owner* owner, void (Owner::*method)(vemo::Entity*, unsigned int)) : owner_(owner), method_(method) {}
    bool operator()(vemo::Entity* entity, unsigned int data) override {
        (owner_->*method_)(entity, data);
        return true;
    }

private:
    Owner* owner_;
    void (Owner::*method_)(vemo::Entity*, unsigned int);
};

// A sprite showing the first plate of a figure, attached to a layer.
// The hot point is the fraction of its size that sits on `position`.
vemo::Sprite* add_sprite(vemo::Scene* scene, vemo::Layer* layer, const std::string& name, const std::string& figure,
                         const std::string& plate, const vemo::Point& position,
                         const vemo::Point& hot = vemo::Point(0.5f, 0.5f));

// A label in one of the demo's two image fonts ("Small" or "Big").
vemo::Label* add_label(vemo::Scene* scene, vemo::Layer* layer, const std::string& name, const std::string& font,
                       const std::string& text, const vemo::Rect& box, unsigned int align,
                       const vemo::Color& colour = vemo::Color(255, 255, 255));

// The strip along the top of every screen: the window has no caption of its
// own, so this is where a press drags it (the "Caption" of vemo.cfg).
void add_title_bar(vemo::Scene* scene, vemo::Layer* layer, const std::string& title);

// Tints an entity's four corners with one colour.
void tint(vemo::Entity* entity, const vemo::Color& colour);

// Label alignment flags.
enum Align : unsigned int { align_left = 0, align_center = 1, align_right = 2 };

}  // namespace demo
