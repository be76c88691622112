// The harness on Windows: input goes through the real Win32 (the pointer is
// moved, key states change as a keyboard would change them, button and key
// messages are posted to the window) and the picture is read back with
// Direct3D 9's GetRenderTargetData.
#include "Harness.h"

#include <Vemo.h>

#include <windows.h>
#include <d3d9.h>

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "stb_image_write.h"

namespace demo {
namespace harness {

namespace {

HWND window_of(std::uintptr_t handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

LPARAM client_point(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

bool is_arrow(int vkey) { return vkey >= VK_LEFT && vkey <= VK_DOWN; }

}  // namespace

void park_pointer() { SetCursorPos(0, 0); }

void pointer_moved(std::uintptr_t window, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(window_of(window), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(window_of(window), WM_MOUSEMOVE, 0, client_point(x, y));
}

void left_button(std::uintptr_t window, bool down, int x, int y) {
    PostMessageA(window_of(window), down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, client_point(x, y));
}

void key(std::uintptr_t window, int vkey, bool down) {
    // The game polls the arrows' state (GetAsyncKeyState): a keyboard event
    // changes it. Other keys arrive as messages.
    if (is_arrow(vkey)) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = static_cast<WORD>(vkey);
        in.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (down ? 0 : KEYEVENTF_KEYUP);
        SendInput(1, &in, sizeof in);
        return;
    }
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(vkey), MAPVK_VK_TO_VSC);
    const LPARAM lparam = static_cast<LPARAM>(1u | (scan << 16) | (down ? 0u : 0xC0000000u));
    PostMessageA(window_of(window), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vkey), lparam);
}

bool save_screenshot(const std::string& path) {
    auto* device = static_cast<IDirect3DDevice9*>(vemo::Root::singleton()->render_system()->device());
    if (!device) return false;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &target))) return false;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    bool ok = false;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            std::vector<unsigned char> rgba(static_cast<std::size_t>(desc.Width) * desc.Height * 4);
            for (UINT y = 0; y < desc.Height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(locked.pBits) +
                                                                         static_cast<std::size_t>(y) * locked.Pitch);
                for (UINT x = 0; x < desc.Width; ++x) {
                    unsigned char* o = &rgba[(static_cast<std::size_t>(y) * desc.Width + x) * 4];
                    o[0] = static_cast<unsigned char>(row[x] >> 16);
                    o[1] = static_cast<unsigned char>(row[x] >> 8);
                    o[2] = static_cast<unsigned char>(row[x]);
                    o[3] = 255;
                }
            }
            copy->UnlockRect();
            ok = stbi_write_png(path.c_str(), static_cast<int>(desc.Width), static_cast<int>(desc.Height), 4,
                                rgba.data(), static_cast<int>(desc.Width) * 4) != 0;
        }
    }
    if (copy) copy->Release();
    target->Release();
    return ok;
}

}  // namespace harness
}  // namespace demo
