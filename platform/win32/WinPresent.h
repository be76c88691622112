// Showing finished frames in a window, for the Direct3D device of the platform layer.
//
// Win32 has no such call: on Windows the device draws into the window itself. Here
// the device renders into memory and hands each presented back buffer to the
// window's video backend, and tells the backend when the device owns the screen.
#pragma once

#include "win32/WinTypes.h"

namespace vemo_platform {

// Shows one frame in `hwnd`: `width` x `height` A8R8G8B8 pixels (0xAARRGGBB per
// 32-bit word, alpha ignored), rows `pitch` bytes apart, top row first. The pixels
// are copied before the call returns. The SDL backend scales the frame to the
// window (letter-boxed in full screen); the headless backend shows nothing.
// FALSE when the window does not exist or the arguments are unusable.
BOOL PresentWindowFrame(HWND hwnd, const void* pixels, UINT width, UINT height, UINT pitch);

// Puts the window in full screen (the SDL backend uses desktop full screen: the
// display mode is left alone and frames are scaled) or back to its window.
// For a device created or reset with Windowed = FALSE, and back.
BOOL SetWindowFullScreen(HWND hwnd, BOOL full_screen);

BOOL IsWindowFullScreen(HWND hwnd);

// How many frames were presented to the window so far (for tests).
unsigned long GetWindowPresentCount(HWND hwnd);

// OpenGL in a window, for a device that draws on the GPU. The context is the
// caller's: made current on the calling thread, null when the window's backend
// has no OpenGL (headless, a driver without it) or the version is refused.
// `es` asks for OpenGL ES instead of a core profile.
void* CreateWindowGLContext(HWND hwnd, int major, int minor, BOOL es);
// Whether the window was made for OpenGL at all (a context may still be refused).
BOOL WindowOffersGL(HWND hwnd);
BOOL MakeWindowGLContextCurrent(HWND hwnd, void* context);
void DeleteWindowGLContext(void* context);
// The address of an OpenGL function of the current context's driver.
void* GetGLProcAddress(const char* name);
// The window's drawable in pixels (its client area, scaled as the display is).
BOOL GetWindowDrawableSize(HWND hwnd, int* width, int* height);
// Shows what was drawn into the window's default framebuffer; counts as a
// presented frame.
BOOL SwapWindowGL(HWND hwnd);

}  // namespace vemo_platform
