/*
 * Opens a Win32 window, makes the Direct3D 9 device that draws into it, and switches the window
 * between its normal style, exclusive full screen and borderless full screen. create records the
 * game's size and mode before create_d3d_resources turns them into presentation_parameters_ and
 * hands the new device to the render system. The back buffer keeps the game's size even where the
 * window is opened larger or smaller. Later mode changes do not reset the device here: they alter
 * the window or the parameters and raise device_lost_, which leaves the rest to the renderer.
 */
#include "VemoRenderWindowD3d9.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VemoException.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoWindowEventUtilities.h"
#include "Platform.h"
#if !defined(_WIN32)
#include "win32/WinPresent.h"
#endif

namespace vemo {

using namespace vemo_platform;

namespace {

const char* const window_class_name = "VEMORENDERWND";
constexpr DWORD fullscreen_style = WS_VISIBLE | WS_CLIPCHILDREN;
// A popup without caption or border has a client area as large as the window itself, so create
// needs no frame correction for it.
constexpr DWORD windowed_style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;

DWORD style_for(bool fullscreen) { return fullscreen ? fullscreen_style : windowed_style; }

// The specified popup unless the game asked for a window with a title bar.
DWORD style_for(const Window_Settings& settings, bool fullscreen) {
    // Full screen wins over the kind of window asked for: a title bar is given only to a normal
    // window outside exclusive full screen.
    if (fullscreen || settings.kind != WINDOW_NORMAL) return style_for(fullscreen);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE | WS_CLIPCHILDREN;
    // The thick frame lets the player drag the edges; without it and the maximize box the player
    // has no control for resizing.
    if (settings.resizable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return style;
}

constexpr DWORD borderless_style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;

// The display the window is on, in screen pixels.
RECT display_rect(HWND hwnd) {
#if defined(_WIN32)
    MONITORINFO info{};
    // GetMonitorInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof info;
    // rcMonitor is the whole display, including the part under the taskbar, which borderless full
    // screen has to cover.
    if (GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) return info.rcMonitor;
#else
    (void)hwnd;
#endif
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

#if defined(_WIN32)
// A game that scales its picture or asks for a normal window is drawn at the
// display's own pixels: Windows then leaves the window unblurred.
void become_dpi_aware() {
    using Set_Context = BOOL(WINAPI*)(HANDLE);
    using Set_Aware = BOOL(WINAPI*)();
    // The functions are looked up at run time because older Windows versions lack them, and a
    // direct import would keep the program from starting there.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!user32) return;
    // The per-monitor setting is tried first. If the function is absent or refuses, the older call
    // below makes the process aware of the system's scale only.
    if (auto set_context = reinterpret_cast<Set_Context>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        if (set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
    }
    if (auto set_aware = reinterpret_cast<Set_Aware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")))) {
        set_aware();
    }
}

// The display's scale (1 at 96 dots per inch).
double dpi_scale(HWND hwnd) {
    using Get_Dpi = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    auto get_dpi = user32 ? reinterpret_cast<Get_Dpi>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                          : nullptr;
    const UINT dpi = get_dpi && hwnd ? get_dpi(hwnd) : 96;
    // 144 dots per inch gives 1.5. Values under 96 count as 1, so a window is never made smaller
    // by this factor.
    return dpi >= 96 ? dpi / 96.0 : 1.0;
}
#endif

const char* const source_file = "src/RenderModules/VemoRenderWindowD3d9";

// Used both when the device is made and when the mode is switched, so that Windowed and SwapEffect
// change together.
void set_mode(D3DPRESENT_PARAMETERS& pp, bool fullscreen) {
    pp.Windowed = fullscreen ? FALSE : TRUE;
    pp.SwapEffect = fullscreen ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_COPY;
}

// The sizes of the adapter's full-screen modes in a format, each once, as it lists them.
std::vector<std::pair<UINT, UINT>> full_screen_sizes(IDirect3D9* d3d, D3DFORMAT format) {
    std::vector<std::pair<UINT, UINT>> sizes;
    const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE m{};
        // A mode that cannot be read is skipped; the remaining ones still count.
        if (FAILED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &m))) continue;
        const std::pair<UINT, UINT> size(m.Width, m.Height);
        bool seen = false;
        // The adapter lists a size once per refresh rate, so 800 x 600 at 60 and at 75 Hz becomes
        // one entry. A linear search keeps the adapter's order, which a set would lose.
        for (const auto& s : sizes) seen = seen || s == size;
        if (!seen) sizes.push_back(size);
    }
    return sizes;
}

}  // namespace

// The parameters start zeroed and belong to this object. The pointer given out by
// presentation_parameters() is valid only until the destructor deletes them.
Render_Window_D3d9::Render_Window_D3d9(HINSTANCE instance, Render_System_D3d9* render_system)
    : window_handle_(nullptr),
      instance_(instance),
      render_system_(render_system),
      presentation_parameters_(new D3DPRESENT_PARAMETERS{}) {}

Render_Window_D3d9::~Render_Window_D3d9() {
    destroy();
    delete presentation_parameters_;
}

D3DPRESENT_PARAMETERS* Render_Window_D3d9::presentation_parameters() { return presentation_parameters_; }

unsigned int Render_Window_D3d9::window_handle() const {
    // Window handles are 32-bit values, as on 64-bit Windows.
    return handle_from_window(window_handle_);
}

void Render_Window_D3d9::create(const std::string& title, unsigned int width, unsigned int height,
                                bool fullscreen) {
    WNDCLASS wc{};
    // The redraw styles repaint the whole client area when its width or height changes, and
    // CS_OWNDC gives each window a device context of its own.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = &Window_Event_Utilities::_WndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance_;
    wc.hIcon = LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(32512));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = window_class_name;
    // Fails harmlessly when the class exists already.
    RegisterClass(&wc);

