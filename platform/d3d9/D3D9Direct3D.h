// The Direct3D object: Direct3DCreate9's answer, which reports the adapter
// and creates devices.
#pragma once

#include "d3d9/D3D9.h"

namespace vemo_platform::d3d9 {

// Counted by reference: it starts at 1 for whoever called Direct3DCreate9, and Release() deletes
// it at 0.
class Direct3D9 final : public IDirect3D9 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    // One adapter, so the methods below accept only number 0.
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** out) override;

private:
    // Private, so that outside code can't delete the object and must go through Release().
    ~Direct3D9() override = default;

    ULONG refs_ = 1;
};

}  // namespace vemo_platform::d3d9
