// The D3DX 9 subset the engine uses: look-at and perspective matrices and
// textures decoded from image files in memory (PNG, JPEG, BMP, TGA, DDS).
#pragma once

#include <string>

#include "d3d9/D3D9Sdk.h"  // on Windows the real device makes the textures

namespace vemo_platform {

constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);
constexpr UINT D3DX_DEFAULT_NONPOW2 = static_cast<UINT>(-2);
constexpr UINT D3DX_FROM_FILE = static_cast<UINT>(-3);

constexpr DWORD D3DX_FILTER_NONE = 0x00000001;
constexpr DWORD D3DX_FILTER_POINT = 0x00000002;
constexpr DWORD D3DX_FILTER_LINEAR = 0x00000003;
constexpr DWORD D3DX_FILTER_TRIANGLE = 0x00000004;
constexpr DWORD D3DX_FILTER_BOX = 0x00000005;

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

#if defined(_WIN32)
using ::PALETTEENTRY;
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);
#else
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
#endif

using D3DXMATRIX = D3DMATRIX;
using D3DXVECTOR3 = D3DVECTOR;

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, float fovy, float Aspect, float zn, float zf);
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut);

// PNG (libpng), JPEG (libjpeg-turbo), BMP, TGA and DDS (our own readers).
// Width and Height D3DX_DEFAULT round the image's size up to powers of two;
// with D3DX_FILTER_NONE the image sits at the top-left and the rest is
// transparent black. Format D3DFMT_UNKNOWN keeps the file's format (DDS: DXT1/3/5,
// A8R8G8B8, X8R8G8B8; other files decode to A8R8G8B8 or X8R8G8B8). One level is made.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                            D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            IDirect3DTexture9** ppTexture);

// Not D3DX's: why the last D3DXCreateTextureFromFileInMemoryEx of this thread
// failed, as a sentence ("truncated PNG: ...", "9000 x 9000 is larger than
// the device's 8192"); empty after a success.
const std::string& d3dx_texture_error();

}  // namespace vemo_platform