    // A back buffer past this is no game's picture but a mistake (16384 x 16384 is a gigabyte).
    if (width == 0 || height == 0 || width > Window_Settings::max_game_size || height > Window_Settings::max_game_size) {
        throw render_error("Render_Window_D3d9::create -- the game's size " + std::to_string(width) + " x " +
                               std::to_string(height) + " is refused: each side must be 1 to " +
                               std::to_string(Window_Settings::max_game_size) + " pixels",
                           __LINE__, source_file);
    }
    // Only a normal window or a scaled picture gets the size adjustments below; a plain popup
    // opens at exactly the game's size.
    const bool asked_more = settings_.kind == WINDOW_NORMAL || settings_.scale_mode != SCALE_NONE;
    int window_width = static_cast<int>(width), window_height = static_cast<int>(height);
    const DWORD style = style_for(settings_, fullscreen);
    if (asked_more && !fullscreen) {
#if defined(_WIN32)
        // Must come before the scale and the display's size are read: to a process that is not
        // aware, Windows reports 96 dots per inch and scaled-down sizes.
        become_dpi_aware();
        if (settings_.scale_mode != SCALE_NONE) {
            // The size the player expects on a scaled display; the picture follows.
            const double scale = dpi_scale(GetDesktopWindow());
            // Adding 0.5 rounds to the nearest pixel: 1366 at a scale of 1.25 is 1707.5 and
            // becomes 1708.
            window_width = static_cast<int>(window_width * scale + 0.5);
            window_height = static_cast<int>(window_height * scale + 0.5);
        }
#endif
        // A picture that scales never opens a window larger than the display.
        if (settings_.scale_mode != SCALE_NONE) {
            const RECT screen = display_rect(nullptr);
            // One factor for both sides keeps the proportions. A 1600 x 1200 window on a 1920 x
            // 1080 display gets min(1, 1.2, 0.9) = 0.9 and opens at 1440 x 1080; the 1.0 keeps a
            // small window from growing.
            const double fit = std::min({1.0, double(screen.right - screen.left) / window_width,
                                         double(screen.bottom - screen.top) / window_height});
            window_width = std::max(1, static_cast<int>(window_width * fit));
            window_height = std::max(1, static_cast<int>(window_height * fit));
        }
    }
    int outer_width = window_width, outer_height = window_height;
#if defined(_WIN32)
    if (settings_.kind == WINDOW_NORMAL && !fullscreen) {
        RECT outer{0, 0, window_width, window_height};
        // Grows the rectangle by the frame and title bar, so that the client area and not the
        // outer window gets the wanted size. Left and top become negative, hence the subtractions.
        AdjustWindowRectEx(&outer, style, FALSE, 0);
        outer_width = outer.right - outer.left;
        outer_height = outer.bottom - outer.top;
    }
#endif
    // Centres the outer window on the primary display: 800 pixels on a width of 1920 start at 560.
    // A window larger than the display gets a negative start.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2;
    // The last argument reaches the window procedure in the creation messages. Those are sent
    // before CreateWindowEx returns, when window_handle_ does not yet hold the new handle.
    HWND hwnd = CreateWindowEx(0, window_class_name, title.c_str(), style, x, y, outer_width, outer_height, nullptr,
                               nullptr, instance_, this);
#if !defined(_WIN32)
    backend::set_bar_color(hwnd, static_cast<std::uint32_t>(settings_.bar_color));
#endif

