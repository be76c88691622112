// The device as a game sees it: every IDirect3DDevice9 call checks its
// arguments and Direct3D's rules (scenes, loss and Reset, what Reset needs
// released), then hands the work to the device's parts: its states
// (Device_State), the vertex path (Vertex_Path) and the executor that draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "d3d9/D3D9.h"
#include "d3d9/D3D9DeviceState.h"
#include "d3d9/D3D9Executor.h"
#include "d3d9/D3D9Resources.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9VertexPath.h"

namespace vemo_platform::d3d9 {

class Device final : public IDirect3DDevice9 {
public:
    // pp is valid (the caller checked it).
    Device(IDirect3D9* parent, HWND focus, const D3DPRESENT_PARAMETERS& pp);

    // ---- IDirect3DDevice9 ----
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND override_window, const RGNDATA* dirty) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) override;
    HRESULT SetViewport(const D3DVIEWPORT9* vp) override;
    HRESULT GetViewport(D3DVIEWPORT9* vp) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                              HANDLE* shared) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** out, HANDLE* shared) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT min_index, UINT num_vertices, UINT start,
                                 UINT count) override;

    // ---- For the device's resources ----
    void resource_created() { ++resources_; }
    void default_resource_created() { ++default_resources_; }
    void resource_destroyed(Resource_Base* r);
    // Every queued draw is in the back buffer once this returns.
    void finish_drawing() { executor_->finish(); }
    void forget_texture(const draw::Texture* texture) { executor_->forget_texture(texture); }

    // ---- For the library's hooks (D3D9.h) ----
    const draw::Executor& executor() const { return *executor_; }
    D3D9Frame frame() const;
    bool opaque_back_buffer() const { return pp_.BackBufferFormat != D3DFMT_A8R8G8B8; }
    bool write_back_buffer(const std::uint32_t* pixels, UINT w, UINT h);
    std::uint64_t presents() const { return presents_; }

    // ---- For the tests' hooks (D3D9Testing.h) ----
    D3D9LossState loss() const { return loss_; }
    void set_loss(D3D9LossState loss) { loss_ = loss; }
    Call_Log& call_log() { return log_; }

private:
    ~Device() override;
    void maybe_delete();
    static bool valid_parameters(const D3DPRESENT_PARAMETERS& pp);
    // Back buffers, depth buffer and every state at Direct3D's defaults.
    void apply_parameters(const D3DPRESENT_PARAMETERS& pp);
    // The buffers draws and clears go to.
    draw::Target target();
    HRESULT draw(D3DPRIMITIVETYPE type, const Index_Buffer* ib, INT base, UINT start, UINT count);

    ULONG refs_ = 1;
    bool releasing_ = false;
    int resources_ = 0;
    int default_resources_ = 0;
    IDirect3D9* parent_;
    HWND focus_;
    D3DPRESENT_PARAMETERS pp_{};
    std::vector<std::uint32_t> back_;
    std::vector<std::uint16_t> depth_;
    std::uint16_t depth_floor_ = 0xFFFF;
    // After the buffers: it is destroyed, and its draws finished, first.
    std::unique_ptr<draw::Executor> executor_;
    Device_State state_;
    Vertex_Path path_;
    bool in_scene_ = false;
    std::uint64_t presents_ = 0;
    D3D9LossState loss_ = D3D9LossState::NONE;
    Call_Log log_;
};

inline Device* as_device(IDirect3DDevice9* d) { return static_cast<Device*>(d); }

}  // namespace vemo_platform::d3d9
