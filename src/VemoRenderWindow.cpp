/*
 * Holds a window's state flags, game size and settings, and works out where the game picture lies
 * in the client area. scales_picture() decides first: if it is false, the picture fills width_ by
 * height_ and points pass through unchanged; if it is true, picture_rect() and client_to_game()
 * leave the arithmetic to Window_Settings. Here client_size() equals size(), position() is the
 * origin, and the move and resize hooks do nothing.
 */
#include "VemoRenderWindow.h"

#include <string>

#include "VemoException.h"

namespace vemo {

Render_Window::Render_Window()
    : drag_caption_(false),
      active_(false),
      closed_(true),
      visible_(false),
      fullscreen_(false),
      width_(0),
      height_(0) {}

Render_Window::Render_Window(const Render_Window& other) = default;

Render_Window& Render_Window::operator=(const Render_Window& other) = default;

Render_Window::~Render_Window() {}

bool Render_Window::visible() const { return visible_; }
void Render_Window::set_visible(bool visible) { visible_ = visible; }
bool Render_Window::active() const { return active_; }
void Render_Window::set_active(bool active) { active_ = active; }
bool Render_Window::closed() const { return closed_; }
void Render_Window::set_closed(bool closed) { closed_ = closed; }
bool Render_Window::fullscreen() const { return fullscreen_; }
void Render_Window::set_fullscreen(bool fullscreen) { fullscreen_ = fullscreen; }
Size Render_Window::size() { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
Point Render_Window::position() { return Point(0.0f, 0.0f); }
void Render_Window::reposition(int, int) {}
bool Render_Window::drag_caption() const { return drag_caption_; }
void Render_Window::set_drag_caption(bool drag) { drag_caption_ = drag; }
void Render_Window::window_moved_or_resized() {}

const Window_Settings& Render_Window::settings() const { return settings_; }
void Render_Window::set_scale_mode(Scale_Mode mode) {
    // Relies on the modes being consecutive from SCALE_NONE to SCALE_STRETCH. The throw comes
    // before the assignment, so a rejected mode leaves the old one in force.
    if (mode < SCALE_NONE || mode > SCALE_STRETCH) {
        throw render_error("Render_Window::set_scale_mode -- unknown scale mode " + std::to_string(int(mode)),
                           __LINE__, "src/VemoRenderWindow");
    }
    settings_.scale_mode = mode;
}
Scale_Mode Render_Window::scale_mode() const { return settings_.scale_mode; }
// Bits 24 to 31 are forced on: 0x00102030 is stored, and later returned by bar_color(), as
// 0xFF102030.
void Render_Window::set_bar_color(unsigned long color) { settings_.bar_color = color | 0xFF000000ul; }
unsigned long Render_Window::bar_color() const { return settings_.bar_color; }
void Render_Window::set_alt_enter_toggles_fullscreen(bool toggles) { settings_.alt_enter_toggles_fullscreen = toggles; }
Size Render_Window::client_size() { return size(); }
void Render_Window::use_settings(const Window_Settings& settings) { settings_ = settings; }

bool Render_Window::scales_picture() {
    // fullscreen_ overrides everything else, while borderless_ turns scaling on even when the mode
    // is SCALE_NONE.
    return !fullscreen_ && (settings_.scale_mode != SCALE_NONE || borderless_);
}

Rect Render_Window::picture_rect() {
    if (!scales_picture()) return Rect(0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_));
    const Size client = client_size();
    // SCALE_NONE gets this far only through borderless_, and is then treated as letterbox; the
    // stored setting does not change.
    const Scale_Mode mode = settings_.scale_mode == SCALE_NONE ? SCALE_LETTERBOX : settings_.scale_mode;
    return Window_Settings::picture_rect(mode, width_, height_, static_cast<unsigned int>(client.width),
                                         static_cast<unsigned int>(client.height));
}

Point Render_Window::client_to_game(const Point& client) {
    if (!scales_picture()) return client;
    // The rectangle is computed anew for each point, so the mapping follows the current settings
    // and client size.
    return Window_Settings::client_to_game(client, picture_rect(), width_, height_);
}

void Render_Window::set_borderless_fullscreen(bool fullscreen) { borderless_ = fullscreen; }
bool Render_Window::borderless_fullscreen() const { return borderless_; }
void Render_Window::toggle_borderless_fullscreen() { set_borderless_fullscreen(!borderless_); }

}  // namespace vemo
