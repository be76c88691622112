#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoSize.h"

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

protected:
    bool drag_caption_;
    bool active_;
    bool closed_;
    bool visible_;
    bool fullscreen_;
    unsigned int width_;
    unsigned int height_;
};

}  // namespace vemo
