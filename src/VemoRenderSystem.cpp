/*
 * Keeps render options as text in a map and mirrors some of them in typed members. The constructor
 * fills the map with the known names and their defaults; set_config_options changes an existing
 * entry and then hands the parsed value to the matching setter. The setters defined here write
 * just the member, so the text in the map does not follow them. get_rect goes the other way and
 * parses Width and Height from the map on each call.
 */
#include "VemoRenderSystem.h"

#include <cstdio>

#include "VemoException.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoRenderSystem";

void add_option(Config_Option_Map& options, const char* name, const char* value) {
    options[name] = Config_Option(name, value);
}
}  // namespace

Render_System::Render_System()
    : hide_mouse_(false), deactivated_on_focus_change_(false), caption_rect_(0, 0, 0, 0) {
    // Stores text only: no setter runs here, so the members keep the values from the initialiser
    // list until an option is set.
    add_option(config_options_, "Width", "800");
    add_option(config_options_, "Height", "600");
    add_option(config_options_, "FullScreen", "false");
    add_option(config_options_, "Zbuffer", "false");
    add_option(config_options_, "TextureFilter", "false");
    add_option(config_options_, "Caption", "{0,0,0,30}");
    add_option(config_options_, "Deactivated", "false");
    add_option(config_options_, "Hidemouse", "false");
}

Render_System::Render_System(const Render_System& other)
    : hide_mouse_(other.hide_mouse_),
      deactivated_on_focus_change_(other.deactivated_on_focus_change_),
      caption_rect_(other.caption_rect_),
      config_options_(other.config_options_) {}

Render_System& Render_System::operator=(const Render_System& other) {
    hide_mouse_ = other.hide_mouse_;
    deactivated_on_focus_change_ = other.deactivated_on_focus_change_;
    caption_rect_ = other.caption_rect_;
    config_options_ = other.config_options_;
    return *this;
}

Render_System::~Render_System() { config_options_.clear(); }

Config_Option_Map& Render_System::config_options() { return config_options_; }

void Render_System::set_config_options(const std::string& name, const std::string& value) {
    // Flags are case-sensitive: only the exact text "true" is true.
    const bool flag = value == "true";
    // Uses find rather than operator[], so an unknown name throws and adds no entry.
    auto it = config_options_.find(name);
    if (it == config_options_.end()) {
        throw render_error("set_config_option -- name not exsit", __LINE__, source_file);
    }
    // Width, Height and FullScreen match no branch below, so for them the stored text is the whole
    // effect.
    it->second.value = value;

    if (name == "Zbuffer") {
        set_zbuffer(flag);
    } else if (name == "TextureFilter") {
        set_texture_filter(flag);
    } else if (name == "Deactivated") {
        set_deactivated_on_focus_change(flag);
    } else if (name == "Hidemouse") {
        set_hide_mouse(flag);
    } else if (name == "Caption") {
        int a = 0, b = 0, c = 0, d = 0;
        // A malformed value leaves the missing numbers at 0.
        std::sscanf(it->second.value.c_str(), "{%d,%d,%d,%d}", &a, &b, &c, &d);
        // The third number is the right edge, and 0 turns into 65535: "{0,0,0,30}" gives a strip
        // 30 high that runs from 0 to 65535.
        if (c == 0) c = 65535;
        set_caption_rect(Rect(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                              static_cast<float>(d)));
    }
}

Rect Render_System::caption_rect() { return caption_rect_; }
void Render_System::set_caption_rect(const Rect& rect) { caption_rect_ = rect; }
bool Render_System::hide_mouse() const { return hide_mouse_; }
void Render_System::set_hide_mouse(bool hide) { hide_mouse_ = hide; }
bool Render_System::deactivated_on_focus_change() const { return deactivated_on_focus_change_; }
void Render_System::set_deactivated_on_focus_change(bool deactivated) {
    deactivated_on_focus_change_ = deactivated;
}

Rect Render_System::get_rect() {
    int w = 0, h = 0;
    // Text that does not start with a number leaves that side at 0; the defaults give 800 by 600
    // at the origin.
    std::sscanf(config_options_["Width"].value.c_str(), "%d", &w);
    std::sscanf(config_options_["Height"].value.c_str(), "%d", &h);
    return Rect(Point(0, 0), Size(static_cast<float>(w), static_cast<float>(h)));
}

}  // namespace vemo