    fullscreen_ = fullscreen;
    window_handle_ = hwnd;
    active_ = true;
    closed_ = false;
    // The game's size, not the adjusted window size; create_d3d_resources takes the back buffer
    // from these two fields, so they must be set before it is called.
    width_ = width;
    height_ = height;

    create_d3d_resources();
    // Done last, so that a device that cannot be made throws before the window is registered.
    Window_Event_Utilities::add_render_window(this);
}

void Render_Window_D3d9::create_d3d_resources() {
    D3DPRESENT_PARAMETERS& pp = *presentation_parameters_;
    pp = D3DPRESENT_PARAMETERS{};
    if (!render_system_) return;  // a window without a renderer has no device to make
    IDirect3D9* d3d = render_system_->d3d_;
    D3DDISPLAYMODE mode{};
    // The desktop's format is needed twice: to list the full-screen modes and as the format of the
    // back buffer.
    if (!d3d || FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) || mode.Format == D3DFMT_UNKNOWN) {
        throw render_error("Render_Window_D3d9::create_d3d_resources Can't determine desktop video mode", __LINE__,
                           source_file);
    }
    if (fullscreen_) {
        // Full screen sets the display to the game's size: say which sizes it
        // has rather than fail without a reason.
        const std::vector<std::pair<UINT, UINT>> sizes = full_screen_sizes(d3d, mode.Format);
        // An adapter that lists no modes is not refused here; CreateDevice then decides.
        bool offered = sizes.empty();
        std::string offers;
        for (const auto& s : sizes) {
            offered = offered || (s.first == width_ && s.second == height_);
            offers += (offers.empty() ? "" : ", ") + std::to_string(s.first) + " x " + std::to_string(s.second);
        }
        if (!offered) {
            throw render_error("Render_Window_D3d9::create_d3d_resources -- Can't create D3D device: the display has "
                               "no full-screen mode of " + std::to_string(width_) + " x " + std::to_string(height_) +
                                   "; its modes are " + offers + " (set Width and Height to one of them, or "
                                   "FullScreen to false)",
                               __LINE__, source_file);
        }
    }
    pp.BackBufferWidth = width_;
    pp.BackBufferHeight = height_;
    pp.BackBufferFormat = mode.Format;
    // The COPY swap effect used for windows permits exactly one back buffer.
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.MultiSampleQuality = 0;
    set_mode(pp, fullscreen_);
    pp.hDeviceWindow = window_handle_;
    // Direct3D makes a 16-bit depth buffer along with the device and replaces it at a reset, so no
    // code here has to manage it.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.Flags = 0;
    // Zero means the default rate, and it is the only value allowed for a windowed device.
    pp.FullScreen_RefreshRateInHz = 0;
    pp.PresentationInterval = 0;
    IDirect3DDevice9* device = nullptr;
    // Software vertex processing also works on adapters that cannot transform vertices in
    // hardware.
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_handle_,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device))) {
        throw render_error("Render_Window_D3d9::create_d3d_resources -- Can't create D3D device", __LINE__,
                           source_file);
    }
    // The reference from CreateDevice passes to the render system; this class does not release it,
    // not even in destroy.
    render_system_->device_ = device;
}

void Render_Window_D3d9::destroy_d3d_resources() {}

void Render_Window_D3d9::destroy() {
    if (window_handle_) {
        // Taken off the list first, because DestroyWindow sends its messages before it returns.
        // The handle is cleared afterwards, so a second call, such as the destructor's after an
        // explicit destroy, skips this block.
        Window_Event_Utilities::remove_render_window(this);
        DestroyWindow(window_handle_);
    }
    window_handle_ = nullptr;
    active_ = false;
    closed_ = true;
}

// Tells whether the window exists, not whether it can be seen: a minimized one still counts.
bool Render_Window_D3d9::visible() const { return window_handle_ != nullptr; }

