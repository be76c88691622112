/*
 * Checks Direct3D 9 calls against the API's rules, keeps the state they set and passes clears and
 * draws on to an executor. The device owns the colour and depth arrays and lends them to the
 * executor through target(); the executor must be finished or read back before the device touches
 * the pixels itself. Construction and Reset both set up buffers and state through
 * apply_parameters. Resources report their destruction to the device, which deletes itself once
 * its own references and its resources are all gone.
 */
#include "d3d9/D3D9Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3dx9/Dxt.h"
#include "win32/WinPresent.h"

namespace vemo_platform::d3d9 {

// The parameters are applied unchecked, so they must already satisfy valid_parameters. Reset keeps
// the executor made here, even when it names another window.
Device::Device(IDirect3D9* parent, HWND focus, const D3DPRESENT_PARAMETERS& pp)
    : parent_(parent), focus_(focus), executor_(create_d3d9_executor(pp.hDeviceWindow ? pp.hDeviceWindow : focus)) {
    parent_->AddRef();
    apply_parameters(pp);
}

Device::~Device() { parent_->Release(); }

// Unbinding can destroy resources, which calls resource_destroyed and maybe_delete while
// unbind_all is still running; releasing_ holds the deletion off until it returns. The count is
// returned from a local because the device may be gone by then.
ULONG Device::Release() {
    const ULONG r = --refs_;
    if (r == 0) {
        releasing_ = true;  // unbinding may free the last resources
        state_.unbind_all();
        releasing_ = false;
        maybe_delete();
    }
    return r;
}

// Resources that outlive the last device reference keep the object alive, and the last of them to
// go triggers the delete. Callers must not touch a member after this call.
void Device::maybe_delete() {
    if (refs_ == 0 && resources_ == 0 && !releasing_) delete this;
}

// The resource must still be readable here, because its pool decides whether it was one of those
// that block Reset.
void Device::resource_destroyed(Resource_Base* r) {
    --resources_;
    if (r->pool() == D3DPOOL_DEFAULT) --default_resources_;
    maybe_delete();
}

HRESULT Device::TestCooperativeLevel() {
    log_.trace("TestCooperativeLevel");
    if (HRESULT hr = injected_fault(D3D9Fault::TEST_COOPERATIVE_LEVEL)) return hr;
    // LOST means that Reset would still be refused, NOT_RESET that the device is waiting for one.
    // An injected fault takes precedence over both.
    if (loss_ == D3D9LossState::LOST) return D3DERR_DEVICELOST;
    if (loss_ == D3D9LossState::NOT_RESET) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
    log_.trace("Reset");
    if (HRESULT hr = injected_fault(D3D9Fault::RESET)) return hr;
    if (!pp) return D3DERR_INVALIDCALL;
    if (loss_ == D3D9LossState::LOST) return D3DERR_DEVICELOST;
    // Resources of the default pool must all be released before a reset.
    if (default_resources_ > 0) return D3DERR_INVALIDCALL;
    // Checked before anything changes, so a refused Reset leaves buffers and bindings as they
    // were. A default-pool resource that is still bound counts as unreleased above, because the
    // binding holds a reference; the caller has to unbind it first.
    if (!valid_parameters(*pp)) return D3DERR_INVALIDCALL;
    state_.unbind_all();
    apply_parameters(*pp);
    loss_ = D3D9LossState::NONE;
    return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT* dest, HWND override_window, const RGNDATA*) {
    log_.trace("Present");
    if (HRESULT hr = injected_fault(D3D9Fault::PRESENT)) return hr;
    // Both loss states give the same answer here; only TestCooperativeLevel tells them apart.
    if (loss_ != D3D9LossState::NONE) return D3DERR_DEVICELOST;
    if (in_scene_) return D3DERR_INVALIDCALL;
    // A destination only for a swap chain that copies, and never an empty one.
    if (dest && (pp_.SwapEffect != D3DSWAPEFFECT_COPY || dest->right <= dest->left || dest->bottom <= dest->top))
        return D3DERR_INVALIDCALL;
    executor_->finish();
    // Counted once the checks have passed, even when there is no window to show the frame in.
    ++presents_;
    const HWND window = override_window ? override_window : pp_.hDeviceWindow;
    // The executor first tries to show the frame itself. If it returns false, the pixels are read
    // back into back_ and the window backend draws them, with the pitch in bytes: 640 pixels make
    // 2560.
    if (window && !(dest ? executor_->present_into(window, *dest) : executor_->present(window))) {
        executor_->read_back();
        if (dest) {
            backend::present_frame_into(window, back_.data(), pp_.BackBufferWidth, pp_.BackBufferHeight,
                                        pp_.BackBufferWidth * 4, *dest);
        } else {
            backend::present_frame(window, back_.data(), pp_.BackBufferWidth, pp_.BackBufferHeight, pp_.BackBufferWidth * 4);
        }
    }
    return D3D_OK;
}

HRESULT Device::BeginScene() {
    log_.trace("BeginScene");
    // Scenes do not nest. Draws need an open scene, and Present needs it closed.
    if (in_scene_) return D3DERR_INVALIDCALL;
    in_scene_ = true;
    return D3D_OK;
}

HRESULT Device::EndScene() {
    log_.trace("EndScene");
    if (!in_scene_) return D3DERR_INVALIDCALL;
    in_scene_ = false;
    return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    log_.trace("Clear", count, flags, Call_Log::Hex{color}, z, stencil);
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_ZBUFFER) && depth_.empty()) return D3DERR_INVALIDCALL;
    executor_->set_target(target());
    // Depth is stored in 16 bits, with z clamped to 0..1 first: 0.5 becomes 32767.5 and rounds to
    // 32768.
    const std::uint16_t dz = static_cast<std::uint16_t>(std::lround(std::clamp(z, 0.0f, 1.0f) * 65535.0f));
    const D3DVIEWPORT9& viewport = state_.viewport();
    const int vx0 = static_cast<int>(viewport.X), vy0 = static_cast<int>(viewport.Y);
    const int vx1 = vx0 + static_cast<int>(viewport.Width), vy1 = vy0 + static_cast<int>(viewport.Height);
    // Each rectangle is clipped to the viewport, not just to the buffer. One that lies wholly
    // outside ends up empty or inverted and is still handed on, so the executor has to treat such
    // a box as nothing to fill.
    auto fill = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        executor_->fill(draw::Fill{x0, y0, x1, y1, (flags & D3DCLEAR_TARGET) != 0, (flags & D3DCLEAR_ZBUFFER) != 0,
                                   color, dz});
    };
    if (count == 0) {
        fill(vx0, vy0, vx1, vy1);
        // A clear of the whole buffer sets its floor; a partial one can only lower it.
        if (flags & D3DCLEAR_ZBUFFER) {
            const bool whole = vx0 == 0 && vy0 == 0 && vx1 == static_cast<int>(pp_.BackBufferWidth) &&
                               vy1 == static_cast<int>(pp_.BackBufferHeight);
            // The floor must not exceed any stored depth. From 65535, clearing part of the buffer
            // to 0.25 lowers it to 16384, and a later partial clear to 1.0 leaves it there, since
            // the older values may remain.
            depth_floor_ = whole ? dz : std::min(depth_floor_, dz);
        }
    } else {
        for (DWORD i = 0; i < count; ++i) fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
        // Rectangles are treated as a partial clear even if together they cover the buffer, which
        // at worst leaves the floor lower than it could be.
        if (flags & D3DCLEAR_ZBUFFER) depth_floor_ = std::min(depth_floor_, dz);
    }
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) {
    log_.trace("SetTransform", state);
    // transform() gives null for a transform state that is not kept, so the lookup doubles as the
    // range check.
    if (!state_.transform(state) || !m) return D3DERR_INVALIDCALL;
    state_.set_transform(state, *m);
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) {
    const D3DMATRIX* source = state_.transform(state);
    if (!source || !m) return D3DERR_INVALIDCALL;
    *m = *source;
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp) {
    log_.trace("SetViewport");
    if (!vp || vp->X + vp->Width > pp_.BackBufferWidth || vp->Y + vp->Height > pp_.BackBufferHeight) {
        return D3DERR_INVALIDCALL;
    }
    state_.set_viewport(*vp);
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* vp) {
    if (!vp) return D3DERR_INVALIDCALL;
    *vp = state_.viewport();
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    log_.trace("SetRenderState", state, value);
    if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    state_.set_render_state(state, value);
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= D3DRS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = state_.render_state(state);
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    log_.trace("SetTextureStageState", stage, type, value);
    if (stage >= Device_State::STAGES || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
    state_.set_stage_state(stage, type, value);
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= Device_State::STAGES || type >= D3DTSS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = state_.stage_state(stage, type);
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    log_.trace("SetSamplerState", sampler, type, value);
    if (sampler >= Device_State::SAMPLERS || type >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
    state_.set_sampler_state(sampler, type, value);
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= Device_State::SAMPLERS || type >= D3DSAMP_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = state_.sampler_state(sampler, type);
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    log_.trace("SetTexture", stage, static_cast<const void*>(texture));
    if (stage >= Device_State::STAGES) return D3DERR_INVALIDCALL;
    // The casts are unchecked: the texture must be one that CreateTexture made. Null passes
    // through them and unbinds the stage.
    state_.bind_texture(stage, static_cast<Texture*>(static_cast<IDirect3DTexture9*>(texture)));
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    if (stage >= Device_State::STAGES || !texture) return D3DERR_INVALIDCALL;
    IDirect3DTexture9* bound = state_.texture(stage);
    // The caller receives a reference of its own and has to release it. An empty stage gives null
    // and still succeeds.
    if (bound) bound->AddRef();
    *texture = bound;
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
    log_.trace("SetFVF", fvf);
    // Any value is accepted here; a vertex layout that cannot be decoded makes the draw fail
    // instead.
    state_.set_fvf(fvf);
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = state_.fvf();
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    log_.trace("SetStreamSource", stream, static_cast<const void*>(buffer), offset, stride);
    // There is one vertex stream. A null buffer or a zero stride is accepted here, but draws are
    // refused until both are set.
    if (stream != 0) return D3DERR_INVALIDCALL;
    state_.bind_stream(static_cast<Vertex_Buffer*>(buffer), offset, stride);
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
    log_.trace("SetIndices", static_cast<const void*>(buffer));
    state_.bind_indices(static_cast<Index_Buffer*>(buffer));
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                   HANDLE*) {
    log_.trace("CreateVertexBuffer", length, usage, fvf, pool);
    if (HRESULT hr = injected_fault(D3D9Fault::CREATE_VERTEX_BUFFER)) return hr;
    // D3DPOOL_SCRATCH is the highest pool value, so the comparison rejects unknown pools. The
    // usage flags are only logged.
    if (!out || length == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    *out = new Vertex_Buffer(this, length, D3DFMT_UNKNOWN, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** out, HANDLE*) {
    log_.trace("CreateIndexBuffer", length, usage, format, pool);
    if (HRESULT hr = injected_fault(D3D9Fault::CREATE_INDEX_BUFFER)) return hr;
    if (!out || length == 0 || pool > D3DPOOL_SCRATCH || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Index_Buffer(this, length, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** out, HANDLE*) {
    if (!out || width == 0 || height == 0 || width > 8192 || height > 8192 || pool > D3DPOOL_SCRATCH) {
        return D3DERR_INVALIDCALL;
    }
    // A block size of zero marks a format that is not DXT, so what passes is the two 32-bit
    // formats and the compressed ones.
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && dxt_block_bytes(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    *out = new Texture(this, width, height, format, usage, pool);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) {
    log_.trace("DrawPrimitive", type, start, count);
    // A null index buffer tells draw() that start counts vertices rather than indices.
    return draw(type, nullptr, 0, start, count);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT min_index, UINT num_vertices, UINT start,
                                     UINT count) {
    log_.trace("DrawIndexedPrimitive", type, base, min_index, num_vertices, start, count);
    // This has to be refused here, because draw() would take the null buffer for a non-indexed
    // draw. The min_index and num_vertices hints are logged but not passed on.
    if (!state_.indices()) return D3DERR_INVALIDCALL;
    return draw(type, state_.indices(), base, start, count);
}

HRESULT Device::draw(D3DPRIMITIVETYPE type, const Index_Buffer* ib, INT base, UINT start, UINT count) {
    // The stream is tested before decode_layout runs. These checks come before the loss check, so
    // a malformed draw fails even on a lost device, while a valid one reports success and draws
    // nothing.
    if (!in_scene_ || !state_.stream() || state_.stream_stride() == 0 || !path_.decode_layout(state_)) {
        return D3DERR_INVALIDCALL;
    }
    if (loss_ != D3D9LossState::NONE) return D3D_OK;  // a lost device draws nothing
    const draw::State& state = state_.translated(!depth_.empty());
    // Target and state must reach the executor before path_ sends it the geometry.
    executor_->set_target(target());
    executor_->set_state(state, state_.version());
    return path_.draw(state_, *executor_, type, ib, base, start, count);
}

D3D9Frame Device::frame() const {
    // Brings the executor's pixels into back_ first. The returned pointer refers to back_ itself,
    // so later drawing changes the picture and a Reset can invalidate the pointer.
    executor_->read_back();
    D3D9Frame f;
    f.width = pp_.BackBufferWidth;
    f.height = pp_.BackBufferHeight;
    f.pitch = pp_.BackBufferWidth;
    f.pixels = back_.data();
    return f;
}

bool Device::write_back_buffer(const std::uint32_t* pixels, UINT w, UINT h) {
    if (w != pp_.BackBufferWidth || h != pp_.BackBufferHeight || !pixels) return false;
    // Earlier draws are finished first so that they cannot land on top of the new image, and
    // write_back then passes the pixels to the executor. The copy takes its length from back_,
    // which is why the size had to match exactly: 640 x 480 is 1228800 bytes.
    executor_->finish();
    std::memcpy(back_.data(), pixels, back_.size() * 4);
    executor_->write_back();
    return true;
}

bool Device::valid_parameters(const D3DPRESENT_PARAMETERS& pp) {
    if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) return false;
    if (pp.BackBufferWidth > 16384 || pp.BackBufferHeight > 16384) return false;
    // D3DFMT_UNKNOWN is allowed because apply_parameters turns it into X8R8G8B8.
    return pp.BackBufferFormat == D3DFMT_X8R8G8B8 || pp.BackBufferFormat == D3DFMT_A8R8G8B8 ||
           pp.BackBufferFormat == D3DFMT_UNKNOWN;
}

void Device::apply_parameters(const D3DPRESENT_PARAMETERS& pp) {
    // Outstanding work may still use the arrays replaced below, so it has to complete first.
    executor_->finish();
    pp_ = pp;
    if (!pp_.hDeviceWindow) pp_.hDeviceWindow = focus_;
    // A full-screen device owns the screen; a windowed one draws into its window.
    if (pp_.hDeviceWindow) backend::set_full_screen(pp_.hDeviceWindow, !pp_.Windowed);
    if (pp_.BackBufferFormat == D3DFMT_UNKNOWN) pp_.BackBufferFormat = D3DFMT_X8R8G8B8;
    const std::size_t n = static_cast<std::size_t>(pp_.BackBufferWidth) * pp_.BackBufferHeight;
    back_.assign(n, 0);
    if (pp_.EnableAutoDepthStencil) {
        // 0xFFFF is the farthest depth, the same value that Clear stores for z = 1.0.
        depth_.assign(n, 0xFFFF);
    } else {
        // An empty depth_ is how the rest of the device recognises that there is no depth buffer;
        // clear() alone would keep the memory.
        depth_.clear();
        depth_.shrink_to_fit();
    }
    depth_floor_ = 0xFFFF;
    // The arrays may have moved, so the executor needs the new pointers before its next use.
    executor_->set_target(target());
    state_.reset(pp_.BackBufferWidth, pp_.BackBufferHeight, pp_.EnableAutoDepthStencil != 0);
    // A scene left open across a Reset is dropped, and the caller has to begin a new one.
    in_scene_ = false;
}

// The pointers lead into the device's own members and hold only until apply_parameters resizes
// them, so the target is built anew for each use. The floor goes by address, so the executor
// shares the value that Clear maintains.
draw::Target Device::target() {
    draw::Target t;
    t.color = back_.data();
    t.pitch = static_cast<int>(pp_.BackBufferWidth);
    t.width = static_cast<int>(pp_.BackBufferWidth);
    t.height = static_cast<int>(pp_.BackBufferHeight);
    t.depth = depth_.empty() ? nullptr : depth_.data();
    t.depth_floor = &depth_floor_;
    return t;
}

}  // namespace vemo_platform::d3d9
