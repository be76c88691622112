#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoRenderWindow.h"
#include "VemoPlatformTypes.h"

namespace vemo {

// The Win32 window the Direct3D 9 renderer draws into. It makes the renderer's
// device, and registers itself with Window_Event_Utilities so that the engine's
// window procedure serves it.
class VEMO_API Render_Window_D3d9 : public Render_Window {
public:
    // `instance` is the module the window class is registered for.
    Render_Window_D3d9(vemo_platform::HINSTANCE__* instance, Render_System_D3d9* render_system);
    Render_Window_D3d9(const Render_Window_D3d9&) = delete;
    Render_Window_D3d9& operator=(const Render_Window_D3d9&) = delete;
    ~Render_Window_D3d9() override;

    unsigned int window_handle() const override;
    // Opens the window centred on the screen, makes the device and registers the window.
    void create(const std::string& title, unsigned int width, unsigned int height, bool fullscreen) override;
    // Unregisters and destroys the window; the device is left to the renderer.
    void destroy() override;
    // True while the window exists.
    bool visible() const override;
    void set_fullscreen(bool fullscreen) override;
    Point position() override;
    // Moves the window's top-left corner to (left, top); nothing in full screen.
    void reposition(int top, int left) override;
    // Makes the renderer test its device before the next frame.
    void window_moved_or_resized() override;
    // The window's client area (GetClientRect).
    Size client_size() override;
    void set_bar_color(unsigned long color) override;
    // Covers the display the window is on with a borderless popup, and back;
    // nothing in exclusive full screen. Listeners hear of each change.
    void set_borderless_fullscreen(bool fullscreen) override;
    // Called by the renderer before a scaled Present: on Windows paints the
    // bars around the picture (Direct3D shows only the picture's rectangle).
    virtual void paint_bars();

    // Makes the renderer's Direct3D device for this window.
    virtual void create_d3d_resources();
    // Nothing: the renderer releases the device.
    virtual void destroy_d3d_resources();
    // The device's presentation parameters, kept for its resets.
    vemo_platform::D3DPRESENT_PARAMETERS* presentation_parameters();

protected:
    vemo_platform::HWND__* window_handle_;
    vemo_platform::HINSTANCE__* instance_;
    Render_System_D3d9* render_system_;
    vemo_platform::D3DPRESENT_PARAMETERS* presentation_parameters_;  // owned
    // The window before borderless full screen: left, top, right, bottom and its style.
    long restore_rect_[4] = {0, 0, 0, 0};
    unsigned long restore_style_ = 0;
};

}  // namespace vemo