void Render_Window_D3d9::set_fullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    fullscreen_ = fullscreen;
    // Changes only the stored parameters; the device keeps its present mode until it is reset with
    // them.
    set_mode(*presentation_parameters_, fullscreen);
    if (window_handle_) {
        SetWindowLong(window_handle_, GWL_STYLE, static_cast<LONG>(style_for(settings_, fullscreen)));
        // Windows caches the frame, so a new style takes effect only with SWP_FRAMECHANGED. The
        // zeros are ignored because of the NOSIZE and NOMOVE flags.
        SetWindowPos(window_handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    window_moved_or_resized();
}

Point Render_Window_D3d9::position() {
    RECT r{0, 0, 0, 0};
    if (!window_handle_ || !GetWindowRect(window_handle_, &r)) return Point(0.0f, 0.0f);
    return Point(static_cast<float>(r.left), static_cast<float>(r.top));
}

// Takes top before left, while SetWindowPos wants x before y, so the two are swapped in the call.
void Render_Window_D3d9::reposition(int top, int left) {
    if (window_handle_ && !fullscreen_) {
        SetWindowPos(window_handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

Size Render_Window_D3d9::client_size() {
    RECT r{0, 0, 0, 0};
    // Without a window, or when the query fails, the answer is size() instead of an empty area.
    if (!window_handle_ || !GetClientRect(window_handle_, &r)) return size();
    return Size(static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
}

void Render_Window_D3d9::set_bar_color(unsigned long color) {
    Render_Window::set_bar_color(color);
#if !defined(_WIN32)
    if (window_handle_) backend::set_bar_color(window_handle_, static_cast<std::uint32_t>(settings_.bar_color));
#endif
}

void Render_Window_D3d9::set_borderless_fullscreen(bool fullscreen) {
    // Exclusive full screen and borderless full screen exclude each other: while the first is on,
    // requests for the second are ignored. A repeated request must not pass either, as it would
    // overwrite the saved rectangle with the full-screen one.
    if (fullscreen == borderless_ || !window_handle_ || fullscreen_) return;
    HWND hwnd = window_handle_;
    if (fullscreen) {
        RECT r{0, 0, 0, 0};
        GetWindowRect(hwnd, &r);
        restore_rect_[0] = r.left;
        restore_rect_[1] = r.top;
        restore_rect_[2] = r.right;
        restore_rect_[3] = r.bottom;
        // The style is saved as it is now rather than worked out again, so that leaving full
        // screen brings back exactly what the window had.
        restore_style_ = static_cast<unsigned long>(GetWindowLong(hwnd, GWL_STYLE));
        const RECT screen = display_rect(hwnd);
        // Set first, so that the resize's listeners see the scaled picture.
        borderless_ = true;
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(borderless_style));
        SetWindowPos(hwnd, HWND_TOP, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE);
    } else {
        // Cleared before the resize for the same reason as it is set early above: SetWindowPos
        // sends its size messages before it returns.
        borderless_ = false;
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(restore_style_));
        // The saved values are edges, so the size is their difference: 100, 50, 900, 650 gives 800
        // x 600 at 100, 50.
        SetWindowPos(hwnd, nullptr, static_cast<int>(restore_rect_[0]), static_cast<int>(restore_rect_[1]),
                     static_cast<int>(restore_rect_[2] - restore_rect_[0]),
                     static_cast<int>(restore_rect_[3] - restore_rect_[1]),
                     SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    }
    window_moved_or_resized();
    // Reported last, when the window already has its final style and place.
    Window_Event_Utilities::fullscreen_changed(this, fullscreen);
}

void Render_Window_D3d9::paint_bars() {
#if defined(_WIN32)
    if (!window_handle_ || !scales_picture()) return;
    const Size client = client_size();
    const Rect p = picture_rect();
    const LONG cw = static_cast<LONG>(client.width), ch = static_cast<LONG>(client.height);
    const LONG l = static_cast<LONG>(p.left), t = static_cast<LONG>(p.top), r = static_cast<LONG>(p.right),
               b = static_cast<LONG>(p.bottom);
    // The top and bottom bars span the full width and the side bars only fill the height between
    // them, so none overlap. With a 1000 x 600 client area and a picture from 100 to 900 at full
    // height, the first two are empty and the others cover 0 to 100 and 900 to 1000.
    const RECT bars[4] = {{0, 0, cw, t}, {0, b, cw, ch}, {0, t, l, b}, {r, t, cw, b}};
    HDC dc = GetDC(window_handle_);
    if (!dc) return;
    const unsigned long c = settings_.bar_color;
    // bar_color holds red in its high byte and blue in its low one, the reverse of a Windows
    // COLORREF, so it is taken apart and rebuilt: 0x102030 gives red 0x10, green 0x20 and blue
    // 0x30.
    HBRUSH brush = CreateSolidBrush(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    for (const RECT& bar : bars) {
        if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, brush);
    }
    DeleteObject(brush);
    ReleaseDC(window_handle_, dc);
#endif
}

void Render_Window_D3d9::window_moved_or_resized() {
    // The renderer's next frame tests the device first.
    if (render_system_) render_system_->device_lost_ = true;
}

}  // namespace vemo
