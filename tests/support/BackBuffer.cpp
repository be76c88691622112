/*
 * Reads a device's back buffer through the platform layer's readback and turns such a picture into
 * a PNG file.
 */
#include "support/BackBuffer.h"

#include "Platform.h"
#include "d3d9/D3D9Readback.h"
#include "stb_image_write.h"

namespace vemo_test {

bool read_back_buffer(vemo_platform::IDirect3DDevice9* device, Back_Buffer* out) {
    return vemo_platform::D3D9_ReadBackBuffer(device, &out->pixels, &out->width, &out->height);
}

bool save_png(const Back_Buffer& buffer, const std::string& path) {
    std::vector<unsigned char> rgba(buffer.pixels.size() * 4);
    // Pixels are 0xAARRGGBB words while the PNG writer takes R, G, B, A bytes: 0x80102030 becomes
    // 10 20 30 FF, whatever alpha the device left there.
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
