#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "d3d9/D3D9.h"
#include "d3dx9/Dxt.h"
#include "d3d9/D3D9Executor.h"
#include "stb_image_write.h"
#include "win32/WinPresent.h"

namespace vemo_platform {

namespace {

HRESULT g_faults[static_cast<int>(D3D9Fault::COUNT)] = {};

HRESULT fault(D3D9Fault call) { return g_faults[static_cast<int>(call)]; }

class Device;

// Resources count themselves on their device so that the device's storage
// outlives them, and unbind themselves when they go.
class Resource_Base {
public:
    explicit Resource_Base(Device* device, D3DPOOL pool);
    virtual ~Resource_Base();
    D3DPOOL pool() const { return pool_; }

protected:
    // Waits for the device's queued draws, which may read this resource.
    void finish_drawing();

    Device* device_;
    D3DPOOL pool_;
};

class Vertex_Buffer final : public IDirect3DVertexBuffer9, public Resource_Base {
public:
    Vertex_Buffer(Device* device, UINT length, D3DPOOL pool) : Resource_Base(device, pool), data_(length) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    const std::vector<std::uint8_t>& data() const { return data_; }

private:
    ULONG refs_ = 1;
    std::vector<std::uint8_t> data_;
};

class Index_Buffer final : public IDirect3DIndexBuffer9, public Resource_Base {
public:
    Index_Buffer(Device* device, UINT length, D3DFORMAT format, D3DPOOL pool)
        : Resource_Base(device, pool), data_(length), format_(format) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    const std::vector<std::uint8_t>& data() const { return data_; }
    D3DFORMAT format() const { return format_; }

private:
    ULONG refs_ = 1;
    std::vector<std::uint8_t> data_;
    D3DFORMAT format_;
};

class Texture final : public IDirect3DTexture9, public Resource_Base {
public:
    Texture(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
        : Resource_Base(device, pool), width_(width), height_(height), format_(format), usage_(usage) {
        texels_.assign(static_cast<std::size_t>(width) * height, format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u);
        const UINT block = dxt_block_bytes(format);
        if (block) blocks_.assign(static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4) * block, 0);
        view_.texels = texels_.data();
        view_.width = static_cast<int>(width);
        view_.height = static_cast<int>(height);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
        if (level != 0 || !desc) return D3DERR_INVALIDCALL;
        *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, width_, height_};
        return D3D_OK;
    }
    ~Texture() override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
        if (level != 0 || !locked || locked_) return D3DERR_INVALIDCALL;
        finish_drawing();
        const UINT block = dxt_block_bytes(format_);
        if (block) {
            if (rect) return D3DERR_INVALIDCALL;
            locked->Pitch = static_cast<INT>(((width_ + 3) / 4) * block);
            locked->pBits = blocks_.data();
        } else {
            std::size_t offset = 0;
            if (rect) {
                if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(width_) ||
                    rect->bottom > static_cast<LONG>(height_) || rect->left >= rect->right ||
                    rect->top >= rect->bottom) {
                    return D3DERR_INVALIDCALL;
                }
                offset = static_cast<std::size_t>(rect->top) * width_ + rect->left;
            }
            locked->Pitch = static_cast<INT>(width_ * 4);
            locked->pBits = texels_.data() + offset;
        }
        locked_ = true;
        return D3D_OK;
    }
    HRESULT UnlockRect(UINT level) override {
        if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
        finish_drawing();  // the texels change below
        locked_ = false;
        if (!blocks_.empty()) {
            dxt_decode(format_, blocks_.data(), width_, height_, texels_.data());
        } else if (format_ == D3DFMT_X8R8G8B8) {
            // The unused byte reads as opaque.
            for (std::uint32_t& t : texels_) t |= 0xFF000000u;
        }
        ++view_.revision;
        return D3D_OK;
    }
    const draw::Texture* view() const { return &view_; }

private:
    ULONG refs_ = 1;
    UINT width_, height_;
    D3DFORMAT format_;
    DWORD usage_;
    bool locked_ = false;
    std::vector<std::uint32_t> texels_;
    std::vector<std::uint8_t> blocks_;
    draw::Texture view_;
};

class Direct3D9 final : public IDirect3D9 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (HRESULT hr = fault(D3D9Fault::GET_DISPLAY_MODE)) return hr;
        if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
        // The desktop of the window backends: 32-bit colour.
        *mode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** out) override;

private:
    ~Direct3D9() override = default;
    ULONG refs_ = 1;
};

// The clip-space vertex the clipper interpolates.
struct Clip_Vertex {
    double x, y, z, w;
    double c[4];  // B, G, R, A; set only once clipping has blended the colour
    double u, v;
    // The colour as read, while no clipping has blended it.
    std::uint32_t color;
    bool color_exact;
    double channel(int k) const { return color_exact ? static_cast<double>((color >> (8 * k)) & 0xFF) : c[k]; }
};

// A vertex of a draw call, read once and shared by the triangles that use it.
struct Vertex_Slot {
    std::int64_t index = -1;
    std::uint64_t call = 0;  // the draw call that read it: slots of earlier calls are stale
    Clip_Vertex clip;
    unsigned code;  // the clipper's outside bits
    bool projected;
    draw::Vertex screen;
};

constexpr double GUARD_BAND = 64.0;

class Device final : public IDirect3DDevice9 {
public:
    Device(Direct3D9* parent, HWND focus, const D3DPRESENT_PARAMETERS& pp)
        : parent_(parent), focus_(focus), executor_(create_d3d9_executor(pp.hDeviceWindow ? pp.hDeviceWindow : focus)) {
        parent_->AddRef();
        apply_parameters(pp);
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG r = --refs_;
        if (r == 0) {
            releasing_ = true;  // unbinding may free the last resources
            unbind_all();
            releasing_ = false;
            maybe_delete();
        }
        return r;
    }

    void resource_created() { ++resources_; }
    void resource_destroyed(Resource_Base* r) {
        --resources_;
        if (r->pool() == D3DPOOL_DEFAULT) --default_resources_;
        maybe_delete();
    }
    void default_resource_created() { ++default_resources_; }
    std::vector<std::string>* log() { return log_; }

