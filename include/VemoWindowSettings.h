#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPoint.h"
#include "VemoRect.h"

namespace vemo {

// How the game's picture (the back buffer, the size vemo.cfg gives) fills a
// window or screen of another size. The picture is scaled when it is shown;
// the game keeps drawing, reading the mouse and taking screenshots in its own
// pixels.
enum Scale_Mode {
    SCALE_NONE = 0,       // as the engine always did: the window has the game's size
    SCALE_LETTERBOX = 1,  // as large as fits, aspect kept, bars around it
    SCALE_INTEGER = 2,    // the largest whole factor, centred (pixel art); letter-box below 1x
    SCALE_STRETCH = 3     // the whole client area, aspect not kept
};

// The specified popup window, or a window with the system's title bar and border.
enum Window_Kind { WINDOW_POPUP = 0, WINDOW_NORMAL = 1 };

// What a game asks of its window beyond the size: the kind, resizing, a
// minimum size, the scale mode, the bars' colour, Alt+Enter. Root holds the
// settings the next window is made with (vemo.cfg's Render element sets them,
// see docs/windows.md); Render_Window changes the running window's.
class VEMO_API Window_Settings {
public:
    Window_Kind kind = WINDOW_POPUP;
    bool resizable = false;            // a normal window only
    unsigned int min_width = 0;        // the smallest client area the user may drag to
    unsigned int min_height = 0;
    Scale_Mode scale_mode = SCALE_NONE;
    unsigned long bar_color = 0xFF000000;     // 0xAARRGGBB, alpha ignored
    bool alt_enter_toggles_fullscreen = true;  // Alt+Enter switches to borderless full screen and back

    // The largest back buffer a game may ask for, per side.
    static constexpr unsigned int max_game_size = 8192;

    // "none", "letterbox", "integer", "stretch" (any case); a render_error names the others.
    static Scale_Mode scale_mode_from_name(const std::string& name);
    static const char* scale_mode_name(Scale_Mode mode);
    // "popup", "normal" (any case); a render_error otherwise.
    static Window_Kind window_kind_from_name(const std::string& name);
    static const char* window_kind_name(Window_Kind kind);

    // Where a game_width x game_height picture sits in a client area of
    // client_width x client_height pixels: whole pixels, possibly past the
    // area's edges (SCALE_NONE: at the top-left corner, unscaled).
    static Rect picture_rect(Scale_Mode mode, unsigned int game_width, unsigned int game_height,
                             unsigned int client_width, unsigned int client_height);
    // The game pixel shown at client pixel `client` of a picture at `picture`:
    // exact at the picture's edges (its first and last client pixels give 0
    // and game_width - 1). Points on the bars map outside the game's pixels.
    static Point client_to_game(const Point& client, const Rect& picture, unsigned int game_width,
                                unsigned int game_height);
};

}  // namespace vemo
