#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoColorRect.h"
#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoRect.h"
#include "VemoRenderBlend.h"
#include "VemoSize.h"

namespace vemo {

// A named rectangle of an imageset's texture, in texture pixels. Everything the
// engine shows is drawn through an image.
class VEMO_API Image {
public:
    Image();
    Image(Imageset* imageset, const std::string& name, const Rect& area);
    Image(const Image&) = default;
    Image& operator=(const Image&) = default;

    const std::string& get_name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    Rect get_area() const { return area_; }
    void set_area(const Rect& area) { area_ = area; }
    Size get_size() const { return area_.get_size(); }
    float get_width() const { return area_.right - area_.left; }
    float get_height() const { return area_.bottom - area_.top; }
    const Imageset* get_imageset() const { return imageset_; }
    std::string imageset_name() const;

    // At the image's own size, untinted unless colours are given.
    void draw(const Point& position) const;
    void draw(const Point& position, const Color_Rect& colours) const;
    void draw(const Point& position, const Color_Rect& colours, Render_Blend blend) const;
    // Stretched to size.
    void draw(const Point& position, const Size& size) const;
    void draw(const Point& position, const Size& size, const Color_Rect& colours,
              Render_Blend blend) const;
    // A part of the texture from the image's top-left corner plus source_offset.
    void draw(const Point& position, const Size& size, const Point& source_offset,
              const Size& source_size) const;
    void draw(const Point& position, const Size& size, const Point& source_offset,
              const Size& source_size, const Color_Rect& colours, Render_Blend blend) const;
    // Corners top-left, top-right, bottom-right, bottom-left, straight to the imageset.
    void draw(const Point positions[4], const Point texture_coordinates[4],
              const Color_Rect& colours, Render_Blend blend) const;

private:
    std::string name_;
    Rect area_;
    Imageset* imageset_;
};

}  // namespace vemo
