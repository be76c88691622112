#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoColorRect.h"
#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoResource.h"

namespace vemo {

// The abstract font: measures and draws byte strings, one character per byte.
class VEMO_API Font : public Resource {
public:
    Font();
    virtual ~Font();

    virtual void prepare() override;
    virtual void unprepare() override;
    // A font has no data of its own; its images load with their imagesets.
    virtual void load() override;
    virtual void unload() override;

    virtual int get_metric_1();
    virtual int get_metric_2();
    virtual int get_height_less_metric_1();
    // The line height: the distance between the tops of two lines.
    virtual int get_height();
    virtual int get_metric_3();
    virtual int get_height_plus_metric_3();
    virtual int get_char_width(char c);
    // The width of the widest line.
    virtual int get_text_width(const char* text);
    // align: 0 left, 1 right, 2 centred on x; anything else is left.
    virtual void draw_text(const Point& position, const char* text, int align, const Color_Rect& colours);
    virtual void draw_text(int x, int y, const char* text, int align, const Color_Rect& colours);

protected:
    int metric_1_;
    int metric_2_;
    int metric_3_;
    int width_;
    int height_;
};

}  // namespace vemo
