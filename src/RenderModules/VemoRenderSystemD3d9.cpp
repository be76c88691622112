/*
 * Draws textured quads and lines through one Direct3D 9 device, using a single vertex buffer that
 * is rewritten for each draw and an index buffer filled once per creation. Start-up goes from the
 * interface to the window, which makes the device, then to the buffers and the fixed states. A
 * frame is begin_scene, the draws, then end_scene; a device loss is only noted in end_scene, and
 * the next begin_scene tries to recover from it. The current texture and blend are remembered to
 * skip repeated device calls, so those records must agree with the device at all times. Matrices
 * and the filter setting live in members and are sent again at each begin_scene, which is how they
 * outlast a reset.
 */
#include "VemoRenderSystemD3d9.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "VemoClock.h"
#include "VemoException.h"
#include "VemoRenderTextureD3d9.h"
#include "VemoRenderWindowD3d9.h"
#include "VemoRoot.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {

const char* const source_file = "src/RenderModules/VemoRenderSystemD3d9";

constexpr DWORD vertex_fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142
// Must match vertex_fvf: 12 bytes of position, 4 of colour and 8 of texture coordinates make 24.
constexpr UINT vertex_stride = 24;
constexpr UINT vertex_buffer_bytes = 96000;
constexpr UINT index_buffer_bytes = 48000;
// Tied to index_buffer_bytes: 4000 quads of six 2-byte indices fill exactly 48000 bytes. Raising
// one without the other would make initialise_buffer write past the locked memory.
constexpr UINT quad_count = 4000;
constexpr float tan_15 = 0.2679492f;

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Text that doesn't begin with a number gives 0, because sscanf then leaves v alone; "640abc"
// gives 640.
int option_int(Config_Option_Map& options, const char* name) {
    int v = 0;
    std::sscanf(options[name].value.c_str(), "%d", &v);
    return v;
}

}  // namespace

// Touches no Direct3D object. The blend record starts as BLEND_MULTIPLY_ALPHA because that is the
// state apply_render_states and apply_texture_stage_states set up.
Render_System_D3d9::Render_System_D3d9()
    : d3d_(nullptr),
      device_(nullptr),
      vertex_buffer_(nullptr),
      index_buffer_(nullptr),
      current_blend_(BLEND_MULTIPLY_ALPHA),
      current_texture_(nullptr),
      device_lost_(false),
      window_(nullptr),
      zbuffer_(false),
      texture_filter_(false) {
    std::memcpy(world_matrix_, identity, sizeof identity);
    std::memcpy(view_matrix_, identity, sizeof identity);
    std::memcpy(projection_matrix_, identity, sizeof identity);
}

// Works after shutdown as well as without it, since shutdown leaves the pointers null and nothing
// is released twice.
Render_System_D3d9::~Render_System_D3d9() {
    release_buffers();
    if (device_) device_->Release();
    device_ = nullptr;
    if (d3d_) d3d_->Release();
    d3d_ = nullptr;
    // The textures' owners destroyed them already; only the list goes.
    textures_.clear();
}

Render_Window* Render_System_D3d9::initialise(const std::string& title) {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_) throw render_error("Can't create D3D interface", __LINE__, source_file);
    create_render_window(title);
    try {
        initialise_buffer();
    } catch (...) {
        // Root never receives the window, so it goes here.
        delete window_;
        window_ = nullptr;
        throw;
    }
    // Null asks for the defaults. The view and projection defaults are worked out from the
    // window's size, so these calls have to follow create_render_window.
    set_world_matrix(nullptr);
    set_view_matrix(nullptr);
    set_projection_matrix(nullptr);
    apply_render_states();
    apply_texture_stage_states();
    apply_sampler_states();
    set_texture_filter(texture_filter_);
    return window_;
}

