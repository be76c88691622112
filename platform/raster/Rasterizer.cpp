#include "raster/Rasterizer.h"

#include "raster/Span.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace vemo_platform {
namespace raster {

namespace {

// Vertex positions are snapped to 1/256 pixel before coverage is decided.
constexpr double SUBPIXEL = 256.0;

// A double as a 64-bit integer, clamped to +-2^62 and NaN taken as 0: the
// attributes of a thin enough triangle grow without bound, and converting a
// double out of range is undefined.
inline std::int64_t saturate_i64(double x) {
    constexpr double LIMIT = 4611686018427387904.0;
    if (!(x == x)) return 0;
    return floor_i64(std::clamp(x, -LIMIT, LIMIT));
}
inline std::int64_t fixed32_saturated(double x) { return saturate_i64(x * FIXED32); }

// A bound, relative to the magnitude of its terms, on the error of a plane
// evaluated in doubles from coefficients computed in doubles (generous: 32
// units in the last place).
constexpr double EVAL_ERROR = 1.0 / 281474976710656.0;  // 2^-48

// floor(x * 2^32) raised past the error of an x whose terms reach magnitude.
inline std::int64_t fixed32_above(double x, double magnitude) {
    // Both parts stay within 2^62, so that the sum holds.
    constexpr std::int64_t RAISE_LIMIT = std::int64_t(1) << 62;
    return fixed32_saturated(x) + std::min(saturate_i64(magnitude * EVAL_ERROR * FIXED32) + 1, RAISE_LIMIT - 1);
}

// round(x / 255) for x in 0..65535, exact (x / 255 never ends in .5).
inline std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline std::uint32_t channel(std::uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

inline std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline std::int64_t floor_div(std::int64_t n, std::int64_t d) {  // d > 0
    std::int64_t q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}


inline bool is_pow2(int v) { return v > 0 && (v & (v - 1)) == 0; }


bool compare(Cmp func, std::uint32_t value, std::uint32_t reference) {
    switch (func) {
        case Cmp::NEVER: return false;
        case Cmp::LESS: return value < reference;
        case Cmp::EQUAL: return value == reference;
        case Cmp::LESSEQUAL: return value <= reference;
        case Cmp::GREATER: return value > reference;
        case Cmp::NOTEQUAL: return value != reference;
        case Cmp::GREATEREQUAL: return value >= reference;
        case Cmp::ALWAYS: return true;
    }
    return true;
}

// ---- Sampling ----

inline int address(int i, int size, Address mode, bool* border) {
    switch (mode) {
        case Address::WRAP: {
            int m = i % size;
            return m < 0 ? m + size : m;
        }
        case Address::MIRROR: {
            int period = 2 * size;
            int m = i % period;
            if (m < 0) m += period;
            return m < size ? m : period - 1 - m;
        }
        case Address::CLAMP: return std::clamp(i, 0, size - 1);
        case Address::BORDER:
            if (i < 0 || i >= size) *border = true;
            return std::clamp(i, 0, size - 1);
    }
    return 0;
}

inline std::uint32_t texel_at(const Texture& t, const State& s, int i, int j) {
    bool border = false;
    const int x = address(i, t.width, s.address_u, &border);
    const int y = address(j, t.height, s.address_v, &border);
    return border ? s.border_color : t.texels[static_cast<std::size_t>(y) * t.width + x];
}


// Chooses the magnification or the minification filter from the texel
// footprint of one pixel step.
Filter choose_filter(const State& s, const Texture& t, double dudx, double dvdx, double dudy, double dvdy) {
    if (s.mag_filter == s.min_filter) return s.mag_filter;
    const double ux = dudx * t.width, vx = dvdx * t.height;
    const double uy = dudy * t.width, vy = dvdy * t.height;
    const double rho2 = std::max(ux * ux + vx * vx, uy * uy + vy * vy);
    return rho2 > 1.0 ? s.min_filter : s.mag_filter;
}

// ---- Texture stage and output merger, one pixel ----

inline std::uint32_t arg_value(const Arg_Spec& a, std::uint32_t diffuse, std::uint32_t texel, std::uint32_t factor) {
    std::uint32_t v = a.arg == Arg::DIFFUSE ? diffuse : a.arg == Arg::TEXTURE ? texel : factor;
    if (a.complement) v = ~v;
    if (a.alpha_replicate) {
        const std::uint32_t al = v >> 24;
        v = pack(al, al, al, al);
    }
    return v;
}

inline std::uint32_t op_channel(Op op, std::uint32_t a, std::uint32_t b) {
    switch (op) {
        case Op::DISABLE:
        case Op::SELECTARG1: return a;
        case Op::SELECTARG2: return b;
        case Op::MODULATE: return div255(a * b);
        case Op::MODULATE2X: return std::min<std::uint32_t>(255, div255(a * b) * 2);
        case Op::MODULATE4X: return std::min<std::uint32_t>(255, div255(a * b) * 4);
        case Op::ADD: return std::min<std::uint32_t>(255, a + b);
        case Op::ADDSIGNED: return static_cast<std::uint32_t>(std::clamp(static_cast<int>(a + b) - 128, 0, 255));
        case Op::SUBTRACT: return static_cast<std::uint32_t>(std::max(static_cast<int>(a) - static_cast<int>(b), 0));
    }
    return a;
}

// Stage 0: colour from the colour operation, alpha from the alpha operation.
// A disabled colour operation passes the diffuse colour on.
inline std::uint32_t combine(const State& s, std::uint32_t diffuse, std::uint32_t texel) {
    std::uint32_t rgb;
    if (s.color_op == Op::DISABLE) {
        rgb = diffuse & 0x00FFFFFFu;
    } else {
        const std::uint32_t a = arg_value(s.color_arg1, diffuse, texel, s.texture_factor);
        const std::uint32_t b = arg_value(s.color_arg2, diffuse, texel, s.texture_factor);
        rgb = (op_channel(s.color_op, channel(a, 16), channel(b, 16)) << 16) |
              (op_channel(s.color_op, channel(a, 8), channel(b, 8)) << 8) |
              op_channel(s.color_op, channel(a, 0), channel(b, 0));
    }
    std::uint32_t alpha;
    if (s.color_op == Op::DISABLE || s.alpha_op == Op::DISABLE) {
        alpha = diffuse >> 24;
    } else {
        const std::uint32_t a = arg_value(s.alpha_arg1, diffuse, texel, s.texture_factor);
        const std::uint32_t b = arg_value(s.alpha_arg2, diffuse, texel, s.texture_factor);
        alpha = op_channel(s.alpha_op, a >> 24, b >> 24);
    }
    return (alpha << 24) | rgb;
}

inline std::uint32_t factor_channel(Factor f, std::uint32_t src, std::uint32_t dst, int shift) {
    const std::uint32_t sa = src >> 24, da = dst >> 24;
    switch (f) {
        case Factor::ZERO: return 0;
        case Factor::ONE: return 255;
        case Factor::SRCCOLOR: return channel(src, shift);
        case Factor::INVSRCCOLOR: return 255 - channel(src, shift);
        case Factor::SRCALPHA: return sa;
        case Factor::INVSRCALPHA: return 255 - sa;
        case Factor::DESTALPHA: return da;
        case Factor::INVDESTALPHA: return 255 - da;
        case Factor::DESTCOLOR: return channel(dst, shift);
        case Factor::INVDESTCOLOR: return 255 - channel(dst, shift);
        case Factor::SRCALPHASAT: return shift == 24 ? 255 : std::min(sa, 255 - da);
    }
    return 255;
}

inline std::uint32_t blend_pixel(const State& s, std::uint32_t src, std::uint32_t dst) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t sc = channel(src, shift), dc = channel(dst, shift);
        const std::uint32_t ps = sc * factor_channel(s.src_blend, src, dst, shift);
        const std::uint32_t pd = dc * factor_channel(s.dest_blend, src, dst, shift);
        std::uint32_t v;
        switch (s.blend_op) {
            case BlendOp::ADD: v = div255(std::min<std::uint32_t>(ps + pd, 65025)); break;
            case BlendOp::SUBTRACT: v = div255(ps > pd ? ps - pd : 0); break;
            case BlendOp::REVSUBTRACT: v = div255(pd > ps ? pd - ps : 0); break;
            case BlendOp::MIN: v = std::min(sc, dc); break;
            case BlendOp::MAX: v = std::max(sc, dc); break;
            default: v = sc; break;
        }
        out |= v << shift;
    }
    return out;
}

inline std::uint32_t write_mask(std::uint32_t m) {
    return ((m & 1) ? 0x00FF0000u : 0) | ((m & 2) ? 0x0000FF00u : 0) | ((m & 4) ? 0x000000FFu : 0) |
           ((m & 8) ? 0xFF000000u : 0);
}

// Alpha test, depth test and write, blending and the colour write mask.
inline void output_pixel(const State& s, std::uint32_t* dst, std::uint16_t* zdst, std::uint32_t color,
                         std::uint16_t depth) {
    if (s.alpha_test && !compare(s.alpha_func, color >> 24, s.alpha_ref & 0xFFu)) return;
    if (zdst) {
        if (!compare(s.depth_func, depth, *zdst)) return;
        if (s.depth_write) *zdst = depth;
    }
    std::uint32_t out = s.blend ? blend_pixel(s, color, *dst) : color;
    if (s.color_write_mask != 0xF) {
        const std::uint32_t m = write_mask(s.color_write_mask);
        out = (out & m) | (*dst & ~m);
    }
    *dst = out;
}

// Both take NaN as 0.
inline std::uint16_t quantize_depth(double z) {
    // Non-negative, so truncation is the floor.
    return static_cast<std::uint16_t>(static_cast<int>((z > 0.0 ? std::min(z, 1.0) : 0.0) * 65535.0 + 0.5));
}

inline std::uint32_t round_channel(double c) {
    const double r = std::floor(c + 0.5);
    return r >= 255.0 ? 255u : r > 0.0 ? static_cast<std::uint32_t>(r) : 0u;
}

// ---- Coverage: edge functions in 1/256 pixel, walked row by row ----

struct Edge_Walk {
    // E(i, j) = a * i + b * j + c over pixel centres; covered where E >= 0.
    std::int64_t a, b, c;
    // Row bound and remainder, stepped exactly from row to row.
    std::int64_t bound, rem, q, s;
};

struct Snapped {
    std::int64_t x, y;
};

// Sets up one edge from p to q of a triangle whose area is positive
// (clockwise on screen, y down); the interior is on the E > 0 side.
void setup_edge(Edge_Walk& e, const Snapped& p, const Snapped& q, int row) {
    edge_function(p.x, p.y, q.x, q.y, &e.a, &e.b, &e.c);
    const std::int64_t r = e.b * row + e.c;
    if (e.a > 0) {
        // Lower bound: i >= ceil(-r / a).
        const std::int64_t n = -r;
        e.bound = -floor_div(-n, e.a);
        e.rem = e.bound * e.a - n;
        e.q = floor_div(-e.b, e.a);
        e.s = -e.b - e.q * e.a;
    } else if (e.a < 0) {
        // Upper bound: i <= floor(r / -a).
        const std::int64_t d = -e.a;
        e.bound = floor_div(r, d);
        e.rem = r - e.bound * d;
        e.q = floor_div(e.b, d);
        e.s = e.b - e.q * d;
    } else {
        e.bound = r;  // horizontal: the row is in when r >= 0
    }
}

struct Setup {
    double x0, y0, inv_area;
    double ex1, ey1, ex2, ey2;  // vertex 1 and 2 relative to vertex 0
    Plane make(double a0, double a1, double a2) const {
        const double d1 = a1 - a0, d2 = a2 - a0;
        return Plane{a0, (d1 * ey2 - d2 * ey1) * inv_area, (d2 * ex1 - d1 * ex2) * inv_area};
    }
};

// The largest sum of the magnitudes of a plane's terms over a triangle's
// rows and columns.
inline double magnitude(const Plane& p, const Triangle& t) {
    const double x = std::max(std::fabs(t.col0 - t.x0), std::fabs(t.col1 - t.x0));
    const double y = std::max(std::fabs(t.row0 - t.y0), std::fabs(t.row1 - t.y0));
    return std::fabs(p.v0) + std::fabs(p.dx) * x + std::fabs(p.dy) * y;
}

// Point sampling picks a texel by the texture coordinates' integer parts, so
// they come from planes through the vertices as given (snapping decides
// coverage only): every pixel centre gets the coordinates an exact
// evaluation gives it. Where the given positions are (nearly) collinear but
// the snapped ones are not, the snapped planes stay. su holds the snapped
// geometry; the planes' origin stays at its first vertex.
void exact_planes(const Setup& su, const Vertex* const* v, Plane* pu, Plane* pv) {
    const double ex1 = static_cast<double>(v[1]->x) - v[0]->x, ey1 = static_cast<double>(v[1]->y) - v[0]->y;
    const double ex2 = static_cast<double>(v[2]->x) - v[0]->x, ey2 = static_cast<double>(v[2]->y) - v[0]->y;
    const double area = ex1 * ey2 - ex2 * ey1;
    if (!(area * su.inv_area > 0.25)) return;
    Setup exact{static_cast<double>(v[0]->x), static_cast<double>(v[0]->y), 1.0 / area, ex1, ey1, ex2, ey2};
    // Moved to the snapped origin, where the triangle's planes start.
    for (auto [plane, a] : {std::pair<Plane*, float Vertex::*>{pu, &Vertex::u}, {pv, &Vertex::v}}) {
        const Plane e = exact.make(v[0]->*a, v[1]->*a, v[2]->*a);
        *plane = Plane{e.at(su.x0, su.y0, exact.x0, exact.y0), e.dx, e.dy};
    }
}

// ---- Whether the fast rows can draw a state ----

bool args_are_texture_and_diffuse(const Arg_Spec& a, const Arg_Spec& b) {
    if (a.complement || a.alpha_replicate || b.complement || b.alpha_replicate) return false;
    return (a.arg == Arg::TEXTURE && b.arg == Arg::DIFFUSE) || (a.arg == Arg::DIFFUSE && b.arg == Arg::TEXTURE);
}

// The blend of the fast span, or -1 when the state needs the general path.
int fast_blend(const State& s) {
    if (s.color_write_mask != 0xF) return -1;
    if (!s.blend) return FAST_OPAQUE;
    if (s.blend_op != BlendOp::ADD || s.src_blend != Factor::SRCALPHA) return -1;
    if (s.dest_blend == Factor::INVSRCALPHA) return FAST_ALPHA;
    if (s.dest_blend == Factor::ONE) return FAST_ADD;
    return -1;
}

}  // namespace

