/*
 * Makes sprites and labels through the scene, sets them up and attaches them to the given layer,
 * returning the pointer so the caller can adjust them further. The title bar is put together from
 * the same makers, and labels get their colour through tint.
 */
#include "Demo_Kit.h"

namespace demo {

using namespace vemo;

Sprite* add_sprite(Scene* scene, Layer* layer, const std::string& name, const std::string& figure,
                   const std::string& plate, const Point& position, const Point& hot) {
    Sprite* sprite = scene->create_sprite(name, figure);
    sprite->set_displayed_plate(plate);
    sprite->set_hot(hot);
    sprite->set_position(position);
    layer->attach_entity(sprite);
    return sprite;
}

Label* add_label(Scene* scene, Layer* layer, const std::string& name, const std::string& font,
                 const std::string& text, const Rect& box, unsigned int align, const Color& colour) {
    // The box gives both size and place: Rect(12, 30, 200, 54) makes a label 188 by 24 with its
    // corner at (12, 30).
    Label* label = scene->create_label(name, Size(box.right - box.left, box.bottom - box.top));
    label->set_font(font);
    label->set_text(text);
    label->set_align(align);
    label->set_position(Point(box.left, box.top));
    tint(label, colour);
    layer->attach_entity(label);
    return label;
}

void add_title_bar(Scene* scene, Layer* layer, const std::string& title) {
    Sprite* bar = add_sprite(scene, layer, "TitleBar", "White", "White", Point(-1, -1), Point(0, 0));
    // Starting at -1 and two pixels wider than the window, the bar runs from -1 to 641.
    bar->set_size(Size(screen_width + 2, 25));
    tint(bar, Color(8, 10, 30, 170));
    add_label(scene, layer, "TitleText", "Small", title, Rect(8, 1, screen_width - 8, 23), align_left,
              Color(200, 210, 255));
}

void tint(Entity* entity, const Color& colour) { entity->set_color(Color_Rect(colour)); }

}  // namespace demo
