#include "VemoRenderWindow.h"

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

}  // namespace vemo
