/*
 * Turns the vertices of one draw call into screen-space triangles and lines. decode_layout() has
 * to succeed for the current state before draw(), which snapshots that state, loads each
 * primitive's vertices through a small cache and passes them to triangle() or line(). Those
 * reject, clip or accept the primitive by its outside bits, then project what is left and hand it
 * to the executor. Pre-transformed vertices take the same route but skip the matrix, the clipper
 * and the viewport mapping.
 */
#include "d3d9/D3D9VertexPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vemo_platform::d3d9 {

namespace {

// Primitives reaching up to this many times the clip volume's half-extent are
// drawn unclipped (the rasterizer keeps to the pixels); only farther ones are cut.
constexpr double GUARD_BAND = 64.0;

}  // namespace

bool Vertex_Path::decode_layout(const Device_State& state) {
    // The layout changes only with the FVF or the texture coordinate index.
    const DWORD fvf = state.fvf();
    const DWORD index_state = state.stage_state(0, D3DTSS_TEXCOORDINDEX);
    // Only a successful decode is remembered; an undrawable format is examined again, and refused
    // again, on the next call.
    if (layout_valid_ && fvf == layout_fvf_ && index_state == layout_index_) return true;
    layout_valid_ = false;
    layout_fvf_ = fvf;
    layout_index_ = index_state;
    Layout l;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    int offset;
    if (position == D3DFVF_XYZ) {
        offset = 12;
    } else if (position == D3DFVF_XYZRHW) {
        offset = 16;
        l.rhw = true;
    } else {
        return false;
    }
    // Parts lie in a fixed order, so even those not used here must advance the offset. Position,
    // diffuse and one two-float coordinate set give diffuse at 12, texcoord at 16 and a size of
    // 24.
    if (fvf & D3DFVF_NORMAL) offset += 12;
    if (fvf & D3DFVF_PSIZE) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The high word of this state holds coordinate generation flags, so the set number is taken
    // from the low word. If the format has no such set, texcoord stays -1 and fetch() yields 0, 0.
    const DWORD index = index_state & 0xFFFF;
    for (DWORD i = 0; i < sets; ++i) {
        static const int floats[4] = {2, 3, 4, 1};
        // Each set has a two-bit size code from bit 16 up, and the codes are not in order of size:
        // 0 means two floats, 3 means one.
        const int size = floats[(fvf >> (16 + 2 * i)) & 3] * 4;
        if (i == index) l.texcoord = offset;
        offset += size;
    }
    l.size = static_cast<UINT>(offset);
    layout_ = l;
    layout_valid_ = true;
    return true;
}

// Takes from the state what the other methods read during this draw. A stream must be bound, as it
// is dereferenced here, and the layout must already be decoded because the alpha rule tests
// layout_.diffuse. Stream and executor are borrowed, not owned.
void Vertex_Path::begin(const Device_State& state, draw::Executor& executor) {
    update_mvp(state);
    executor_ = &executor;
    stream_ = &state.stream()->data();
    stream_offset_ = state.stream_offset();
    stream_stride_ = state.stream_stride();
    viewport_ = state.viewport();
    clipping_ = state.render_state(D3DRS_CLIPPING) != 0;
    lighting_ = state.render_state(D3DRS_LIGHTING) != 0;
    // No lights and the default material: only the vertex alpha survives.
    lit_vertex_alpha_ = state.render_state(D3DRS_COLORVERTEX) && layout_.diffuse >= 0 &&
                        state.render_state(D3DRS_DIFFUSEMATERIALSOURCE) == D3DMCS_COLOR1;
}

void Vertex_Path::update_mvp(const Device_State& state) {
    // The product is rebuilt only when the transforms' version has moved, so successive draws with
    // the same matrices reuse it.
    if (mvp_version_ == state.transforms_version()) return;
    mvp_version_ = state.transforms_version();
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
        for (int c = 0; c < 4; ++c) a[r][c] = state.world().m[r][c];
    }
    // Vertices are row vectors, so the order is world, then view, then projection; fetch()
    // accordingly sums down the columns of mvp_.
    mul(a, state.view().m, b);
    mul(b, state.projection().m, mvp_);
}