    // ---- Hooks ----
    // Every queued draw is in the back buffer once this returns.
    void finish_drawing() { executor_->finish(); }
    void forget_texture(const draw::Texture* texture) { executor_->forget_texture(texture); }
    const D3D9_Executor& executor() const { return *executor_; }

    D3D9Frame frame() const {
        executor_->read_back();
        D3D9Frame f;
        f.width = pp_.BackBufferWidth;
        f.height = pp_.BackBufferHeight;
        f.pitch = pp_.BackBufferWidth;
        f.pixels = back_.data();
        return f;
    }
    bool opaque_back_buffer() const { return pp_.BackBufferFormat != D3DFMT_A8R8G8B8; }
    bool write_back_buffer(const std::uint32_t* pixels, UINT w, UINT h) {
        if (w != pp_.BackBufferWidth || h != pp_.BackBufferHeight || !pixels) return false;
        executor_->finish();
        std::memcpy(back_.data(), pixels, back_.size() * 4);
        executor_->write_back();
        return true;
    }
    std::uint64_t presents() const { return presents_; }
    D3D9LossState loss = D3D9LossState::NONE;
    std::vector<std::string>* log_ = nullptr;

    // ---- IDirect3DDevice9 ----
    HRESULT TestCooperativeLevel() override {
        trace("TestCooperativeLevel");
        if (HRESULT hr = fault(D3D9Fault::TEST_COOPERATIVE_LEVEL)) return hr;
        if (loss == D3D9LossState::LOST) return D3DERR_DEVICELOST;
        if (loss == D3D9LossState::NOT_RESET) return D3DERR_DEVICENOTRESET;
        return D3D_OK;
    }

    HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override {
        trace("Reset");
        if (HRESULT hr = fault(D3D9Fault::RESET)) return hr;
        if (!pp) return D3DERR_INVALIDCALL;
        if (loss == D3D9LossState::LOST) return D3DERR_DEVICELOST;
        // Resources of the default pool must all be released before a reset.
        if (default_resources_ > 0) return D3DERR_INVALIDCALL;
        if (!valid_parameters(*pp)) return D3DERR_INVALIDCALL;
        unbind_all();
        apply_parameters(*pp);
        loss = D3D9LossState::NONE;
        return D3D_OK;
    }

    HRESULT Present(const RECT*, const RECT*, HWND override_window, const RGNDATA*) override {
        trace("Present");
        if (HRESULT hr = fault(D3D9Fault::PRESENT)) return hr;
        if (loss != D3D9LossState::NONE) return D3DERR_DEVICELOST;
        if (in_scene_) return D3DERR_INVALIDCALL;
        executor_->finish();
        ++presents_;
        const HWND window = override_window ? override_window : pp_.hDeviceWindow;
        if (window && !executor_->present(window)) {
            executor_->read_back();
            backend::present_frame(window, back_.data(), pp_.BackBufferWidth, pp_.BackBufferHeight, pp_.BackBufferWidth * 4);
        }
        return D3D_OK;
    }