std::uint32_t sample(const Texture& t, const State& s, Filter filter, double u, double v) {
    if (filter == Filter::POINT) {
        const std::int64_t fu = fixed32_saturated(u * t.width), fv = fixed32_saturated(v * t.height);
        return texel_at(t, s, static_cast<int>(fu >> 32), static_cast<int>(fv >> 32));
    }
    const std::int64_t fu = fixed32_saturated(u * t.width - 0.5), fv = fixed32_saturated(v * t.height - 0.5);
    const int i = static_cast<int>(fu >> 32), j = static_cast<int>(fv >> 32);
    const std::uint32_t wu = static_cast<std::uint32_t>(fu >> 24) & 0xFFu;
    const std::uint32_t wv = static_cast<std::uint32_t>(fv >> 24) & 0xFFu;
    return bilinear(texel_at(t, s, i, j), texel_at(t, s, i + 1, j), texel_at(t, s, i, j + 1),
                    texel_at(t, s, i + 1, j + 1), wu, wv);
}

namespace {

// The depth floor after a drawn triangle that writes depth.
void lower_depth_floor(const Target& target, const State& s, std::uint16_t dz0, std::uint16_t dz1,
                       std::uint16_t dz2) {
    if (!s.depth_test || !target.depth || !s.depth_write || !target.depth_floor) return;
    const std::uint16_t lowest = std::min({dz0, dz1, dz2});
    if (lowest < *target.depth_floor) *target.depth_floor = lowest;
}

}  // namespace