Render_Window_D3d9* Render_System_D3d9::create_render_window(const std::string& title) {
    const int width = option_int(config_options_, "Width");
    const int height = option_int(config_options_, "Height");
    // Only the exact text "false" gives a window; any other value, "False" or "0" included, means
    // full screen.
    const bool full_screen = config_options_["FullScreen"].value != "false";
    auto* window = new Render_Window_D3d9(GetModuleHandle(nullptr), this);
    if (Root* root = Root::singleton()) window->use_settings(root->window_settings());
    // The window must be known while it makes the device (its size gives the
    // default matrices); a window whose device failed is not handed to anyone.
    window_ = window;
    try {
        window->create(title, static_cast<unsigned int>(width), static_cast<unsigned int>(height), full_screen);
    } catch (...) {
        window_ = nullptr;
        delete window;
        throw;
    }
    return window;
}

// The buffers go first because release_buffers still needs the device to unbind them, and the
// device goes before the interface that made it.
void Render_System_D3d9::shutdown() {
    release_buffers();
    if (device_) device_->Release();
    device_ = nullptr;
    if (d3d_) d3d_->Release();
    d3d_ = nullptr;
}

// Runs at start-up and again after each successful reset. It expects both buffer pointers to be
// free, so release_buffers must come first when buffers exist.
void Render_System_D3d9::initialise_buffer() {
    if (FAILED(device_->CreateVertexBuffer(vertex_buffer_bytes, 0, 0, D3DPOOL_MANAGED, &vertex_buffer_, nullptr))) {
        vertex_buffer_ = nullptr;
        throw render_error("Render_System_D3d9::initialise_buffer() -- CreateVertexBuffer failure ", __LINE__,
                           source_file);
    }
    // A buffer in D3DPOOL_DEFAULT doesn't survive a reset, and Reset fails while one exists. That
    // is why restore_lost_device releases it first and has it filled again here.
    if (FAILED(device_->CreateIndexBuffer(index_buffer_bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                          &index_buffer_, nullptr))) {
        index_buffer_ = nullptr;
        throw render_error("Render_System_D3d9::initialise_buffer() -- CreateIndexBuffer failure ", __LINE__,
                           source_file);
    }
    void* data = nullptr;
    if (FAILED(index_buffer_->Lock(0, 0, &data, 0))) {
        throw render_error("Render_System_D3d9::initialise_buffer() -- Lock IndexBuffer failure ", __LINE__,
                           source_file);
    }
    auto* indices = static_cast<std::uint16_t*>(data);
    // Each quad becomes two triangles that share a diagonal: i = 1 gives 4, 5, 6 and 6, 7, 4. The
    // last quad has base 15996 and ends at index 15999, well within 16 bits.
    for (UINT i = 0; i < quad_count; ++i) {
        const auto base = static_cast<std::uint16_t>(i * 4);
        const std::uint16_t quad[6] = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                       static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3),
                                       base};
        std::memcpy(indices + i * 6, quad, sizeof quad);
    }
    index_buffer_->Unlock();
    device_->SetFVF(vertex_fvf);
    device_->SetStreamSource(0, vertex_buffer_, 0, vertex_stride);
    device_->SetIndices(index_buffer_);
}

// Unbinds each buffer before releasing it, because the device holds its own reference to whatever
// is bound; with the index buffer still held, a reset would fail. Null pointers are skipped, so
// repeated calls do no harm.
void Render_System_D3d9::release_buffers() {
    if (index_buffer_) {
        if (device_) device_->SetIndices(nullptr);
        index_buffer_->Release();
        index_buffer_ = nullptr;
    }
    if (vertex_buffer_) {
        if (device_) device_->SetStreamSource(0, nullptr, 0, vertex_stride);
        vertex_buffer_->Release();
        vertex_buffer_ = nullptr;
    }
}

