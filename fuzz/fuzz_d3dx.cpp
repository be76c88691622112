// The platform's image decoders as the engine's textures use them:
// D3DXCreateTextureFromFileInMemoryEx with the engine's arguments, first as
// 32-bit ARGB, then in the file's own format.
#include <cstddef>
#include <cstdint>

#include "d3d9/D3D9.h"
#include "d3dx9/D3DX9.h"

using namespace vemo_platform;

namespace {
// Both pointers are set once in LLVMFuzzerInitialize and shared by every input, which spares each
// run the cost of creating a device.
IDirect3D9* d3d = nullptr;
IDirect3DDevice9* device = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // Zeroed first, so fields not set below mean their defaults, such as no automatic depth
    // buffer.
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input is decoded twice: A8R8G8B8 forces a conversion, while UNKNOWN takes the format
    // from the file.
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN}) {
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        // Default width and height come from the file, rounded up to powers of two; one mip level,
        // and colour key 0 turns keying off.
        if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, static_cast<UINT>(size), D3DX_DEFAULT,
                                                          D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED,
                                                          D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr,
                                                          &texture))) {
            // Only a successful call hands over a reference, so it is dropped here before the next
            // format.
            texture->Release();
        }
    }
    return 0;
}