bool cover_triangle(const State& s, const Vertex& va, const Vertex& vb, const Vertex& vc, Coverage& c) {
    if (!drawable(va) || !drawable(vb) || !drawable(vc)) return false;
    // Worked out in scalars and stored 16 bytes at a time, as the set-up
    // and the queue read them back: a load that spans two stores stalls.
    const Vertex* v1 = &vb;
    const Vertex* v2 = &vc;
    auto snap = [](float f) { return round_i64(static_cast<double>(f) * SUBPIXEL); };
    const std::int64_t x0 = snap(va.x), y0 = snap(va.y);
    std::int64_t x1 = snap(vb.x), y1 = snap(vb.y), x2 = snap(vc.x), y2 = snap(vc.y);
    const std::int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0) return false;
    // Positive area is clockwise on screen (y grows downwards).
    if ((s.cull == 1 && area > 0) || (s.cull == 2 && area < 0)) return false;
    if (area < 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(v1, v2);
    }
    static_assert(offsetof(Coverage, py) == offsetof(Coverage, px) + 3 * sizeof(std::int64_t), "px, py adjacent");
    auto* xy = reinterpret_cast<__m128i*>(c.px);
    _mm_storeu_si128(xy, _mm_set_epi64x(x1, x0));
    _mm_storeu_si128(xy + 1, _mm_set_epi64x(y0, x2));
    _mm_storeu_si128(xy + 2, _mm_set_epi64x(y2, y1));
    c.v[0] = &va;
    c.v[1] = v1;
    c.v[2] = v2;
    const std::int64_t min_y = std::min({y0, y1, y2});
    const std::int64_t max_y = std::max({y0, y1, y2});
    const std::int64_t min_x = std::min({x0, x1, x2});
    const std::int64_t max_x = std::max({x0, x1, x2});
    c.row0 = static_cast<int>(std::max<std::int64_t>(-floor_div(-min_y, 256), s.clip_y0));
    c.row1 = static_cast<int>(std::min<std::int64_t>(floor_div(max_y, 256), s.clip_y1 - 1));
    c.col0 = static_cast<int>(std::max<std::int64_t>(-floor_div(-min_x, 256), s.clip_x0));
    c.col1 = static_cast<int>(std::min<std::int64_t>(floor_div(max_x, 256), s.clip_x1 - 1));
    return c.row0 <= c.row1 && c.col0 <= c.col1;
}

