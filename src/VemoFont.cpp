/*
 * Provides a font with all metrics at zero that measures every text as 0 wide and draws nothing,
 * while loading only switches the state.
 */
#include "VemoFont.h"

namespace vemo {

Font::Font() : metric_1_(0), metric_2_(0), metric_3_(0), width_(0), height_(0) {
    size_ = 0;
    load_state_ = unloaded;
}

Font::~Font() {}

void Font::prepare() {}

void Font::unprepare() {}

void Font::load() { load_state_ = loaded; }

void Font::unload() { load_state_ = unloaded; }

int Font::get_metric_1() { return metric_1_; }

int Font::get_metric_2() { return metric_2_; }

// With a height of 20 and metric_1_ of 4 this gives 16.
int Font::get_height_less_metric_1() { return height_ - metric_1_; }

int Font::get_height() { return height_; }

int Font::get_metric_3() { return metric_3_; }

int Font::get_height_plus_metric_3() { return height_ + metric_3_; }

// Wraps the character in a terminated string, so that get_text_width remains the one place where
// widths are measured.
int Font::get_char_width(char c) {
    const char text[2] = {c, '\0'};
    return get_text_width(text);
}

int Font::get_text_width(const char* /*text*/) { return 0; }

void Font::draw_text(const Point& /*position*/, const char* /*text*/, int /*align*/,
                     const Color_Rect& /*colours*/) {}

void Font::draw_text(int /*x*/, int /*y*/, const char* /*text*/, int /*align*/,
                     const Color_Rect& /*colours*/) {}

}  // namespace vemo
