/*
 * Copies the first back buffer into a tightly packed vector, dropping any padding the source rows
 * carry. The Windows branch goes through a temporary system-memory surface and can also encode the
 * result as a PNG; the other branch copies straight from the software device's frame. Both
 * readbacks touch their outputs only on success.
 */
#include "d3d9/D3D9Readback.h"

#include <algorithm>

#if defined(_WIN32)
#include "stb_image_write.h"
#endif

namespace vemo_platform {

#if defined(_WIN32)

bool D3D9_ReadBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>* pixels, UINT* width, UINT* height) {
    if (!device) return false;
    IDirect3DSurface9* target = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &target))) return false;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    bool ok = false;
    // The steps short-circuit, so copy stays null when the format is refused or creation fails.
    // GetRenderTargetData needs a system-memory surface of the target's own size and format.
    if ((desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels->resize(static_cast<std::size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y) {
                // Pitch counts bytes and may exceed width * 4, hence the byte pointer and the copy
                // row by row.
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(locked.pBits) +
                                                                         static_cast<std::size_t>(y) * locked.Pitch);
                std::copy(row, row + desc.Width, pixels->begin() + static_cast<std::ptrdiff_t>(y) * desc.Width);
            }
            copy->UnlockRect();
            *width = desc.Width;
            *height = desc.Height;
            ok = true;
        }
    }
    if (copy) copy->Release();
    target->Release();
    return ok;
}

bool D3D9_SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path) {
    std::vector<std::uint32_t> pixels;
    UINT w = 0, h = 0;
    if (!D3D9_ReadBackBuffer(device, &pixels, &w, &h)) return false;
    std::vector<unsigned char> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // PNG wants bytes in R, G, B, A order: 0x80112233 becomes 11 22 33 FF, the stored alpha
        // being dropped.
        rgba[i * 4 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(pixels[i]);
        rgba[i * 4 + 3] = 255;
    }
    return stbi_write_png(path.c_str(), static_cast<int>(w), static_cast<int>(h), 4, rgba.data(),
                          static_cast<int>(w) * 4) != 0;
}

#else

bool D3D9_ReadBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>* pixels, UINT* width, UINT* height) {
    D3D9Frame frame;
    if (!D3D9_GetBackBuffer(device, &frame)) return false;
    pixels->resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (UINT y = 0; y < frame.height; ++y) {
        // Here pitch counts pixels: with pitch 8 and width 6, row 2 is read from index 16 and
        // written at 12.
        const std::uint32_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.pitch;
        std::copy(row, row + frame.width, pixels->begin() + static_cast<std::ptrdiff_t>(y) * frame.width);
    }
    *width = frame.width;
    *height = frame.height;
    return true;
}

#endif

}  // namespace vemo_platform
