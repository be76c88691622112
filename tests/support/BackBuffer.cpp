#include "support/BackBuffer.h"

#include "Platform.h"
#include "stb_image_write.h"

namespace vemo_test {

#if defined(_WIN32)

bool read_back_buffer(vemo_platform::IDirect3DDevice9* device, Back_Buffer* out) {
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
            out->width = desc.Width;
            out->height = desc.Height;
            out->pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
            for (unsigned y = 0; y < desc.Height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(locked.pBits) +
                                                                         static_cast<std::size_t>(y) * locked.Pitch);
                for (unsigned x = 0; x < desc.Width; ++x) out->pixels[static_cast<std::size_t>(y) * desc.Width + x] = row[x];
            }
            copy->UnlockRect();
            ok = desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8;
        }
    }
    if (copy) copy->Release();
    target->Release();
    return ok;
}

#else

bool read_back_buffer(vemo_platform::IDirect3DDevice9* device, Back_Buffer* out) {
    vemo_platform::D3D9Frame frame;
    if (!vemo_platform::D3D9_GetBackBuffer(device, &frame)) return false;
    out->width = frame.width;
    out->height = frame.height;
    out->pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    for (unsigned y = 0; y < frame.height; ++y)
        for (unsigned x = 0; x < frame.width; ++x)
            out->pixels[static_cast<std::size_t>(y) * frame.width + x] =
                frame.pixels[static_cast<std::size_t>(y) * frame.pitch + x];
    return true;
}

#endif

bool save_png(const Back_Buffer& buffer, const std::string& path) {
    std::vector<unsigned char> rgba(buffer.pixels.size() * 4);
    for (std::size_t i = 0; i < buffer.pixels.size(); ++i) {
        const std::uint32_t p = buffer.pixels[i];
        rgba[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(p);
        rgba[i * 4 + 3] = 255;
    }
    return stbi_write_png(path.c_str(), static_cast<int>(buffer.width), static_cast<int>(buffer.height), 4,
                          rgba.data(), static_cast<int>(buffer.width) * 4) != 0;
}

}  // namespace vemo_test
