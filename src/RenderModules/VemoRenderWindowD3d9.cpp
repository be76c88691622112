#include "VemoRenderWindowD3d9.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VemoException.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoWindowEventUtilities.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {

const char* const window_class_name = "VEMORENDERWND";
constexpr DWORD fullscreen_style = WS_VISIBLE | WS_CLIPCHILDREN;
constexpr DWORD windowed_style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;

DWORD style_for(bool fullscreen) { return fullscreen ? fullscreen_style : windowed_style; }

const char* const source_file = "src/RenderModules/VemoRenderWindowD3d9";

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
        if (FAILED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &m))) continue;
        const std::pair<UINT, UINT> size(m.Width, m.Height);
        bool seen = false;
        for (const auto& s : sizes) seen = seen || s == size;
        if (!seen) sizes.push_back(size);
    }
    return sizes;
}

}  // namespace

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

    const int x = (GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(width)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(height)) / 2;
    HWND hwnd = CreateWindowEx(0, window_class_name, title.c_str(), style_for(fullscreen), x, y,
                               static_cast<int>(width), static_cast<int>(height), nullptr, nullptr, instance_, this);

    fullscreen_ = fullscreen;
    window_handle_ = hwnd;
    active_ = true;
    closed_ = false;
    width_ = width;
    height_ = height;

    create_d3d_resources();
    Window_Event_Utilities::add_render_window(this);
}

void Render_Window_D3d9::create_d3d_resources() {
    D3DPRESENT_PARAMETERS& pp = *presentation_parameters_;
    pp = D3DPRESENT_PARAMETERS{};
    if (!render_system_) return;  // a window without a renderer has no device to make
    IDirect3D9* d3d = render_system_->d3d_;
    D3DDISPLAYMODE mode{};
    if (!d3d || FAILED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)) || mode.Format == D3DFMT_UNKNOWN) {
        throw render_error("Render_Window_D3d9::create_d3d_resources Can't determine desktop video mode", __LINE__,
                           source_file);
    }
    if (fullscreen_) {
        // Full screen sets the display to the game's size: say which sizes it
        // has rather than fail without a reason.
        const std::vector<std::pair<UINT, UINT>> sizes = full_screen_sizes(d3d, mode.Format);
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
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp.MultiSampleQuality = 0;
    set_mode(pp, fullscreen_);
    pp.hDeviceWindow = window_handle_;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.Flags = 0;
    pp.FullScreen_RefreshRateInHz = 0;
    pp.PresentationInterval = 0;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_handle_,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device))) {
        throw render_error("Render_Window_D3d9::create_d3d_resources -- Can't create D3D device", __LINE__,
                           source_file);
    }
    render_system_->device_ = device;
}

void Render_Window_D3d9::destroy_d3d_resources() {}

void Render_Window_D3d9::destroy() {
    if (window_handle_) {
        Window_Event_Utilities::remove_render_window(this);
        DestroyWindow(window_handle_);
    }
    window_handle_ = nullptr;
    active_ = false;
    closed_ = true;
}

bool Render_Window_D3d9::visible() const { return window_handle_ != nullptr; }

void Render_Window_D3d9::set_fullscreen(bool fullscreen) {
    if (fullscreen == fullscreen_) return;
    fullscreen_ = fullscreen;
    set_mode(*presentation_parameters_, fullscreen);
    if (window_handle_) {
        SetWindowLong(window_handle_, GWL_STYLE, static_cast<LONG>(style_for(fullscreen)));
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

void Render_Window_D3d9::reposition(int top, int left) {
    if (window_handle_ && !fullscreen_) {
        SetWindowPos(window_handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Render_Window_D3d9::window_moved_or_resized() {
    // The renderer's next frame tests the device first.
    if (render_system_) render_system_->device_lost_ = true;
}

}  // namespace vemo