    HRESULT BeginScene() override {
        trace("BeginScene");
        if (in_scene_) return D3DERR_INVALIDCALL;
        in_scene_ = true;
        return D3D_OK;
    }
    HRESULT EndScene() override {
        trace("EndScene");
        if (!in_scene_) return D3DERR_INVALIDCALL;
        in_scene_ = false;
        return D3D_OK;
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override {
        if (log_) trace("Clear " + std::to_string(count) + " " + std::to_string(flags) + " " + hex(color) + " " +
                        number(z) + " " + std::to_string(stencil));
        if (count > 0 && !rects) return D3DERR_INVALIDCALL;
        if ((flags & D3DCLEAR_ZBUFFER) && depth_.empty()) return D3DERR_INVALIDCALL;
        executor_->set_target(target());
        const std::uint16_t dz = static_cast<std::uint16_t>(std::lround(std::clamp(z, 0.0f, 1.0f) * 65535.0f));
        const int vx0 = static_cast<int>(viewport_.X), vy0 = static_cast<int>(viewport_.Y);
        const int vx1 = vx0 + static_cast<int>(viewport_.Width), vy1 = vy0 + static_cast<int>(viewport_.Height);
        auto fill = [&](int x0, int y0, int x1, int y1) {
            x0 = std::max(x0, vx0);
            y0 = std::max(y0, vy0);
            x1 = std::min(x1, vx1);
            y1 = std::min(y1, vy1);
            executor_->fill(draw::Fill{x0, y0, x1, y1, (flags & D3DCLEAR_TARGET) != 0,
                                            (flags & D3DCLEAR_ZBUFFER) != 0, color, dz});
        };
        if (count == 0) {
            fill(vx0, vy0, vx1, vy1);
            // A clear of the whole buffer sets its floor; a partial one can only lower it.
            if (flags & D3DCLEAR_ZBUFFER) {
                const bool whole = vx0 == 0 && vy0 == 0 && vx1 == static_cast<int>(pp_.BackBufferWidth) &&
                                   vy1 == static_cast<int>(pp_.BackBufferHeight);
                depth_floor_ = whole ? dz : std::min(depth_floor_, dz);
            }
        } else {
            for (DWORD i = 0; i < count; ++i) fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
            if (flags & D3DCLEAR_ZBUFFER) depth_floor_ = std::min(depth_floor_, dz);
        }
        return D3D_OK;
    }

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override {
        if (log_) trace("SetTransform " + std::to_string(state));
        D3DMATRIX* target = transform(state);
        if (!target || !m) return D3DERR_INVALIDCALL;
        *target = *m;
        mvp_dirty_ = true;
        return D3D_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) override {
        D3DMATRIX* source = transform(state);
        if (!source || !m) return D3DERR_INVALIDCALL;
        *m = *source;
        return D3D_OK;
    }
    HRESULT SetViewport(const D3DVIEWPORT9* vp) override {
        trace("SetViewport");
        if (!vp || vp->X + vp->Width > pp_.BackBufferWidth || vp->Y + vp->Height > pp_.BackBufferHeight) {
            return D3DERR_INVALIDCALL;
        }
        viewport_ = *vp;
        state_dirty_ = true;
        return D3D_OK;
    }
    HRESULT GetViewport(D3DVIEWPORT9* vp) override {
        if (!vp) return D3DERR_INVALIDCALL;
        *vp = viewport_;
        return D3D_OK;
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        if (log_) trace("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
        if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
        render_states_[state] = value;
        state_dirty_ = true;
        return D3D_OK;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
        if (state >= D3DRS_COUNT || !value) return D3DERR_INVALIDCALL;
        *value = render_states_[state];
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        if (log_) trace("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " +
                        std::to_string(value));
        if (stage >= 8 || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
        stage_states_[stage][type] = value;
        state_dirty_ = true;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
        if (stage >= 8 || type >= D3DTSS_COUNT || !value) return D3DERR_INVALIDCALL;
        *value = stage_states_[stage][type];
        return D3D_OK;
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override {
        if (log_) trace("SetSamplerState " + std::to_string(sampler) + " " + std::to_string(type) + " " +
                        std::to_string(value));
        if (sampler >= 16 || type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
        sampler_states_[sampler][type] = value;
        state_dirty_ = true;
        return D3D_OK;
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override {
        if (sampler >= 16 || type >= D3DSAMP_COUNT || !value) return D3DERR_INVALIDCALL;
        *value = sampler_states_[sampler][type];
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override {
        if (log_) trace("SetTexture " + std::to_string(stage) + " " + pointer(texture));
        if (stage >= 8) return D3DERR_INVALIDCALL;
        Texture* t = static_cast<Texture*>(texture);
        if (t) t->AddRef();
        if (textures_[stage]) textures_[stage]->Release();
        textures_[stage] = t;
        state_dirty_ = true;
        return D3D_OK;
    }
    HRESULT GetTexture(DWORD stage, IDirect3DTexture9** texture) override {
        if (stage >= 8 || !texture) return D3DERR_INVALIDCALL;
        *texture = textures_[stage];
        if (*texture) (*texture)->AddRef();
        return D3D_OK;
    }
    HRESULT SetFVF(DWORD fvf) override {
        if (log_) trace("SetFVF " + std::to_string(fvf));
        fvf_ = fvf;
        return D3D_OK;
    }
    HRESULT GetFVF(DWORD* fvf) override {
        if (!fvf) return D3DERR_INVALIDCALL;
        *fvf = fvf_;
        return D3D_OK;
    }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override {
        if (log_) trace("SetStreamSource " + std::to_string(stream) + " " + pointer(buffer) + " " +
                        std::to_string(offset) + " " + std::to_string(stride));
        if (stream != 0) return D3DERR_INVALIDCALL;
        Vertex_Buffer* b = static_cast<Vertex_Buffer*>(buffer);
        if (b) b->AddRef();
        if (stream_) stream_->Release();
        stream_ = b;
        stream_offset_ = offset;
        stream_stride_ = stride;
        return D3D_OK;
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override {
        if (log_) trace("SetIndices " + pointer(buffer));
        Index_Buffer* b = static_cast<Index_Buffer*>(buffer);
        if (b) b->AddRef();
        if (indices_) indices_->Release();
        indices_ = b;
        return D3D_OK;
    }

    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                               HANDLE*) override {
        if (log_) trace("CreateVertexBuffer " + std::to_string(length) + " " + std::to_string(usage) + " " +
                        std::to_string(fvf) + " " + std::to_string(pool));
        if (HRESULT hr = fault(D3D9Fault::CREATE_VERTEX_BUFFER)) return hr;
        if (!out || length == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
        *out = new Vertex_Buffer(this, length, pool);
        return D3D_OK;
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                              HANDLE*) override {
        if (log_) trace("CreateIndexBuffer " + std::to_string(length) + " " + std::to_string(usage) + " " +
                        std::to_string(format) + " " + std::to_string(pool));
        if (HRESULT hr = fault(D3D9Fault::CREATE_INDEX_BUFFER)) return hr;
        if (!out || length == 0 || pool > D3DPOOL_SCRATCH || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
            return D3DERR_INVALIDCALL;
        }
        *out = new Index_Buffer(this, length, format, pool);
        return D3D_OK;
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** out, HANDLE*) override {
        if (!out || width == 0 || height == 0 || width > 8192 || height > 8192 || pool > D3DPOOL_SCRATCH) {
            return D3DERR_INVALIDCALL;
        }
        if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && dxt_block_bytes(format) == 0) {
            return D3DERR_INVALIDCALL;
        }
        *out = new Texture(this, width, height, format, usage, pool);
        return D3D_OK;
    }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
        if (log_) trace("DrawPrimitive " + std::to_string(type) + " " + std::to_string(start) + " " +
                        std::to_string(count));
        return draw(type, nullptr, 0, start, count);
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT min_index, UINT num_vertices, UINT start,
                                 UINT count) override {
        if (log_) trace("DrawIndexedPrimitive " + std::to_string(type) + " " + std::to_string(base) + " " +
                        std::to_string(min_index) + " " + std::to_string(num_vertices) + " " +
                        std::to_string(start) + " " + std::to_string(count));
        if (!indices_) return D3DERR_INVALIDCALL;
        return draw(type, indices_, base, start, count);
    }

    void trace(const std::string& line) {
        if (log_) log_->push_back(line);
    }
    // Literal lines build no string unless a log is kept.
    void trace(const char* line) {
        if (log_) log_->emplace_back(line);
    }

private:
    ~Device() override { parent_->Release(); }
    void maybe_delete() {
        if (refs_ == 0 && resources_ == 0 && !releasing_) delete this;
    }

    static std::string hex(DWORD v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08X", v);
        return buf;
    }
    static std::string number(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    static std::string pointer(const void* p) {
        if (!p) return "null";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", p);
        return buf;
    }

    static bool valid_parameters(const D3DPRESENT_PARAMETERS& pp) {
        if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) return false;
        if (pp.BackBufferWidth > 16384 || pp.BackBufferHeight > 16384) return false;
        return pp.BackBufferFormat == D3DFMT_X8R8G8B8 || pp.BackBufferFormat == D3DFMT_A8R8G8B8 ||
               pp.BackBufferFormat == D3DFMT_UNKNOWN;
    }

    D3DMATRIX* transform(D3DTRANSFORMSTATETYPE state) {
        switch (state) {
            case D3DTS_WORLD: return &world_;
            case D3DTS_VIEW: return &view_;
            case D3DTS_PROJECTION: return &projection_;
        }
        return nullptr;
    }

    void unbind_all() {
        for (Texture*& t : textures_) {
            if (t) t->Release();
            t = nullptr;
        }
        if (stream_) stream_->Release();
        stream_ = nullptr;
        if (indices_) indices_->Release();
        indices_ = nullptr;
    }

public:
    // Back buffers, depth buffer and every state at Direct3D's defaults.
    void apply_parameters(const D3DPRESENT_PARAMETERS& pp) {
        executor_->finish();
        pp_ = pp;
        if (!pp_.hDeviceWindow) pp_.hDeviceWindow = focus_;
        // A full-screen device owns the screen; a windowed one draws into its window.
        if (pp_.hDeviceWindow) backend::set_full_screen(pp_.hDeviceWindow, !pp_.Windowed);
        if (pp_.BackBufferFormat == D3DFMT_UNKNOWN) pp_.BackBufferFormat = D3DFMT_X8R8G8B8;
        const std::size_t n = static_cast<std::size_t>(pp_.BackBufferWidth) * pp_.BackBufferHeight;
        back_.assign(n, 0);
        if (pp_.EnableAutoDepthStencil) {
            depth_.assign(n, 0xFFFF);
        } else {
            depth_.clear();
            depth_.shrink_to_fit();
        }
        depth_floor_ = 0xFFFF;
        executor_->set_target(target());

        std::fill(std::begin(render_states_), std::end(render_states_), 0);
        DWORD* rs = render_states_;
        rs[D3DRS_ZENABLE] = pp_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
        rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
        rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
        rs[D3DRS_ZWRITEENABLE] = TRUE;
        rs[D3DRS_LASTPIXEL] = TRUE;
        rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
        rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
        rs[D3DRS_CULLMODE] = D3DCULL_CCW;
        rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
        rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
        rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
        rs[D3DRS_CLIPPING] = TRUE;
        rs[D3DRS_LIGHTING] = TRUE;
        rs[D3DRS_COLORVERTEX] = TRUE;
        rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
        rs[D3DRS_COLORWRITEENABLE] = 0xF;
        rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
        rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
        rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
        rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

        for (DWORD s = 0; s < 8; ++s) {
            std::fill(std::begin(stage_states_[s]), std::end(stage_states_[s]), 0);
            stage_states_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            stage_states_[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            stage_states_[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
            stage_states_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
            stage_states_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            stage_states_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            stage_states_[s][D3DTSS_TEXCOORDINDEX] = s;
        }
        for (auto& sampler : sampler_states_) {
            std::fill(std::begin(sampler), std::end(sampler), 0);
            sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
            sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
            sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
            sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
            sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
            sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        }
        const D3DMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        world_ = view_ = projection_ = identity;
        mvp_dirty_ = true;
        viewport_ = D3DVIEWPORT9{0, 0, pp_.BackBufferWidth, pp_.BackBufferHeight, 0.0f, 1.0f};
        fvf_ = 0;
        in_scene_ = false;
        state_dirty_ = true;
    }

private:
    static draw::Arg_Spec arg_spec(DWORD value) {
        draw::Arg_Spec a;
        switch (value & D3DTA_SELECTMASK) {
            case D3DTA_TEXTURE: a.arg = draw::Arg::TEXTURE; break;
            case D3DTA_TFACTOR: a.arg = draw::Arg::TFACTOR; break;
            default: a.arg = draw::Arg::DIFFUSE; break;  // diffuse, and current at stage 0
        }
        a.complement = (value & D3DTA_COMPLEMENT) != 0;
        a.alpha_replicate = (value & D3DTA_ALPHAREPLICATE) != 0;
        return a;
    }
    static draw::Op op(DWORD value) {
        switch (value) {
            case D3DTOP_DISABLE: return draw::Op::DISABLE;
            case D3DTOP_SELECTARG1: return draw::Op::SELECTARG1;
            case D3DTOP_SELECTARG2: return draw::Op::SELECTARG2;
            case D3DTOP_MODULATE: return draw::Op::MODULATE;
            case D3DTOP_MODULATE2X: return draw::Op::MODULATE2X;
            case D3DTOP_MODULATE4X: return draw::Op::MODULATE4X;
            case D3DTOP_ADD: return draw::Op::ADD;
            case D3DTOP_ADDSIGNED: return draw::Op::ADDSIGNED;
            case D3DTOP_SUBTRACT: return draw::Op::SUBTRACT;
            default: return draw::Op::MODULATE;
        }
    }
    static draw::Cmp cmp(DWORD value) {
        if (value < D3DCMP_NEVER || value > D3DCMP_ALWAYS) return draw::Cmp::ALWAYS;
        return static_cast<draw::Cmp>(value - D3DCMP_NEVER);
    }
    static draw::Factor factor(DWORD value) {
        if (value < D3DBLEND_ZERO || value > D3DBLEND_SRCALPHASAT) return draw::Factor::ONE;
        return static_cast<draw::Factor>(value - D3DBLEND_ZERO);
    }
    static draw::Filter filter(DWORD value) {
        return value == D3DTEXF_NONE || value == D3DTEXF_POINT ? draw::Filter::POINT : draw::Filter::LINEAR;
    }
    static draw::Address address_mode(DWORD value) {
        switch (value) {
            case D3DTADDRESS_MIRROR: return draw::Address::MIRROR;
            case D3DTADDRESS_CLAMP:
            case D3DTADDRESS_MIRRORONCE: return draw::Address::CLAMP;
            case D3DTADDRESS_BORDER: return draw::Address::BORDER;
            default: return draw::Address::WRAP;
        }
    }

    void update_state() {
        if (!state_dirty_) return;
        state_dirty_ = false;
        ++state_version_;
        draw::State& s = state_;
        const DWORD* rs = render_states_;
        s.clip_x0 = static_cast<int>(viewport_.X);
        s.clip_y0 = static_cast<int>(viewport_.Y);
        s.clip_x1 = static_cast<int>(viewport_.X + viewport_.Width);
        s.clip_y1 = static_cast<int>(viewport_.Y + viewport_.Height);
        s.texture = textures_[0] ? textures_[0]->view() : nullptr;
        const DWORD* samp = sampler_states_[0];
        s.mag_filter = filter(samp[D3DSAMP_MAGFILTER]);
        s.min_filter = filter(samp[D3DSAMP_MINFILTER]);
        s.address_u = address_mode(samp[D3DSAMP_ADDRESSU]);
        s.address_v = address_mode(samp[D3DSAMP_ADDRESSV]);
        s.border_color = samp[D3DSAMP_BORDERCOLOR];
        const DWORD* tss = stage_states_[0];
        s.color_op = op(tss[D3DTSS_COLOROP]);
        s.color_arg1 = arg_spec(tss[D3DTSS_COLORARG1]);
        s.color_arg2 = arg_spec(tss[D3DTSS_COLORARG2]);
        s.alpha_op = op(tss[D3DTSS_ALPHAOP]);
        s.alpha_arg1 = arg_spec(tss[D3DTSS_ALPHAARG1]);
        s.alpha_arg2 = arg_spec(tss[D3DTSS_ALPHAARG2]);
        // Without a texture, a stage whose first colour argument is the texture
        // is disabled (Direct3D's reference rule, and Wine's): the diffuse
        // colour and alpha pass unchanged, whatever the operation.
        if (!s.texture && s.color_arg1.arg == draw::Arg::TEXTURE) s.color_op = draw::Op::DISABLE;
        s.texture_factor = rs[D3DRS_TEXTUREFACTOR];
        s.alpha_test = rs[D3DRS_ALPHATESTENABLE] != 0;
        s.alpha_func = cmp(rs[D3DRS_ALPHAFUNC]);
        s.alpha_ref = rs[D3DRS_ALPHAREF];
        s.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
        s.src_blend = factor(rs[D3DRS_SRCBLEND]);
        s.dest_blend = factor(rs[D3DRS_DESTBLEND]);
        switch (rs[D3DRS_BLENDOP]) {
            case D3DBLENDOP_SUBTRACT: s.blend_op = draw::BlendOp::SUBTRACT; break;
            case D3DBLENDOP_REVSUBTRACT: s.blend_op = draw::BlendOp::REVSUBTRACT; break;
            case D3DBLENDOP_MIN: s.blend_op = draw::BlendOp::MIN; break;
            case D3DBLENDOP_MAX: s.blend_op = draw::BlendOp::MAX; break;
            default: s.blend_op = draw::BlendOp::ADD; break;
        }
        s.color_write_mask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
        s.depth_test = rs[D3DRS_ZENABLE] != D3DZB_FALSE && !depth_.empty();
        s.depth_write = rs[D3DRS_ZWRITEENABLE] != 0;
        s.depth_func = cmp(rs[D3DRS_ZFUNC]);
        s.flat_shading = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
        s.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW ? 1 : rs[D3DRS_CULLMODE] == D3DCULL_CCW ? 2 : 0;
        s.last_pixel = rs[D3DRS_LASTPIXEL] != 0;
    }

    void update_mvp() {
        if (!mvp_dirty_) return;
        mvp_dirty_ = false;
        double a[4][4], b[4][4];
        auto mul = [](const double (&x)[4][4], const float (&y)[4][4], double (&out)[4][4]) {
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    double sum = 0;
                    for (int k = 0; k < 4; ++k) sum += x[r][k] * y[k][c];
                    out[r][c] = sum;
                }
            }
        };
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) a[r][c] = world_.m[r][c];
        }
        mul(a, view_.m, b);
        mul(b, projection_.m, mvp_);
    }

    // The buffers draws and clears go to.
    draw::Target target() {
        draw::Target t;
        t.color = back_.data();
        t.pitch = static_cast<int>(pp_.BackBufferWidth);
        t.width = static_cast<int>(pp_.BackBufferWidth);
        t.height = static_cast<int>(pp_.BackBufferHeight);
        t.depth = depth_.empty() ? nullptr : depth_.data();
        t.depth_floor = &depth_floor_;
        return t;
    }

    // Reads one vertex of the stream into clip space (or screen space for
    // pre-transformed vertices, with w = 1 / rhw).
    bool fetch(std::int64_t index, Clip_Vertex& out) {
        const auto& data = stream_->data();
        const std::int64_t offset = static_cast<std::int64_t>(stream_offset_) + index * stream_stride_;
        if (index < 0 || offset < 0 || offset + static_cast<std::int64_t>(layout_.size) > static_cast<std::int64_t>(data.size())) {
            return false;
        }
        const std::uint8_t* p = data.data() + offset;
        float pos[4] = {0, 0, 0, 1};
        std::memcpy(pos, p, 12);
        if (layout_.rhw) std::memcpy(pos + 3, p + 12, 4);
        std::uint32_t color = 0xFFFFFFFFu;
        if (layout_.diffuse >= 0) std::memcpy(&color, p + layout_.diffuse, 4);
        float uv[2] = {0, 0};
        if (layout_.texcoord >= 0) std::memcpy(uv, p + layout_.texcoord, 8);

        if (layout_.rhw) {
            out.x = pos[0];
            out.y = pos[1];
            out.z = pos[2];
            out.w = pos[3] != 0.0f ? 1.0 / pos[3] : 1.0;
        } else {
            const double x = pos[0], y = pos[1], z = pos[2];
            out.x = x * mvp_[0][0] + y * mvp_[1][0] + z * mvp_[2][0] + mvp_[3][0];
            out.y = x * mvp_[0][1] + y * mvp_[1][1] + z * mvp_[2][1] + mvp_[3][1];
            out.z = x * mvp_[0][2] + y * mvp_[1][2] + z * mvp_[2][2] + mvp_[3][2];
            out.w = x * mvp_[0][3] + y * mvp_[1][3] + z * mvp_[2][3] + mvp_[3][3];
            if (render_states_[D3DRS_LIGHTING]) {
                // No lights and the default material: only the vertex alpha survives.
                const bool vertex_alpha = render_states_[D3DRS_COLORVERTEX] && layout_.diffuse >= 0 &&
                                          render_states_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
                color = vertex_alpha ? (color & 0xFF000000u) : 0;
            }
        }
        out.color = color;
        out.color_exact = true;
        out.u = uv[0];
        out.v = uv[1];
        return true;
    }

    draw::Vertex project(const Clip_Vertex& c) const {
        draw::Vertex v;
        std::uint32_t color = c.color;
        if (!c.color_exact) {
            color = 0;
            for (int k = 0; k < 4; ++k) {
                color |= static_cast<std::uint32_t>(std::clamp(std::floor(c.c[k] + 0.5), 0.0, 255.0)) << (8 * k);
            }
        }
        v.color = color;
        v.u = static_cast<float>(c.u);
        v.v = static_cast<float>(c.v);
        if (layout_.rhw) {
            v.x = static_cast<float>(c.x);
            v.y = static_cast<float>(c.y);
            v.z = static_cast<float>(c.z);
            v.rhw = static_cast<float>(1.0 / c.w);
            return v;
        }
        const double rhw = 1.0 / c.w;
        v.x = static_cast<float>(viewport_.X + (1.0 + c.x * rhw) * viewport_.Width * 0.5);
        v.y = static_cast<float>(viewport_.Y + (1.0 - c.y * rhw) * viewport_.Height * 0.5);
        v.z = static_cast<float>(viewport_.MinZ + c.z * rhw * (viewport_.MaxZ - viewport_.MinZ));
        v.rhw = static_cast<float>(rhw);
        return v;
    }

    // Outside bits: 1 near, 2 far, 4..32 the guard band, 64 w <= 0.
    unsigned outcode(const Clip_Vertex& c) const {
        if (layout_.rhw) return 0;
        unsigned code = 0;
        if (c.w <= 1e-9) code |= 64;
        if (c.z < 0) code |= 1;
        if (c.z > c.w) code |= 2;
        if (c.x < -GUARD_BAND * c.w) code |= 4;
        if (c.x > GUARD_BAND * c.w) code |= 8;
        if (c.y < -GUARD_BAND * c.w) code |= 16;
        if (c.y > GUARD_BAND * c.w) code |= 32;
        return code;
    }

    static double plane_distance(const Clip_Vertex& c, int plane) {
        switch (plane) {
            case 0: return c.z;
            case 1: return c.w - c.z;
            case 2: return c.x + GUARD_BAND * c.w;
            case 3: return GUARD_BAND * c.w - c.x;
            case 4: return c.y + GUARD_BAND * c.w;
            case 5: return GUARD_BAND * c.w - c.y;
            default: return c.w - 1e-9;
        }
    }

    static Clip_Vertex lerp(const Clip_Vertex& a, const Clip_Vertex& b, double t) {
        Clip_Vertex r;
        r.x = a.x + (b.x - a.x) * t;
        r.y = a.y + (b.y - a.y) * t;
        r.z = a.z + (b.z - a.z) * t;
        r.w = a.w + (b.w - a.w) * t;
        for (int k = 0; k < 4; ++k) r.c[k] = a.channel(k) + (b.channel(k) - a.channel(k)) * t;
        r.u = a.u + (b.u - a.u) * t;
        r.v = a.v + (b.v - a.v) * t;
        r.color = 0;
        r.color_exact = false;
        return r;
    }

    const draw::Vertex& screen(Vertex_Slot& v) const {
        if (!v.projected) {
            v.screen = project(v.clip);
            v.projected = true;
        }
        return v.screen;
    }

    void triangle(Vertex_Slot& va, Vertex_Slot& vb, Vertex_Slot& vc) {
        const unsigned ca = va.code, cb = vb.code, cc = vc.code;
        if ((ca & cb & cc) != 0) return;
        if ((ca | cb | cc) == 0 || !render_states_[D3DRS_CLIPPING]) {
            if ((ca | cb | cc) & 64) return;
            executor_->triangle(screen(va), screen(vb), screen(vc));
            return;
        }
        const Clip_Vertex& a = va.clip;
        const Clip_Vertex& b = vb.clip;
        const Clip_Vertex& c = vc.clip;
        // Sutherland-Hodgman against the planes the triangle crosses.
        Clip_Vertex poly[2][16];
        int n = 3;
        poly[0][0] = a;
        poly[0][1] = b;
        poly[0][2] = c;
        int cur = 0;
        const unsigned crossed = ca | cb | cc;
        for (int plane = 0; plane < 7 && n > 0; ++plane) {
            const unsigned bit = plane == 6 ? 64u : (1u << plane);
            if (!(crossed & bit)) continue;
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const Clip_Vertex& p = poly[cur][i];
                const Clip_Vertex& q = poly[cur][(i + 1) % n];
                const double dp = plane_distance(p, plane), dq = plane_distance(q, plane);
                if (dp >= 0 && m < 16) poly[1 - cur][m++] = p;
                if ((dp >= 0) != (dq >= 0) && m < 16) poly[1 - cur][m++] = lerp(p, q, dp / (dp - dq));
            }
            cur = 1 - cur;
            n = m;
        }
        if (n < 3) return;
        const draw::Vertex first = project(poly[cur][0]);
        draw::Vertex prev = project(poly[cur][1]);
        for (int i = 2; i < n; ++i) {
            const draw::Vertex next = project(poly[cur][i]);
            executor_->triangle(first, prev, next);
            prev = next;
        }
    }

    void line(const Clip_Vertex& a, const Clip_Vertex& b) {
        Clip_Vertex p = a, q = b;
        const unsigned ca = outcode(p), cb = outcode(q);
        if ((ca & cb) != 0) return;
        if (ca | cb) {
            for (int plane = 0; plane < 7; ++plane) {
                const double dp = plane_distance(p, plane), dq = plane_distance(q, plane);
                if (dp < 0 && dq < 0) return;
                if (dp < 0) p = lerp(p, q, dp / (dp - dq));
                else if (dq < 0) q = lerp(p, q, dp / (dp - dq));
            }
        }
        executor_->line(project(p), project(q));
    }

    struct Layout {
        bool rhw = false;
        int diffuse = -1;
        int texcoord = -1;
        UINT size = 0;
    };

    bool decode_fvf() {
        // The layout changes only with the FVF or the texture coordinate index.
        const DWORD index_state = stage_states_[0][D3DTSS_TEXCOORDINDEX];
        if (layout_valid_ && fvf_ == layout_fvf_ && index_state == layout_index_) return true;
        layout_valid_ = false;
        layout_fvf_ = fvf_;
        layout_index_ = index_state;
        Layout l;
        const DWORD position = fvf_ & D3DFVF_POSITION_MASK;
        int offset;
        if (position == D3DFVF_XYZ) {
            offset = 12;
        } else if (position == D3DFVF_XYZRHW) {
            offset = 16;
            l.rhw = true;
        } else {
            return false;
        }
        if (fvf_ & D3DFVF_NORMAL) offset += 12;
        if (fvf_ & D3DFVF_PSIZE) offset += 4;
        if (fvf_ & D3DFVF_DIFFUSE) {
            l.diffuse = offset;
            offset += 4;
        }
        if (fvf_ & D3DFVF_SPECULAR) offset += 4;
        const DWORD sets = (fvf_ & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        const DWORD index = stage_states_[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
        for (DWORD i = 0; i < sets; ++i) {
            static const int floats[4] = {2, 3, 4, 1};
            const int size = floats[(fvf_ >> (16 + 2 * i)) & 3] * 4;
            if (i == index) l.texcoord = offset;
            offset += size;
        }
        l.size = static_cast<UINT>(offset);
        layout_ = l;
        layout_valid_ = true;
        return true;
    }

    HRESULT draw(D3DPRIMITIVETYPE type, Index_Buffer* ib, INT base, UINT start, UINT count) {
        if (!in_scene_ || !stream_ || stream_stride_ == 0 || !decode_fvf()) return D3DERR_INVALIDCALL;
        if (loss != D3D9LossState::NONE) return D3D_OK;  // a lost device draws nothing
        update_state();
        update_mvp();

        executor_->set_target(target());
        executor_->set_state(state_, state_version_);

        const std::uint8_t* index_data = ib ? ib->data().data() : nullptr;
        const std::size_t index_size = ib && ib->format() == D3DFMT_INDEX32 ? 4 : 2;
        const std::size_t index_count = ib ? ib->data().size() / index_size : 0;
        auto vertex_index = [&](std::size_t k, std::int64_t* out) {
            if (!ib) {
                *out = static_cast<std::int64_t>(start) + static_cast<std::int64_t>(k);
                return true;
            }
            const std::size_t at = start + k;
            if (at >= index_count) return false;
            std::uint32_t idx = 0;
            if (index_size == 2) {
                std::uint16_t v16;
                std::memcpy(&v16, index_data + at * 2, 2);
                idx = v16;
            } else {
                std::memcpy(&idx, index_data + at * 4, 4);
            }
            *out = static_cast<std::int64_t>(base) + idx;
            return true;
        };
        // Vertices are read and transformed once per call: a quad's two
        // triangles share two of them.
        const std::uint64_t call = ++draw_calls_;
        Vertex_Slot local[3];
        Vertex_Slot* v[3] = {};
        auto load = [&](int slot, std::size_t k) {
            std::int64_t idx;
            if (!vertex_index(k, &idx)) return false;
            Vertex_Slot* e = &cache_[static_cast<std::size_t>(idx) % VERTEX_CACHE];
            if (e->call != call || e->index != idx) {
                // Never evict a vertex of the primitive being assembled.
                for (int j = 0; j < slot; ++j) {
                    if (v[j] == e) e = &local[slot];
                }
                e->index = -1;
                if (!fetch(idx, e->clip)) return false;
                e->index = idx;
                e->call = call;
                e->code = outcode(e->clip);
                e->projected = false;
            }
            v[slot] = e;
            return true;
        };

        switch (type) {
            case D3DPT_TRIANGLELIST:
                for (UINT t = 0; t < count; ++t) {
                    if (load(0, 3 * t) && load(1, 3 * t + 1) && load(2, 3 * t + 2)) triangle(*v[0], *v[1], *v[2]);
                }
                break;
            case D3DPT_TRIANGLESTRIP:
                for (UINT t = 0; t < count; ++t) {
                    if (!(load(0, t) && load(1, t + 1) && load(2, t + 2))) continue;
                    if (t & 1) triangle(*v[1], *v[0], *v[2]);
                    else triangle(*v[0], *v[1], *v[2]);
                }
                break;
            case D3DPT_TRIANGLEFAN:
                for (UINT t = 0; t < count; ++t) {
                    if (load(0, 0) && load(1, t + 1) && load(2, t + 2)) triangle(*v[0], *v[1], *v[2]);
                }
                break;
            case D3DPT_LINELIST:
                for (UINT t = 0; t < count; ++t) {
                    if (load(0, 2 * t) && load(1, 2 * t + 1)) line(v[0]->clip, v[1]->clip);
                }
                break;
            case D3DPT_LINESTRIP:
                for (UINT t = 0; t < count; ++t) {
                    if (load(0, t) && load(1, t + 1)) line(v[0]->clip, v[1]->clip);
                }
                break;
            default:
                return D3DERR_INVALIDCALL;
        }
        return D3D_OK;
    }

    ULONG refs_ = 1;
    bool releasing_ = false;
    int resources_ = 0;
    int default_resources_ = 0;
    Direct3D9* parent_;
    HWND focus_;
    D3DPRESENT_PARAMETERS pp_{};
    std::vector<std::uint32_t> back_;
    std::vector<std::uint16_t> depth_;
    std::uint16_t depth_floor_ = 0xFFFF;
    // After the buffers: it is destroyed, and its draws finished, first.
    std::unique_ptr<D3D9_Executor> executor_;
    DWORD render_states_[D3DRS_COUNT];
    DWORD stage_states_[8][D3DTSS_COUNT];
    DWORD sampler_states_[16][D3DSAMP_COUNT];
    D3DMATRIX world_{}, view_{}, projection_{};
    double mvp_[4][4] = {};
    bool mvp_dirty_ = true;
    D3DVIEWPORT9 viewport_{};
    DWORD fvf_ = 0;
    Vertex_Buffer* stream_ = nullptr;
    UINT stream_offset_ = 0, stream_stride_ = 0;
    Index_Buffer* indices_ = nullptr;
    Texture* textures_[8] = {};
    bool in_scene_ = false;
    bool state_dirty_ = true;
    std::uint64_t state_version_ = 0;
    static constexpr std::size_t VERTEX_CACHE = 16;
    Vertex_Slot cache_[VERTEX_CACHE];
    std::uint64_t draw_calls_ = 0;
    draw::State state_;
    Layout layout_;
    bool layout_valid_ = false;
    DWORD layout_fvf_ = 0, layout_index_ = 0;
    std::uint64_t presents_ = 0;
};

Resource_Base::Resource_Base(Device* device, D3DPOOL pool) : device_(device), pool_(pool) {
    device_->resource_created();
    if (pool == D3DPOOL_DEFAULT) device_->default_resource_created();
}

Resource_Base::~Resource_Base() { device_->resource_destroyed(this); }

void Resource_Base::finish_drawing() { device_->finish_drawing(); }

ULONG Vertex_Buffer::Release() {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
}

HRESULT Vertex_Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (device_->log()) {
        device_->trace("VertexBuffer::Lock " + std::to_string(offset) + " " + std::to_string(size) + " " +
                       std::to_string(flags));
    }
    if (!data || offset > data_.size() || (size != 0 && offset + size > data_.size())) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    return D3D_OK;
}

HRESULT Vertex_Buffer::Unlock() {
    device_->trace("VertexBuffer::Unlock");
    return D3D_OK;
}

ULONG Index_Buffer::Release() {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
}

HRESULT Index_Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (device_->log()) {
        device_->trace("IndexBuffer::Lock " + std::to_string(offset) + " " + std::to_string(size) + " " +
                       std::to_string(flags));
    }
    if (HRESULT hr = fault(D3D9Fault::LOCK_INDEX_BUFFER)) return hr;
    if (!data || offset > data_.size() || (size != 0 && offset + size > data_.size())) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    return D3D_OK;
}

HRESULT Index_Buffer::Unlock() {
    device_->trace("IndexBuffer::Unlock");
    return D3D_OK;
}

Texture::~Texture() {
    finish_drawing();
    device_->forget_texture(&view_);
}

ULONG Texture::Release() {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
}

HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                                IDirect3DDevice9** out) {
    if (HRESULT hr = fault(D3D9Fault::CREATE_DEVICE)) return hr;
    if (adapter != 0 || !pp || !out) return D3DERR_INVALIDCALL;
    const DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing == 0) return D3DERR_INVALIDCALL;
    if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 || pp->BackBufferWidth > 16384 ||
        pp->BackBufferHeight > 16384) {
        return D3DERR_INVALIDCALL;
    }
    if (pp->BackBufferFormat != D3DFMT_X8R8G8B8 && pp->BackBufferFormat != D3DFMT_A8R8G8B8 &&
        pp->BackBufferFormat != D3DFMT_UNKNOWN) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Device(this, focus, *pp);
    return D3D_OK;
}

