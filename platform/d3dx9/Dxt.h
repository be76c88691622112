// Block-compressed texture decoding (DXT1, DXT2/3, DXT4/5) to 0xAARRGGBB texels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "d3d9/D3D9Sdk.h"

namespace vemo_platform {

// Bytes per 4 x 4 block: 8 for DXT1, 16 for the others; 0 for other formats.
UINT dxt_block_bytes(D3DFORMAT format);
// Decodes width x height texels from blocks laid out row of blocks after row.
void dxt_decode(D3DFORMAT format, const std::uint8_t* blocks, UINT width, UINT height, std::uint32_t* out);

}  // namespace vemo_platform