// Called from begin_scene once the device reports that it can be reset. It rebuilds the buffers
// only; begin_scene then sends the states, matrices and bindings that the reset wiped.
void Render_System_D3d9::restore_lost_device() {
    release_buffers();
    const HRESULT hr = device_->Reset(window_->presentation_parameters());
    // Lost again during the reset: device_lost_ stays true and the buffers stay null, so
    // begin_scene gives up this frame and a later one tries again.
    if (hr == D3DERR_DEVICELOST) return;
    if (FAILED(hr)) throw render_error("Render_System_D3d9::restore_lost_device -- Reset error", __LINE__, source_file);
    initialise_buffer();
    device_lost_ = false;
}

bool Render_System_D3d9::zbuffer() const { return zbuffer_; }
void Render_System_D3d9::set_zbuffer(bool zbuffer) { zbuffer_ = zbuffer; }
bool Render_System_D3d9::texture_filter() const { return texture_filter_; }

// May be called before there is a device: the choice is kept, and initialise and begin_scene apply
// it later.
void Render_System_D3d9::set_texture_filter(bool filter) {
    texture_filter_ = filter;
    if (device_) {
        const DWORD f = filter ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, f);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, f);
    }
}

// Copies the sixteen floats, so the caller's array needn't live on. Like the other two matrices,
// it reaches the device at the next begin_scene and doesn't affect a scene already begun.
void Render_System_D3d9::set_world_matrix(const float* matrix) {
    std::memcpy(world_matrix_, matrix ? matrix : identity, sizeof world_matrix_);
}

void Render_System_D3d9::set_view_matrix(const float* matrix) {
    if (matrix) {
        std::memcpy(view_matrix_, matrix, sizeof view_matrix_);
        return;
    }
    // The default needs a window with a nonzero width and height, since both take part in the
    // divisions below.
    const Size size = window_ ? window_->size() : Size(0, 0);
    const float w = size.width, h = size.height;
    // The width cancels out, leaving h / 2 / tan_15 + 1. At 800x600 that is 300 / 0.2679492 + 1,
    // about 1120.6; at a distance of d - 1 from the eye the view is exactly 600 units high, so one
    // unit matches one pixel of the window's size.
    const float d = (w * 0.5f) / ((w / h) * tan_15) + 1.0f;
    // The eye looks along +z at the middle of the picture. The up vector points to -y, so y grows
    // downwards and the origin is at the top left.
    const D3DXVECTOR3 eye{w * 0.5f, h * 0.5f, -d}, at{w * 0.5f, h * 0.5f, 1.0f}, up{0.0f, -1.0f, 0.0f};
    D3DXMATRIX m;
    D3DXMatrixLookAtRH(&m, &eye, &at, &up);
    std::memcpy(view_matrix_, &m, sizeof view_matrix_);
}

void Render_System_D3d9::set_projection_matrix(const float* matrix) {
    if (matrix) {
        std::memcpy(projection_matrix_, matrix, sizeof projection_matrix_);
        return;
    }
    const Size size = window_ ? window_->size() : Size(0, 0);
    const float w = size.width, h = size.height;
    // The same distance as in set_view_matrix; keep both formulas alike, or the planes no longer
    // surround the picture. At 800x600 the near plane lies about 560 from the eye and the far
    // plane about 2241, which leaves room for z from about -560 to 1120.
    const float d = (w * 0.5f) / ((w / h) * tan_15) + 1.0f;
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovRH(&m, 0.5235988f, w / h, d * 0.5f, d * 2.0f);
    std::memcpy(projection_matrix_, &m, sizeof projection_matrix_);
}

// The blend factors here are those of BLEND_MULTIPLY_ALPHA, and begin_scene sets current_blend_ to
// match. If they change, that record must change too.
void Render_System_D3d9::apply_render_states() {
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // With GREATEREQUAL, a reference of 1 drops only pixels whose alpha is 0; an alpha of 1 out of
    // 255 is still drawn.
    device_->SetRenderState(D3DRS_ALPHAREF, 1);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

// Multiplies the texture by the vertex colour, for colour and alpha alike, so a white opaque
// vertex shows the texture unchanged and a lower vertex alpha fades it.
void Render_System_D3d9::apply_texture_stage_states() {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void Render_System_D3d9::apply_sampler_states() {
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    const DWORD f = texture_filter_ ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, f);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, f);
}

