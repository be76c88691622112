/*
 * Keeps what a game sets in Direct3D's own values and turns it into the executor's draw::State
 * when a draw asks for it. Changes that affect that state raise dirty_; translated() then clears
 * it, moves version_ on and has translate() rebuild the state from the viewport, the render states
 * and stage, sampler and texture 0. Transforms have a version of their own, and stream, index and
 * FVF changes leave dirty_ alone because translate() reads none of them. The state arrays have no
 * initial values, so reset() must run before anything is read.
 */
#include "d3d9/D3D9DeviceState.h"

#include <algorithm>
#include <iterator>

namespace vemo_platform::d3d9 {

namespace {

// The mask strips the modifier flags so that the switch sees the bare source: D3DTA_TEXTURE |
// D3DTA_COMPLEMENT gives Arg::TEXTURE with complement set.
draw::Arg_Spec arg_spec(DWORD value) {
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

// An operation without a case here draws as MODULATE, though the game still reads back the value
// it set.
draw::Op op(DWORD value) {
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

// Relies on draw::Cmp listing its names in Direct3D's order, which starts at 1: D3DCMP_LESSEQUAL
// is 4, and 4 - 1 = 3 is Cmp::LESSEQUAL. Values outside the range, 0 included, pass everything.
draw::Cmp cmp(DWORD value) {
    if (value < D3DCMP_NEVER || value > D3DCMP_ALWAYS) return draw::Cmp::ALWAYS;
    return static_cast<draw::Cmp>(value - D3DCMP_NEVER);
}

// The same shift by one as cmp(): D3DBLEND_SRCALPHA is 5 and becomes 4, Factor::SRCALPHA.
// Reordering draw::Factor would break it without a compile error. Values past SRCALPHASAT become
// ONE.
draw::Factor factor(DWORD value) {
    if (value < D3DBLEND_ZERO || value > D3DBLEND_SRCALPHASAT) return draw::Factor::ONE;
    return static_cast<draw::Factor>(value - D3DBLEND_ZERO);
}

// Only two filters exist on the executor's side, so anything beyond point sampling, anisotropic
// included, is drawn as linear.
draw::Filter filter(DWORD value) {
    return value == D3DTEXF_NONE || value == D3DTEXF_POINT ? draw::Filter::POINT : draw::Filter::LINEAR;
}

draw::Address address_mode(DWORD value) {
    switch (value) {
        case D3DTADDRESS_MIRROR: return draw::Address::MIRROR;
        // draw::Address has no mirror-once mode, so it shares the clamp.
        case D3DTADDRESS_CLAMP:
        case D3DTADDRESS_MIRRORONCE: return draw::Address::CLAMP;
        case D3DTADDRESS_BORDER: return draw::Address::BORDER;
        default: return draw::Address::WRAP;
    }
}

draw::BlendOp blend_op(DWORD value) {
    switch (value) {
        case D3DBLENDOP_SUBTRACT: return draw::BlendOp::SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return draw::BlendOp::REVSUBTRACT;
        case D3DBLENDOP_MIN: return draw::BlendOp::MIN;
        case D3DBLENDOP_MAX: return draw::BlendOp::MAX;
        default: return draw::BlendOp::ADD;
    }
}

}  // namespace

// Zeroes each table first and then writes the exceptions, so a state missing below starts at 0
// rather than at its value from before the Reset.
void Device_State::reset(UINT width, UINT height, bool depth_buffer) {
    // Render states Direct3D does not start at 0.
    static const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } render_defaults[] = {
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_LASTPIXEL, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
        {D3DRS_CLIPPING, TRUE},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
    };
    std::fill(std::begin(render_states_), std::end(render_states_), 0);
    for (const auto& d : render_defaults) render_states_[d.state] = d.value;
    // Depends on the device's buffers, so it can't sit in the constant table above.
    render_states_[D3DRS_ZENABLE] = depth_buffer ? D3DZB_TRUE : D3DZB_FALSE;

    for (DWORD s = 0; s < STAGES; ++s) {
        std::fill(std::begin(stage_states_[s]), std::end(stage_states_[s]), 0);
        // Only stage 0 starts switched on; the others are disabled for both colour and alpha.
        stage_states_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage_states_[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage_states_[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stage_states_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage_states_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage_states_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number.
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
    for (D3DMATRIX& m : transforms_) m = identity;
    // Counts on instead of returning to 1, so whoever remembers an earlier version sees that the
    // matrices changed.
    ++transforms_version_;
    viewport_ = D3DVIEWPORT9{0, 0, width, height, 0.0f, 1.0f};
    fvf_ = 0;
    dirty_ = true;
}

// Clearing each pointer after its Release makes a second call do nothing. The stream's offset and
// stride keep their values.
void Device_State::unbind_all() {
    for (Texture*& t : textures_) {
        if (t) t->Release();
        t = nullptr;
    }
    if (stream_) stream_->Release();
    stream_ = nullptr;
    if (indices_) indices_->Release();
    indices_ = nullptr;
}

// The slots are the ones world(), view() and projection() read by number in the header, so both
// must change together.
int Device_State::transform_index(D3DTRANSFORMSTATETYPE state) {
    switch (state) {
        case D3DTS_WORLD: return 0;
        case D3DTS_VIEW: return 1;
        case D3DTS_PROJECTION: return 2;
    }
    return -1;
}

// Points into transforms_, so a later set_transform() or reset() changes what the caller sees
// through it.
const D3DMATRIX* Device_State::transform(D3DTRANSFORMSTATETYPE state) const {
    const int i = transform_index(state);
    return i < 0 ? nullptr : &transforms_[i];
}

// A transform that isn't kept is dropped silently, and the version stays put. dirty_ isn't raised
// because draw::State holds no matrix.
void Device_State::set_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& m) {
    const int i = transform_index(state);
    if (i < 0) return;
    transforms_[i] = m;
    ++transforms_version_;
}

void Device_State::bind_texture(DWORD stage, Texture* texture) {
    // AddRef comes before Release: when the texture is already bound here and this binding holds
    // its last reference, the other order would destroy it before it is bound again.
    if (texture) texture->AddRef();
    if (textures_[stage]) textures_[stage]->Release();
    textures_[stage] = texture;
    dirty_ = true;
}

// Takes the new reference before dropping the old one, as bind_texture() does. A null buffer
// unbinds, and the offset and stride are stored even then.
void Device_State::bind_stream(Vertex_Buffer* buffer, UINT offset, UINT stride) {
    if (buffer) buffer->AddRef();
    if (stream_) stream_->Release();
    stream_ = buffer;
    stream_offset_ = offset;
    stream_stride_ = stride;
}

void Device_State::bind_indices(Index_Buffer* buffer) {
    if (buffer) buffer->AddRef();
    if (indices_) indices_->Release();
    indices_ = buffer;
}

// depth_buffer is looked at only when something is dirty, so a change in it alone goes unnoticed;
// reset() raises dirty_ and so covers a device whose depth buffer comes or goes. The first call
// translates, taking version_ from 0 to 1. The reference is to state_, which the next translation
// overwrites.
const draw::State& Device_State::translated(bool depth_buffer) {
    if (dirty_) {
        dirty_ = false;
        ++version_;
        translate(depth_buffer);
    }
    return state_;
}

void Device_State::translate(bool depth_buffer) {
    draw::State& s = state_;
    const DWORD* rs = render_states_;
    s.clip_x0 = static_cast<int>(viewport_.X);
    s.clip_y0 = static_cast<int>(viewport_.Y);
    // The right and bottom bounds are exclusive: X = 100 with Width = 200 gives 300, and column
    // 299 is the last one drawn.
    s.clip_x1 = static_cast<int>(viewport_.X + viewport_.Width);
    s.clip_y1 = static_cast<int>(viewport_.Y + viewport_.Height);
    s.texture = textures_[0] ? textures_[0]->view() : nullptr;
    const DWORD* samp = sampler_states_[0];
    s.mag_filter = filter(samp[D3DSAMP_MAGFILTER]);
    s.min_filter = filter(samp[D3DSAMP_MINFILTER]);
    s.address_u = address_mode(samp[D3DSAMP_ADDRESSU]);
    s.address_v = address_mode(samp[D3DSAMP_ADDRESSV]);
    s.border_color = samp[D3DSAMP_BORDERCOLOR];
    // Stages above 0 are stored for the game to read back but don't reach the executor.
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
    s.blend_op = blend_op(rs[D3DRS_BLENDOP]);
    s.color_write_mask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    // Needs both the state and a buffer: a game may enable Z on a device created without one, and
    // then no test is made. Any value but D3DZB_FALSE counts as enabled.
    s.depth_test = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depth_buffer;
    s.depth_write = rs[D3DRS_ZWRITEENABLE] != 0;
    s.depth_func = cmp(rs[D3DRS_ZFUNC]);
    // Any mode other than flat interpolates the colours.
    s.flat_shading = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    // The codes are draw::State's: 1 culls clockwise, 2 counter-clockwise, and any other value
    // culls nothing. The default, D3DCULL_CCW, gives 2.
    s.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW ? 1 : rs[D3DRS_CULLMODE] == D3DCULL_CCW ? 2 : 0;
    s.last_pixel = rs[D3DRS_LASTPIXEL] != 0;
}

}  // namespace vemo_platform::d3d9
