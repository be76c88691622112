// The Direct3D 9 subset the engine uses: the interface, the device, buffers and
// textures. The device keeps Direct3D 9's rules and hands its draws to an
// executor (D3D9Executor.h): the software rasterizer or OpenGL.
#pragma once

#include <cstdint>
#include <string>

#include "d3d9/D3D9Types.h"

// Exported from the engine library: games draw the Direct3D way, and
// harnesses and tools read the back buffer.
#pragma GCC visibility push(default)

namespace vemo_platform {

using D3DCOLOR = DWORD;
using HANDLE = void*;

struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

class IDirect3DDevice9;

// Reference counting as COM objects count: a new object starts at 1.
class IUnknownLike {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknownLike() = default;
};

class IDirect3DVertexBuffer9 : public IUnknownLike {
public:
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
};

class IDirect3DIndexBuffer9 : public IUnknownLike {
public:
    virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
    virtual HRESULT Unlock() = 0;
};

// What a stage binds; textures are the only kind here.
class IDirect3DBaseTexture9 : public IUnknownLike {};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    // Uncompressed formats only.
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;
};

class IDirect3DDevice9 : public IUnknownLike {
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
    virtual HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
    // The device holds a reference to what is bound until it is unbound.
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
    virtual HRESULT SetFVF(DWORD FVF) = 0;
    virtual HRESULT GetFVF(DWORD* pFVF) = 0;
    virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                    UINT Stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;

    virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
    // One level is made whatever Levels asks; formats A8R8G8B8, X8R8G8B8, DXT1/3/5.
    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                         UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                         UINT primCount) = 0;
};

class IDirect3D9 : public IUnknownLike {
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
    // The full-screen modes of a format, smallest first.
    virtual UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) = 0;
    virtual HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

// Null when SDKVersion is not D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);

// ---- Beyond Direct3D: what the window backend, harnesses and tools read ----
// (The engine's own tests reach further, through D3D9Testing.h.)

// The back buffer as the device holds it: 32-bit pixels 0xAARRGGBB, pitch in pixels.
struct D3D9Frame {
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    const std::uint32_t* pixels = nullptr;
};

// The frame the device last drew into (after Present it still holds the presented
// picture until the next Clear or draw). False for a null device.
bool D3D9_GetBackBuffer(IDirect3DDevice9* device, D3D9Frame* frame);
// Writes the back buffer as a PNG; an X8R8G8B8 back buffer is saved opaque.
bool D3D9_SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path);
// Copies an image (0xAARRGGBB pixels, width x height) into the back buffer.
bool D3D9_WriteBackBuffer(IDirect3DDevice9* device, const std::uint32_t* pixels, UINT width, UINT height);
// Number of successful Present calls.
std::uint64_t D3D9_GetPresentCount(IDirect3DDevice9* device);

// What carries out the device's draws: "software" or "opengl", the renderer as
// its driver names it, and the draw calls handed to the GPU so far.
struct D3D9ExecutorInfo {
    std::string name;
    std::string renderer;
    std::uint64_t batches = 0;
};
bool D3D9_GetExecutorInfo(IDirect3DDevice9* device, D3D9ExecutorInfo* info);

}  // namespace vemo_platform

#pragma GCC visibility pop
