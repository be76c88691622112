#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoRect.h"
#include "VemoSize.h"
#include "VemoWindowSettings.h"

namespace vemo {

// The engine's output window: its size, mode and state flags. The frame loop
// draws only while it is active and drags it while drag_caption() is set.
class VEMO_API Render_Window {
public:
    Render_Window();
    Render_Window(const Render_Window& other);
    Render_Window& operator=(const Render_Window& other);
    virtual ~Render_Window();

    // The platform's window handle as a 32-bit number.
    virtual unsigned int window_handle() const = 0;
    virtual void create(const std::string& title, unsigned int width, unsigned int height, bool fullscreen) = 0;
    virtual void destroy() = 0;

    // A flag for the game; it does not show or hide the window.
    virtual bool visible() const;
    virtual void set_visible(bool visible);
    virtual bool active() const;
    virtual void set_active(bool active);
    virtual bool closed() const;
    virtual void set_closed(bool closed);
    virtual bool fullscreen() const;
    virtual void set_fullscreen(bool fullscreen);
    // The client size as created.
    virtual Size size();
    // The top-left corner in screen pixels.
    virtual Point position();
    virtual void reposition(int top, int left);
    virtual bool drag_caption() const;
    virtual void set_drag_caption(bool drag);
    virtual void window_moved_or_resized();

    // ---- Beyond the fixed window (docs/windows.md) ----------------------------
    // The settings the window was made with, as changed since.
    const Window_Settings& settings() const;
    // Where the picture goes when the client area is not the game's size.
    virtual void set_scale_mode(Scale_Mode mode);
    Scale_Mode scale_mode() const;
    // The bars' colour (0xAARRGGBB, alpha ignored) in SCALE_LETTERBOX and SCALE_INTEGER.
    virtual void set_bar_color(unsigned long color);
    unsigned long bar_color() const;
    void set_alt_enter_toggles_fullscreen(bool toggles);
    // The client area in window pixels; the game's size until the window is resized.
    virtual Size client_size();
    // True while frames are scaled into picture_rect(): a scale mode is set
    // or the window is in borderless full screen, and the client area is not
    // in exclusive full screen. SCALE_NONE in borderless full screen letter-boxes.
    bool scales_picture();
    // Where the picture is shown in the client area (whole pixels).
    Rect picture_rect();
    // The game pixel under a client-area point (GetCursorPos + ScreenToClient
    // give one); the same point while the picture is not scaled. Mouse
    // messages reach the game already mapped (Window_Event_Utilities::message_pump).
    Point client_to_game(const Point& client);
    // Borderless full screen on the display the window is on, and back to the
    // window as it was. The back buffer keeps the game's size: every texture
    // and buffer stays. Listeners hear window_fullscreen_changed.
    virtual void set_borderless_fullscreen(bool fullscreen);
    bool borderless_fullscreen() const;
    void toggle_borderless_fullscreen();
    // The settings for the next create(); the render system passes Root's.
    void use_settings(const Window_Settings& settings);

protected:
    Window_Settings settings_;
    bool borderless_ = false;

    bool drag_caption_;
    bool active_;
    bool closed_;
    bool visible_;
    bool fullscreen_;
    unsigned int width_;
    unsigned int height_;
};

}  // namespace vemo