// Changes only the destination factor and the colour operation; the source factor stays SRCALPHA
// in each mode. Take a source of 200 with alpha 128 over a background of 100: the additive modes
// give about 100 + 100 = 200, the alpha modes about 100 + 50 = 150. The ADD modes differ before
// that step, adding the vertex colour to the texture instead of multiplying.
void Render_System_D3d9::apply_blend(Render_Blend blend) {
    if (blend == current_blend_) return;
    switch (blend) {
        case BLEND_MULTIPLY_ADDITIVE:
            device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            break;
        case BLEND_ADD_ADDITIVE:
            device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
            break;
        case BLEND_MULTIPLY_ALPHA:
            device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            break;
        case BLEND_ADD_ALPHA:
            device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
            break;
        default:
            break;  // an unknown mode keeps the states of the last one
    }
    current_blend_ = blend;
}

// Binds only on a change, so other code that binds stage 0 itself would make current_texture_
// wrong and the next draw could use the wrong picture.
void Render_System_D3d9::apply_texture(Render_Texture* texture) {
    if (texture == current_texture_) return;
    current_texture_ = texture;
    if (texture) {
        texture->ckeck_loaded();
        // The cast is unchecked; it relies on the texture having come from create_texture, which
        // makes only this type.
        device_->SetTexture(0, static_cast<Render_Texture_D3d9*>(texture)->get_direct_d3d9_texture());
    } else {
        device_->SetTexture(0, nullptr);
    }
}

// False means that no scene was begun, so the caller must leave out the draws and end_scene for
// this frame. The short sleeps keep a caller that retries at once from spinning while the device
// is away.
bool Render_System_D3d9::begin_scene() {
    if (device_lost_) {
        const HRESULT hr = device_->TestCooperativeLevel();
        if (hr == D3DERR_DEVICELOST) {
            Clock::current()->sleep(50);
            return false;
        }
        // The device is back but unusable until it is reset. The reset may find it lost once more,
        // hence the second look at device_lost_.
        if (hr == D3DERR_DEVICENOTRESET) {
            restore_lost_device();
            if (device_lost_) {
                Clock::current()->sleep(50);
                return false;
            }
        } else if (FAILED(hr)) {
            throw render_error("Render_System_D3d9::begin_scene -- Reset error", __LINE__, source_file);
        } else {
            device_lost_ = false;
        }
    }
    // Sent each frame, since a reset clears them and the setters only store their values.
    device_->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(world_matrix_));
    device_->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(view_matrix_));
    device_->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(projection_matrix_));
    apply_render_states();
    apply_texture_stage_states();
    apply_sampler_states();
    set_texture_filter(texture_filter_);
    device_->SetFVF(vertex_fvf);
    device_->SetStreamSource(0, vertex_buffer_, 0, vertex_stride);
    device_->SetIndices(index_buffer_);
    // The fixed state above is blend mode 2, and a reset leaves no texture bound:
    // the records must say so, or the first quad would skip its texture or blend.
    current_blend_ = BLEND_MULTIPLY_ALPHA;
    if (current_texture_) {
        device_->SetTexture(0, nullptr);
        current_texture_ = nullptr;
    }
    device_->BeginScene();
    return true;
}