Device* as_device(IDirect3DDevice9* d) { return static_cast<Device*>(d); }

}  // namespace

IDirect3D9* Direct3DCreate9(UINT version) {
    if (version != D3D_SDK_VERSION || fault(D3D9Fault::CREATE_INTERFACE)) return nullptr;
    return new Direct3D9();
}

bool D3D9_GetBackBuffer(IDirect3DDevice9* device, D3D9Frame* frame) {
    if (!device || !frame) return false;
    *frame = as_device(device)->frame();
    return true;
}

bool D3D9_WriteBackBuffer(IDirect3DDevice9* device, const std::uint32_t* pixels, UINT width, UINT height) {
    return device && as_device(device)->write_back_buffer(pixels, width, height);
}

std::uint64_t D3D9_GetPresentCount(IDirect3DDevice9* device) { return device ? as_device(device)->presents() : 0; }

void D3D9_SetDeviceLoss(IDirect3DDevice9* device, D3D9LossState state) {
    if (device) as_device(device)->loss = state;
}

D3D9LossState D3D9_GetDeviceLoss(IDirect3DDevice9* device) {
    return device ? as_device(device)->loss : D3D9LossState::NONE;
}

void D3D9_SetFault(D3D9Fault call, HRESULT hr) {
    if (call != D3D9Fault::COUNT) g_faults[static_cast<int>(call)] = hr;
}