void order_triangle(const Target& target, const State& s, const Coverage& cov) {
    lower_depth_floor(target, s, quantize_depth(cov.v[0]->z), quantize_depth(cov.v[1]->z),
                      quantize_depth(cov.v[2]->z));
}

bool setup_triangle(const Target& target, const State& s, const Vertex& va, const Vertex& vb, const Vertex& vc,
                    Triangle& t) {
    Coverage cov;
    if (!cover_triangle(s, va, vb, vc, cov)) return false;
    setup_triangle(target, s, cov, t);
    return true;
}

void setup_triangle(const Target& target, const State& s, const Coverage& cov, Triangle& t) {
    const Snapped p[3] = {{cov.px[0], cov.py[0]}, {cov.px[1], cov.py[1]}, {cov.px[2], cov.py[2]}};
    const Vertex* const* v = cov.v;
    t.row0 = cov.row0;
    t.row1 = cov.row1;
    t.col0 = cov.col0;
    t.col1 = cov.col1;
    t.state = &s;
    for (int k = 0; k < 3; ++k) {
        t.px[k] = p[k].x;
        t.py[k] = p[k].y;
    }

    // Attribute planes from the snapped positions.
    Setup su;
    su.x0 = p[0].x / SUBPIXEL;
    su.y0 = p[0].y / SUBPIXEL;
    su.ex1 = p[1].x / SUBPIXEL - su.x0;
    su.ey1 = p[1].y / SUBPIXEL - su.y0;
    su.ex2 = p[2].x / SUBPIXEL - su.x0;
    su.ey2 = p[2].y / SUBPIXEL - su.y0;
    su.inv_area = 1.0 / (su.ex1 * su.ey2 - su.ex2 * su.ey1);
    t.x0 = su.x0;
    t.y0 = su.y0;

    std::uint32_t col[3];
    for (int k = 0; k < 3; ++k) col[k] = s.flat_shading ? v[0]->color : v[k]->color;

    t.affine = v[0]->rhw == v[1]->rhw && v[0]->rhw == v[2]->rhw;
    t.flat_color = col[0] == col[1] && col[0] == col[2];
    const Texture* tex = s.texture;
    t.uses_texture =
        tex && tex->texels && (s.color_op != Op::DISABLE) &&
        (s.color_arg1.arg == Arg::TEXTURE || s.color_arg2.arg == Arg::TEXTURE ||
         (s.alpha_op != Op::DISABLE && (s.alpha_arg1.arg == Arg::TEXTURE || s.alpha_arg2.arg == Arg::TEXTURE)));

    // Perspective-correct attributes are interpolated as value * rhw and rhw.
    const bool affine = t.affine;
    if (!affine) t.q = su.make(v[0]->rhw, v[1]->rhw, v[2]->rhw);
    auto weighted = [&](double a0, double a1, double a2) {
        if (affine) return su.make(a0, a1, a2);
        return su.make(a0 * v[0]->rhw, a1 * v[1]->rhw, a2 * v[2]->rhw);
    };
    t.filter = Filter::POINT;
    Plane pu, pv;
    if (t.uses_texture) {
        pu = weighted(v[0]->u, v[1]->u, v[2]->u);
        pv = weighted(v[0]->v, v[1]->v, v[2]->v);
        if (affine) {
            t.filter = choose_filter(s, *tex, pu.dx, pv.dx, pu.dy, pv.dy);
            if (t.filter == Filter::POINT) exact_planes(su, v, &pu, &pv);
        } else {
            // The footprint at the first vertex decides for the whole triangle.
            const double w = 1.0 / v[0]->rhw;
            t.filter = choose_filter(s, *tex, (pu.dx - v[0]->u * t.q.dx) * w, (pv.dx - v[0]->v * t.q.dx) * w,
                                     (pu.dy - v[0]->u * t.q.dy) * w, (pv.dy - v[0]->v * t.q.dy) * w);
        }
    } else {
        pu = pv = Plane{0, 0, 0};
    }

    // Depth: constant over the triangle when the three vertices agree.
    const bool depth = s.depth_test && target.depth;
    t.dz0 = quantize_depth(v[0]->z);
    const std::uint16_t dz1 = quantize_depth(v[1]->z), dz2 = quantize_depth(v[2]->z);
    t.flat_depth = dz1 == t.dz0 && dz2 == t.dz0;
    bool depth_write_only = false;
    if (depth) {
        const bool always = s.depth_func == Cmp::ALWAYS ||
                            (t.flat_depth && target.depth_floor &&
                             ((s.depth_func == Cmp::LESSEQUAL && t.dz0 <= *target.depth_floor) ||
                              (s.depth_func == Cmp::LESS && t.dz0 < *target.depth_floor)));
        depth_write_only = always && t.flat_depth;
    }
    lower_depth_floor(target, s, t.dz0, dz1, dz2);

    // The fast span needs: affine coordinates, a power-of-two wrapped texture
    // (or none), MODULATE or ADD of texture and diffuse, alpha MODULATE, alpha
    // test GREATEREQUAL (or off), a fast blend and no depth test to run.
    t.fast = nullptr;
    const int fb = fast_blend(s);
    const bool tex_ok = !t.uses_texture || (is_pow2(tex->width) && is_pow2(tex->height) &&
                                            s.address_u == Address::WRAP && s.address_v == Address::WRAP);
    // A disabled stage without a texture draws the diffuse colour and alpha,
    // which is what the untextured MODULATE rows draw.
    const bool passes_diffuse = s.color_op == Op::DISABLE && !t.uses_texture;
    const bool ops_ok = passes_diffuse || ((s.color_op == Op::MODULATE || s.color_op == Op::ADD) &&
                                           args_are_texture_and_diffuse(s.color_arg1, s.color_arg2) &&
                                           s.alpha_op == Op::MODULATE &&
                                           args_are_texture_and_diffuse(s.alpha_arg1, s.alpha_arg2));
    const bool test_ok = !s.alpha_test || s.alpha_func == Cmp::GREATEREQUAL || s.alpha_func == Cmp::ALWAYS;
    const bool depth_ok = !depth || depth_write_only;
    if (affine && fb >= 0 && tex_ok && ops_ok && test_ok && depth_ok) {
        const bool linear = t.filter == Filter::LINEAR, add_op = s.color_op == Op::ADD;
        t.fast = pick_avx2_rows(t.uses_texture, linear, add_op, fb, t.flat_color);
        if (!t.fast) t.fast = pick_sse2_rows(t.uses_texture, linear, add_op, fb, t.flat_color);
        t.u_ref = t.v_ref = t.du = t.dv = t.du_row = t.dv_row = 0;
        if (t.uses_texture) {
            // The start and the steps are rounded up, the start past the error
            // of its evaluation: stepped coordinates are then never below the
            // exact ones and at most a few 2^-32 texel above them per pixel
            // stepped, so a pixel
            // centre on a texel boundary (or just past it) picks the texel an
            // exact evaluation picks.
            const double w = tex->width, h = tex->height, half = linear ? 0.5 : 0.0;
            t.u_ref = fixed32_above(pu.at(t.col0, t.row0, t.x0, t.y0) * w - half, magnitude(pu, t) * w);
            t.v_ref = fixed32_above(pv.at(t.col0, t.row0, t.x0, t.y0) * h - half, magnitude(pv, t) * h);
            t.du = saturate_i64(pu.dx * w * FIXED32) + 1;
            t.dv = saturate_i64(pv.dx * h * FIXED32) + 1;
            t.du_row = saturate_i64(pu.dy * w * FIXED32) + 1;
            t.dv_row = saturate_i64(pv.dy * h * FIXED32) + 1;
            // The wrapped power-of-two texture repeats every w (h) texels, so the
            // start is taken modulo that (below 2^45): across a row of at most
            // 2^14 pixels the spans' signed sums then stay below 2^63 for
            // steps up to 2^47 (32768 texels a pixel); steeper ones take the
            // general path.
            t.u_ref &= (static_cast<std::int64_t>(tex->width) << 32) - 1;
            t.v_ref &= (static_cast<std::int64_t>(tex->height) << 32) - 1;
            constexpr std::int64_t STEP_LIMIT = std::int64_t(1) << 47;
            for (std::int64_t step : {t.du, t.dv, t.du_row, t.dv_row}) {
                if (step > STEP_LIMIT || step < -STEP_LIMIT) t.fast = nullptr;
            }
        }
        for (int k = 0; k < 4; ++k) t.c[k] = static_cast<std::int32_t>(channel(col[0], 8 * k) << 16);
    }
    if (!t.fast) {
        // Raised past their evaluation's error, as the fast rows' start is.
        t.pu = pu;
        t.pv = pv;
        t.pu.v0 += magnitude(pu, t) * EVAL_ERROR;
        t.pv.v0 += magnitude(pv, t) * EVAL_ERROR;
    }
    if (!t.fast || !t.flat_color) {
        for (int k = 0; k < 4; ++k) {
            t.pc[k] = weighted(channel(col[0], 8 * k), channel(col[1], 8 * k), channel(col[2], 8 * k));
        }
    }
    if (t.fast) {
        for (int k = 0; k < 4; ++k) {
            t.dc[k] = t.flat_color ? 0 : static_cast<std::int32_t>(round_i64(t.pc[k].dx * 65536.0));
        }
    } else if (!t.flat_depth) {
        t.pz = su.make(v[0]->z, v[1]->z, v[2]->z);
    }
}