// Reads one vertex of the stream into clip space (or screen space for
// pre-transformed vertices, with w = 1 / rhw).
bool Vertex_Path::fetch(std::int64_t index, Clip_Vertex& out) const {
    const auto& data = *stream_;
    // Worked out in 64 bits so that a large index times the stride cannot wrap past the bounds
    // test. With stride and size 24 and a 96-byte stream, index 3 ends exactly at 96 and is read,
    // while index 4 would end at 120 and is refused.
    const std::int64_t offset = static_cast<std::int64_t>(stream_offset_) + index * stream_stride_;
    if (index < 0 || offset < 0 ||
        offset + static_cast<std::int64_t>(layout_.size) > static_cast<std::int64_t>(data.size())) {
        return false;
    }
    const std::uint8_t* p = data.data() + offset;
    float pos[4] = {0, 0, 0, 1};
    // Copied with memcpy because stream offset and stride need not leave the floats aligned.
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
        // An rhw of zero has no reciprocal, so w becomes 1.
        out.w = pos[3] != 0.0f ? 1.0 / pos[3] : 1.0;
    } else {
        const double x = pos[0], y = pos[1], z = pos[2];
        out.x = x * mvp_[0][0] + y * mvp_[1][0] + z * mvp_[2][0] + mvp_[3][0];
        out.y = x * mvp_[0][1] + y * mvp_[1][1] + z * mvp_[2][1] + mvp_[3][1];
        out.z = x * mvp_[0][2] + y * mvp_[1][2] + z * mvp_[2][2] + mvp_[3][2];
        out.w = x * mvp_[0][3] + y * mvp_[1][3] + z * mvp_[2][3] + mvp_[3][3];
        // With lighting on, a diffuse of 0x80FF0000 becomes 0x80000000 if the vertex alpha is
        // kept, and 0 otherwise.
        if (lighting_) color = lit_vertex_alpha_ ? (color & 0xFF000000u) : 0;
    }
    out.color = color;
    out.color_exact = true;
    out.u = uv[0];
    out.v = uv[1];
    return true;
}

draw::Vertex Vertex_Path::project(const Clip_Vertex& c) const {
    draw::Vertex v;
    std::uint32_t color = c.color;
    // A colour that clipping never blended passes through bit for bit. A blended one is rounded to
    // nearest and clamped per channel, so 127.5 becomes 128.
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
    // Divides by w, then maps -1..1 onto the viewport with y flipped, since screen rows grow
    // downwards. In a 640 by 480 viewport at the origin, 0.5, 0.5 lands on x 480, y 120. Callers
    // must have ruled out w at or near zero.
    const double rhw = 1.0 / c.w;
    v.x = static_cast<float>(viewport_.X + (1.0 + c.x * rhw) * viewport_.Width * 0.5);
    v.y = static_cast<float>(viewport_.Y + (1.0 - c.y * rhw) * viewport_.Height * 0.5);
    v.z = static_cast<float>(viewport_.MinZ + c.z * rhw * (viewport_.MaxZ - viewport_.MinZ));
    v.rhw = static_cast<float>(rhw);
    return v;
}