void D3D9_ClearFaults() { std::fill(std::begin(g_faults), std::end(g_faults), D3D_OK); }

void D3D9_SetCallLog(IDirect3DDevice9* device, std::vector<std::string>* log) {
    if (device) as_device(device)->log_ = log;
}

bool D3D9_GetExecutorInfo(IDirect3DDevice9* device, D3D9ExecutorInfo* info) {
    if (!device || !info) return false;
    const D3D9_Executor& e = as_device(device)->executor();
    info->name = e.name();
    info->renderer = e.renderer();
    info->batches = e.batches();
    return true;
}

bool D3D9_SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path) {
    if (!device) return false;
    Device* d = as_device(device);
    const D3D9Frame f = d->frame();
    const bool opaque = d->opaque_back_buffer();
    // PNG wants bytes R, G, B, A.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(f.width) * f.height * 4);
    for (UINT y = 0; y < f.height; ++y) {
        for (UINT x = 0; x < f.width; ++x) {
            const std::uint32_t p = f.pixels[static_cast<std::size_t>(y) * f.pitch + x];
            std::uint8_t* o = &rgba[(static_cast<std::size_t>(y) * f.width + x) * 4];
            o[0] = static_cast<std::uint8_t>(p >> 16);
            o[1] = static_cast<std::uint8_t>(p >> 8);
            o[2] = static_cast<std::uint8_t>(p);
            o[3] = opaque ? 0xFF : static_cast<std::uint8_t>(p >> 24);
        }
    }
    return stbi_write_png(path.c_str(), static_cast<int>(f.width), static_cast<int>(f.height), 4, rgba.data(),
                          static_cast<int>(f.width * 4)) != 0;
}

}  // namespace vemo_platform
