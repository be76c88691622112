// The device's back buffer read back into memory, on every platform: through
// Direct3D 9's own readback (GetRenderTargetData into a system-memory
// surface) on Windows, from the software device elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformExport.h"
#include "d3d9/D3D9Sdk.h"

#pragma GCC visibility push(default)

namespace vemo_platform {

// 0xAARRGGBB pixels, top row first, width x height of them. False without a
// device or when the buffer cannot be read (or is not a 32-bit format).
VEMO_PLATFORM_API bool D3D9_ReadBackBuffer(IDirect3DDevice9* device, std::vector<std::uint32_t>* pixels,
                                           UINT* width, UINT* height);

#if defined(_WIN32)
// As the software device offers it on Linux: the back buffer as an opaque PNG.
VEMO_PLATFORM_API bool D3D9_SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path);
#endif

}  // namespace vemo_platform

#pragma GCC visibility pop
