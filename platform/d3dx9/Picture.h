// What the picture readers share: the header each reads before anything is
// decoded, where the decoded rows go, and why a picture did not load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "d3dx9/D3DX9.h"

namespace vemo_platform {

// A picture as its header describes it.
struct Picture_Header {
    UINT width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;  // the nearest Direct3D format of the file's pixels
    D3DXIMAGE_FILEFORMAT file_format = D3DXIFF_BMP;
    // The reader's own memory while it decodes, beyond the file and the
    // texture it decodes into: row buffers, or a progressive JPEG's
    // coefficients. Computed from the header the way the decoder allocates.
    std::uint64_t working_bytes = 0;
};

// Where decoded pixels go: row y starts at base + y * pitch and takes the
// header's width of 0xAARRGGBB texels (little-endian B, G, R, A bytes).
struct Picture_Rows {
    std::uint8_t* base = nullptr;
    std::size_t pitch = 0;
    std::uint32_t* row(UINT y) const { return reinterpret_cast<std::uint32_t*>(base + y * pitch); }
};

// Why a picture did not load: the result D3DX returns and a sentence for the
// person who ships the file.
struct Picture_Failure {
    HRESULT result = D3D_OK;
    std::string message;
    bool failed() const { return result != D3D_OK; }
};

inline Picture_Failure invalid_picture(const std::string& message) { return {D3DXERR_INVALIDDATA, message}; }

// The readers, one per format. *_header reads the header only; *_decode
// writes every pixel of the picture into rows, or fails without a pixel
// missing being taken for black.
Picture_Failure png_header(const std::uint8_t* data, std::size_t size, Picture_Header& header);
Picture_Failure png_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                           const Picture_Rows& rows);
Picture_Failure jpeg_header(const std::uint8_t* data, std::size_t size, Picture_Header& header);
Picture_Failure jpeg_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                            const Picture_Rows& rows);
Picture_Failure bmp_header(const std::uint8_t* data, std::size_t size, Picture_Header& header);
Picture_Failure bmp_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                           const Picture_Rows& rows);
Picture_Failure tga_header(const std::uint8_t* data, std::size_t size, Picture_Header& header);
Picture_Failure tga_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                           const Picture_Rows& rows);

}  // namespace vemo_platform
