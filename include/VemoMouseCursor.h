#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoRect.h"
#include "VemoSingleton.h"

namespace vemo {

// The engine's drawn mouse pointer: an image whose top-left corner stays inside
// the constraint area. The game moves it; Root draws it above every scene.
class VEMO_API Mouse_Cursor : public Singleton<Mouse_Cursor> {
public:
    // Centred in the render system's rectangle, which becomes the constraint area.
    Mouse_Cursor();
    virtual ~Mouse_Cursor();
    Mouse_Cursor(const Mouse_Cursor&) = delete;
    Mouse_Cursor& operator=(const Mouse_Cursor&) = delete;

    static Mouse_Cursor* singleton() { return Singleton<Mouse_Cursor>::singleton(); }

    void set_image(Image* image) { image_ = image; }
    // Unknown names throw and leave the image as it was.
    void set_image(const std::string& imageset, const std::string& image);
    Image* get_image() const { return image_; }

    void set_position(const Point& position);
    void offset_position(const Point& offset);
    Point get_position() const { return position_; }
    // Null takes the render system's rectangle.
    void set_constraint_area(const Rect* area);
    Rect get_constraint_area() const { return constraint_area_; }

    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    void set_visible(bool visible) { visible_ = visible; }
    bool is_visible() const { return visible_; }

    void draw();

private:
    void constrain_position();

    Image* image_;
    Point position_;
    bool visible_;
    Rect constraint_area_;
};

}  // namespace vemo