Row_Walker::Row_Walker(const Triangle& t, int* first_row, int* last_row) {
    const int row0 = *first_row;
    const Snapped p[3] = {{t.px[0], t.py[0]}, {t.px[1], t.py[1]}, {t.px[2], t.py[2]}};
    int nl = 0, nr = 0;
    for (int k = 0; k < 3; ++k) {
        Edge_Walk e;
        setup_edge(e, p[k], p[(k + 1) % 3], row0);
        if (e.a > 0) {
            left_[nl++] = Bound{e.bound, e.rem, e.q, e.s, e.a};
        } else if (e.a < 0) {
            right_[nr++] = Bound{e.bound, e.rem, e.q, e.s, -e.a};
        } else if (e.b > 0) {
            // In from the first row where b * row + c >= 0.
            const std::int64_t c = e.bound - e.b * row0;
            *first_row = static_cast<int>(std::max<std::int64_t>(*first_row, -floor_div(c, e.b)));
        } else {
            const std::int64_t c = e.bound - e.b * row0;
            *last_row = static_cast<int>(std::min<std::int64_t>(*last_row, floor_div(c, -e.b)));
        }
    }
    // Unused slots bound nothing and never move.
    for (; nl < 2; ++nl) left_[nl] = Bound{INT32_MIN, 0, 0, 0, 1};
    for (; nr < 2; ++nr) right_[nr] = Bound{INT32_MAX, 0, 0, 0, 1};
    for (int j = row0; j < *first_row && j <= *last_row; ++j) {
        std::int64_t lo = 0, hi = 0;
        next(&lo, &hi);
    }
}