// Outside bits: 1 near, 2 far, 4..32 the guard band, 64 w <= 0.
unsigned Vertex_Path::outcode(const Clip_Vertex& c) const {
    // Already in screen space, so there is no clip volume to test; a zero code sends these
    // vertices straight to project().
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

// Signed distance to a clip plane, zero or more being inside. Plane n goes with bit 1 << n of
// outcode(), and the two must change together, as triangle() picks planes by those bits. Each
// distance is linear in the coordinates, which is what lets the callers find a crossing by simple
// proportion.
double Vertex_Path::plane_distance(const Clip_Vertex& c, int plane) {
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

Vertex_Path::Clip_Vertex Vertex_Path::lerp(const Clip_Vertex& a, const Clip_Vertex& b, double t) {
    Clip_Vertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    // channel() unpacks an unblended colour and returns the doubles of a blended one, so a vertex
    // cut by several planes is not rounded between cuts.
    for (int k = 0; k < 4; ++k) r.c[k] = a.channel(k) + (b.channel(k) - a.channel(k)) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    r.color = 0;
    r.color_exact = false;
    return r;
}

// Projects on first use and keeps the result in the slot, so rejected vertices cost no division
// and shared ones cost a single one.
const draw::Vertex& Vertex_Path::screen(Vertex_Slot& v) const {
    if (!v.projected) {
        v.screen = project(v.clip);
        v.projected = true;
    }
    return v.screen;
}

void Vertex_Path::triangle(Vertex_Slot& va, Vertex_Slot& vb, Vertex_Slot& vc) {
    const unsigned ca = va.code, cb = vb.code, cc = vc.code;
    // A bit set in all three codes means the whole triangle lies beyond one plane. This test comes
    // before the clipping state is looked at.
    if ((ca & cb & cc) != 0) return;
    if ((ca | cb | cc) == 0 || !clipping_) {
        // Reached with bits set only when clipping is off; a vertex with w at or below zero cannot
        // be projected, so the triangle is dropped.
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
            // The edge changes sides, so the crossing point is added: distances of 3 and -1 put it
            // at t = 3 / 4. Signs differ here, so the divisor is not zero.
            if ((dp >= 0) != (dq >= 0) && m < 16) poly[1 - cur][m++] = lerp(p, q, dp / (dp - dq));
        }
        cur = 1 - cur;
        n = m;
    }
    if (n < 3) return;
    // The cut polygon is convex and is drawn as a fan around its first vertex, which keeps the
    // winding; five vertices make three triangles.
    const draw::Vertex first = project(poly[cur][0]);
    draw::Vertex prev = project(poly[cur][1]);
    for (int i = 2; i < n; ++i) {
        const draw::Vertex next = project(poly[cur][i]);
        executor_->triangle(first, prev, next);
        prev = next;
    }
}

void Vertex_Path::line(const Clip_Vertex& a, const Clip_Vertex& b) {
    Clip_Vertex p = a, q = b;
    const unsigned ca = outcode(p), cb = outcode(q);
    if ((ca & cb) != 0) return;
    if (ca | cb) {
        // Each cut moves one end onto the plane and later planes test the shortened line. A line
        // left wholly outside some plane on the way is dropped.
        for (int plane = 0; plane < 7; ++plane) {
            const double dp = plane_distance(p, plane), dq = plane_distance(q, plane);
            if (dp < 0 && dq < 0) return;
            if (dp < 0) p = lerp(p, q, dp / (dp - dq));
            else if (dq < 0) q = lerp(p, q, dp / (dp - dq));
        }
    }
    executor_->line(project(p), project(q));
}

// Depends on decode_layout() having accepted this state. A primitive with an index or vertex out
// of range is skipped while the rest are still drawn, and the result stays D3D_OK.
HRESULT Vertex_Path::draw(const Device_State& state, draw::Executor& executor, D3DPRIMITIVETYPE type,
                          const Index_Buffer* ib, INT base, UINT start, UINT count) {
    begin(state, executor);
    const std::uint8_t* index_data = ib ? ib->data().data() : nullptr;
    const std::size_t index_size = ib && ib->format() == D3DFMT_INDEX32 ? 4 : 2;
    const std::size_t index_count = ib ? ib->data().size() / index_size : 0;
    // Maps the k-th vertex of the draw to its place in the stream. Without an index buffer that is
    // start + k and base is unused; with one, start counts indices and base is added to the value
    // read, so base 100 and index 2 give vertex 102.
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
                // Odd triangles of a strip run the other way round, so their first two vertices
                // are swapped to keep one winding: triangle 1 is passed as 2, 1, 3.
                if (t & 1) triangle(*v[1], *v[0], *v[2]);
                else triangle(*v[0], *v[1], *v[2]);
            }
            break;
        case D3DPT_TRIANGLEFAN:
            for (UINT t = 0; t < count; ++t) {
                // Vertex 0 is loaded anew for each triangle because another vertex may have taken
                // its cache entry since.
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

}  // namespace vemo_platform::d3d9