void Render_System_D3d9::end_scene() {
    device_->EndScene();
    // A window of another size than the game shows the picture scaled into
    // its rectangle; otherwise Present is the one it always was.
    RECT dest{0, 0, 0, 0};
    const bool scaled = window_ && window_->scales_picture();
    if (scaled) {
        const Rect p = window_->picture_rect();
        dest = RECT{static_cast<LONG>(p.left), static_cast<LONG>(p.top), static_cast<LONG>(p.right),
                    static_cast<LONG>(p.bottom)};
        window_->paint_bars();
    }
    // A null destination fills the whole client area; with a rectangle, Present leaves the window
    // outside it untouched.
    const HRESULT hr = device_->Present(nullptr, scaled ? &dest : nullptr, nullptr, nullptr);
    // Losing the device is expected here, for example when a full-screen program loses focus, so
    // it is only noted for the next begin_scene. Other failures throw.
    if (hr == D3DERR_DEVICELOST) {
        device_lost_ = true;
    } else if (FAILED(hr)) {
        throw render_error("Render_System_D3d9::end_scene -- Error Presenting surfaces", __LINE__, source_file);
    }
}

// Clearing depth as well needs a depth buffer on the device; without one Direct3D refuses the
// whole call, colour included. The colour is read as 0xAARRGGBB.
void Render_System_D3d9::clear(unsigned long color) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, static_cast<D3DCOLOR>(color), 1.0f, 0);
}

// Must run between begin_scene and end_scene. The vertices are copied as raw bytes to the start of
// the buffer, so their layout has to match vertex_fvf.
void Render_System_D3d9::draw_quad(const Render_Quad* quad) {
    apply_texture(quad->texture);
    apply_blend(quad->blend);
    void* data = nullptr;
    if (SUCCEEDED(vertex_buffer_->Lock(0, 0, &data, 0))) {
        std::memcpy(data, quad->vertices, sizeof quad->vertices);
        vertex_buffer_->Unlock();
    }
    // Four vertices and two triangles use just the first six indices, 0 1 2 and 2 3 0, so the
    // vertices must go round the quad in order and not row by row.
    device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
}

void Render_System_D3d9::draw_line(const Render_Line* line) {
    // Unbinds the texture so that the last quad's picture doesn't colour the line, and clears the
    // record so that the next quad binds its own again.
    if (current_texture_) {
        current_texture_ = nullptr;
        device_->SetTexture(0, nullptr);
    }
    apply_blend(line->blend);
    void* data = nullptr;
    if (SUCCEEDED(vertex_buffer_->Lock(0, 0, &data, 0))) {
        std::memcpy(data, line->vertices, sizeof line->vertices);
        vertex_buffer_->Unlock();
    }
    // One line from the first two vertices, without the index buffer.
    device_->DrawPrimitive(D3DPT_LINELIST, 0, 1);
}

void Render_System_D3d9::draw_reserved(const void*) {}

// The new texture is also entered in textures_. It has to be deleted through destroy_texture, or
// the list would keep a dangling pointer that destroy_all_textures deletes again.
Render_Texture* Render_System_D3d9::create_texture(const std::string& filename, const std::string& resource_group) {
    auto* texture = new Render_Texture_D3d9(*this, filename, resource_group);
    textures_.push_back(texture);
    return texture;
}

Render_Texture* Render_System_D3d9::create_texture() {
    auto* texture = new Render_Texture_D3d9(*this);
    textures_.push_back(texture);
    return texture;
}

// A pointer that isn't in the list is ignored, which covers null and a texture this method has
// already destroyed.
void Render_System_D3d9::destroy_texture(Render_Texture* texture) {
    auto it = std::find(textures_.begin(), textures_.end(), texture);
    if (it == textures_.end()) return;
    textures_.erase(it);
    // The texture bound last is unbound, so that no draw uses it and a new
    // texture at the same address is bound afresh.
    if (texture && texture == current_texture_) {
        current_texture_ = nullptr;
        if (device_) device_->SetTexture(0, nullptr);
    }
    delete texture;
}

// Takes the front entry each time instead of iterating, because destroy_texture erases from the
// same list. The loop ends since each front entry is found and removed.
void Render_System_D3d9::destroy_all_textures() {
    while (!textures_.empty()) destroy_texture(textures_.front());
}

// Null before the window has made the device and after shutdown. No reference is added, so the
// caller must not release it.
IDirect3DDevice9* Render_System_D3d9::device() { return device_; }

}  // namespace vemo