void draw_rows(const Target& target, const Triangle& t, int y_begin, int y_end) {
    int row0 = std::max(t.row0, y_begin), row1 = std::min(t.row1, y_end - 1);
    if (row0 > row1) return;
    if (t.fast) {
        t.fast(target, t, row0, row1);
        return;
    }
    Row_Walker walk(t, &row0, &row1);
    if (row0 > row1) return;

    const State& s = *t.state;
    const Texture* tex = s.texture;
    std::uint16_t* depth = s.depth_test ? target.depth : nullptr;

    // The general path: every state, one pixel at a time.
    for (int j = row0; j <= row1; ++j) {
        std::int64_t lo = t.col0, hi = t.col1;
        walk.next(&lo, &hi);
        if (lo > hi) continue;
        const int x0 = static_cast<int>(lo), n = static_cast<int>(hi - lo + 1);
        std::uint32_t* row = target.color + static_cast<std::size_t>(j) * target.pitch;
        std::uint16_t* zrow = depth ? depth + static_cast<std::size_t>(j) * target.width : nullptr;
        const double py = j;
        for (int i = 0; i < n; ++i) {
            const double x = x0 + i;
            double uu = t.pu.at(x, py, t.x0, t.y0), vv = t.pv.at(x, py, t.x0, t.y0);
            double cc[4];
            for (int k = 0; k < 4; ++k) cc[k] = t.pc[k].at(x, py, t.x0, t.y0);
            if (!t.affine) {
                const double w = 1.0 / t.q.at(x, py, t.x0, t.y0);
                uu *= w;
                vv *= w;
                for (double& c : cc) c *= w;
            }
            const std::uint32_t diffuse = (round_channel(cc[3]) << 24) | (round_channel(cc[2]) << 16) |
                                          (round_channel(cc[1]) << 8) | round_channel(cc[0]);
            const std::uint32_t texel = t.uses_texture ? sample(*tex, s, t.filter, uu, vv) : 0xFFFFFFFFu;
            const std::uint16_t dz = t.flat_depth ? t.dz0 : quantize_depth(t.pz.at(x, py, t.x0, t.y0));
            output_pixel(s, row + x0 + i, zrow ? zrow + x0 + i : nullptr, combine(s, diffuse, texel), dz);
        }
    }
}

