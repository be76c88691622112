// The device's back buffer as tests read it: 0xAARRGGBB pixels, top row first.
// On Windows through Direct3D 9's own readback (GetRenderTargetData); on Linux
// from the platform layer's device directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VemoPlatformTypes.h"

namespace vemo_test {

struct Back_Buffer {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> pixels;  // width * height
    std::uint32_t at(unsigned x, unsigned y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// False when there is no device or the buffer cannot be read.
bool read_back_buffer(vemo_platform::IDirect3DDevice9* device, Back_Buffer* out);
// Writes the pixels as an opaque PNG.
bool save_png(const Back_Buffer& buffer, const std::string& path);

}  // namespace vemo_test
