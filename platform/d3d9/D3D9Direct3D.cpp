/*
 * Answers the calls a game makes before it has a device, and the D3D9_ hooks that look into a
 * device it has. Direct3DCreate9 hands out a Direct3D9, which describes one fixed adapter and
 * checks the presentation parameters before it builds a Device from them. The hooks cast the
 * interface straight to Device, so they must be given a device that CreateDevice made.
 * injected_fault() can make creating the interface, reading the display mode or creating a device
 * fail on purpose.
 */
#include "d3d9/D3D9Direct3D.h"

#include <vector>

#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Testing.h"
#include "stb_image_write.h"

namespace vemo_platform {

namespace d3d9 {

ULONG Direct3D9::Release() {
    // The count is copied because refs_ is gone once the object deletes itself.
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    // Comes before the argument checks, so an injected error is returned even for a bad call.
    if (HRESULT hr = injected_fault(D3D9Fault::GET_DISPLAY_MODE)) return hr;
    if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
    // The desktop of the window backends: 32-bit colour.
    *mode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

namespace {

// The modes of the window backends' 1024 x 768 desktop, as a display of that
// size lists them: full screen takes one of these sizes.
const D3DDISPLAYMODE display_modes[] = {{640, 480, 60, D3DFMT_X8R8G8B8},
                                        {800, 600, 60, D3DFMT_X8R8G8B8},
                                        {1024, 768, 60, D3DFMT_X8R8G8B8}};

// Compares the size alone and exactly: 800 x 600 is found, 1280 x 720 is not.
bool listed(UINT width, UINT height) {
    for (const D3DDISPLAYMODE& m : display_modes) {
        if (m.Width == width && m.Height == height) return true;
    }
    return false;
}

}  // namespace

// An unknown adapter or format has 0 modes, which also makes EnumAdapterModes() refuse every index
// for it.
UINT Direct3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    if (adapter != 0 || format != D3DFMT_X8R8G8B8) return 0;
    return static_cast<UINT>(sizeof display_modes / sizeof display_modes[0]);
}

// The count is the bound for index, so 0 to 2 are valid with D3DFMT_X8R8G8B8.
HRESULT Direct3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) {
    if (!mode || index >= GetAdapterModeCount(adapter, format)) return D3DERR_INVALIDCALL;
    *mode = display_modes[index];
    return D3D_OK;
}

// Every refusal returns before *out is written, so the caller's pointer keeps its old value. The
// device type is ignored.
HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                                IDirect3DDevice9** out) {
    if (HRESULT hr = injected_fault(D3D9Fault::CREATE_DEVICE)) return hr;
    if (adapter != 0 || !pp || !out) return D3DERR_INVALIDCALL;
    // At least one way of processing vertices must be named; which one makes no difference to the
    // checks here.
    const DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing == 0) return D3DERR_INVALIDCALL;
    if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 || pp->BackBufferWidth > 16384 ||
        pp->BackBufferHeight > 16384) {
        return D3DERR_INVALIDCALL;
    }
    // Full screen changes the display's mode: only a listed one will do.
    if (!pp->Windowed && !listed(pp->BackBufferWidth, pp->BackBufferHeight)) return D3DERR_INVALIDCALL;
    if (pp->SwapEffect != D3DSWAPEFFECT_DISCARD && pp->SwapEffect != D3DSWAPEFFECT_FLIP &&
        pp->SwapEffect != D3DSWAPEFFECT_COPY) {
        return D3DERR_INVALIDCALL;
    }
    // D3DFMT_UNKNOWN is accepted and handed to the device as it stands.
    if (pp->BackBufferFormat != D3DFMT_X8R8G8B8 && pp->BackBufferFormat != D3DFMT_A8R8G8B8 &&
        pp->BackBufferFormat != D3DFMT_UNKNOWN) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Device(this, focus, *pp);
    return D3D_OK;
}

}  // namespace d3d9

using d3d9::as_device;

// The version is tested first, so a wrong one returns null without asking for an injected fault.
// The caller owns the new object's single reference.
IDirect3D9* Direct3DCreate9(UINT version) {
    if (version != D3D_SDK_VERSION || d3d9::injected_fault(D3D9Fault::CREATE_INTERFACE)) return nullptr;
    return new d3d9::Direct3D9();
}

bool D3D9_GetBackBuffer(IDirect3DDevice9* device, D3D9Frame* frame) {
    if (!device || !frame) return false;
    *frame = as_device(device)->frame();
    return true;
}

// A null device gives false without reaching the cast; pixels and the size are left for
// write_back_buffer() to judge.
bool D3D9_WriteBackBuffer(IDirect3DDevice9* device, const std::uint32_t* pixels, UINT width, UINT height) {
    return device && as_device(device)->write_back_buffer(pixels, width, height);
}

std::uint64_t D3D9_GetPresentCount(IDirect3DDevice9* device) { return device ? as_device(device)->presents() : 0; }

// Copies the values as they are now; batches doesn't follow later draws.
bool D3D9_GetExecutorInfo(IDirect3DDevice9* device, D3D9ExecutorInfo* info) {
    if (!device || !info) return false;
    const draw::Executor& e = as_device(device)->executor();
    info->name = e.name();
    info->renderer = e.renderer();
    info->batches = e.batches();
    return true;
}

bool D3D9_SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path) {
    if (!device) return false;
    d3d9::Device* d = as_device(device);
    const D3D9Frame f = d->frame();
    // Without an alpha format the top byte of a pixel has no meaning, so the file gets 0xFF there.
    const bool opaque = d->opaque_back_buffer();
    // PNG wants bytes R, G, B, A.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(f.width) * f.height * 4);
    for (UINT y = 0; y < f.height; ++y) {
        for (UINT x = 0; x < f.width; ++x) {
            // Source rows are pitch pixels apart, while the output is packed at width pixels a
            // row.
            const std::uint32_t p = f.pixels[static_cast<std::size_t>(y) * f.pitch + x];
            std::uint8_t* o = &rgba[(static_cast<std::size_t>(y) * f.width + x) * 4];
            // For p = 0x80112233 the bytes are 11, 22, 33 and then 80, or FF when opaque.
            o[0] = static_cast<std::uint8_t>(p >> 16);
            o[1] = static_cast<std::uint8_t>(p >> 8);
            o[2] = static_cast<std::uint8_t>(p);
            o[3] = opaque ? 0xFF : static_cast<std::uint8_t>(p >> 24);
        }
    }
    // The last argument is the row length in bytes, 4 a pixel. A result of 0 means the file wasn't
    // written, and becomes false.
    return stbi_write_png(path.c_str(), static_cast<int>(f.width), static_cast<int>(f.height), 4, rgba.data(),
                          static_cast<int>(f.width * 4)) != 0;
}

}  // namespace vemo_platform