void draw_triangle(const Target& target, const State& state, const Vertex& a, const Vertex& b, const Vertex& c) {
    Triangle t;
    if (setup_triangle(target, state, a, b, c, t)) draw_rows(target, t, t.row0, t.row1 + 1);
}

void setup_line(const Target& target, const State& s, const Vertex& a, const Vertex& b) {
    if (!s.depth_test || !s.depth_write || !target.depth || !target.depth_floor) return;
    // Depth along the line lies between the ends' depths.
    const std::uint16_t lowest = std::min(quantize_depth(a.z), quantize_depth(b.z));
    if (lowest < *target.depth_floor) *target.depth_floor = lowest;
}

void draw_line(const Target& target, const State& s, const Vertex& a, const Vertex& b) {
    setup_line(target, s, a, b);
    draw_line(target, s, a, b, s.clip_y0, s.clip_y1);
}

void draw_line(const Target& target, const State& s, const Vertex& a, const Vertex& b, int y_begin, int y_end) {
    if (!drawable(a) || !drawable(b)) return;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const bool x_major = std::fabs(dx) >= std::fabs(dy);
    const double start = x_major ? a.x : a.y, end = x_major ? b.x : b.y;
    const double length = x_major ? dx : dy;
    // Pixels along the major axis from the start pixel up to the end pixel; the
    // end pixel only when the last pixel is drawn.
    const long first = std::lround(std::floor(start + 0.5));
    const long last = std::lround(std::floor(end + 0.5));
    const long dir = last >= first ? 1 : -1;
    const long stop = s.last_pixel ? last + dir : last;
    if (first == stop) return;

    const Texture* tex = s.texture && s.texture->texels ? s.texture : nullptr;
    const Filter filter = tex ? s.mag_filter : Filter::POINT;
    std::uint16_t* depth = s.depth_test ? target.depth : nullptr;
    const bool affine = a.rhw == b.rhw;
    const long row_lo = std::max(s.clip_y0, y_begin), row_hi = std::min(s.clip_y1, y_end);

    for (long m = first; m != stop; m += dir) {
        const double t = length == 0.0 ? 0.0 : std::clamp((m - start) / length, 0.0, 1.0);
        const double minor = x_major ? a.y + t * dy : a.x + t * dx;
        const long n = std::lround(std::floor(minor + 0.5));
        const long x = x_major ? m : n, y = x_major ? n : m;
        if (x < s.clip_x0 || x >= s.clip_x1 || y < row_lo || y >= row_hi) continue;

        // Perspective-correct weight of the end point.
        double tw = t;
        if (!affine) {
            const double qa = (1.0 - t) * a.rhw, qb = t * b.rhw;
            tw = qb / (qa + qb);
        }
        std::uint32_t diffuse = 0;
        for (int k = 0; k < 32; k += 8) {
            const double c = channel(a.color, k) + tw * (static_cast<double>(channel(b.color, k)) - channel(a.color, k));
            diffuse |= round_channel(s.flat_shading ? channel(a.color, k) : c) << k;
        }
        const double uu = a.u + tw * (b.u - a.u), vv = a.v + tw * (b.v - a.v);
        const std::uint32_t texel = tex ? sample(*tex, s, filter, uu, vv) : 0xFFFFFFFFu;
        const std::uint16_t dz = quantize_depth(a.z + t * (static_cast<double>(b.z) - a.z));
        std::uint16_t* zp = depth ? depth + static_cast<std::size_t>(y) * target.width + x : nullptr;
        output_pixel(s, target.color + static_cast<std::size_t>(y) * target.pitch + x, zp,
                     combine(s, diffuse, texel), dz);
    }
}

}  // namespace raster
}  // namespace vemo_platform
