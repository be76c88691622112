// Pieces of the fast rows shared by their SSE2 version (SpanSse2.cpp) and the
// AVX2 one (SpanAvx2.cpp) picked at run time where the processor has it.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "raster/Rasterizer.h"

// The row and pixel steps must inline into their loops whatever the
// inliner's size limits say.
#define VEMO_RASTER_INLINE inline __attribute__((always_inline))

namespace vemo_platform {
namespace raster {

// Linear interpolation of packed texels with an 8-bit weight, both pairs of
// channels at once: (t0 * (256 - f) + t1 * f + 128) >> 8 per channel.
inline std::uint32_t lerp_texel(std::uint32_t t0, std::uint32_t t1, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((t0 & 0x00FF00FFu) * g + (t1 & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag =
        ((((t0 >> 8) & 0x00FF00FFu) * g + ((t1 >> 8) & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

inline std::uint32_t bilinear(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                              std::uint32_t fu, std::uint32_t fv) {
    return lerp_texel(lerp_texel(t00, t10, fu), lerp_texel(t01, t11, fu), fv);
}

enum Fast_Blend { FAST_OPAQUE = 0, FAST_ALPHA = 1, FAST_ADD = 2 };

constexpr double FIXED32 = 4294967296.0;

// floor() without a library call.
inline std::int64_t floor_i64(double x) {
    const auto i = static_cast<std::int64_t>(x);
    return (static_cast<double>(i) > x) ? i - 1 : i;
}
inline std::int64_t round_i64(double x) { return floor_i64(x + 0.5); }
inline std::int64_t to_fixed32(double x) { return floor_i64(x * FIXED32); }

// Edge p -> q of a triangle clockwise on screen, positions in 1/256 pixel: E(i,
// j) = a * i + b * j + c over pixel centres; a pixel is covered where the
// three edges' E >= 0.
inline void edge_function(std::int64_t px, std::int64_t py, std::int64_t qx, std::int64_t qy, std::int64_t* a,
                          std::int64_t* b, std::int64_t* c) {
    const std::int64_t dx = qx - px, dy = qy - py;
    // Top edges (horizontal, running right) and left edges (running up) own
    // the pixel centres on them; other edges do not.
    const bool top_left = (dy == 0 && dx > 0) || dy < 0;
    *a = -dy * 256;
    *b = dx * 256;
    *c = -dx * py + dy * px + (top_left ? 0 : -1);
}

// The columns a triangle covers, row after row, from its edges: at most two
// bound the span on the left and two on the right; a horizontal edge only
// limits the rows. Stepped without branches.
class Row_Walker {
public:
    // Narrows the rows [*row0, *row1] by the triangle's horizontal edges and
    // stands at the new *row0.
    Row_Walker(const Triangle& t, int* row0, int* row1);

    // Narrows [*lo, *hi] to the current row's span, then steps to the next row.
    VEMO_RASTER_INLINE void next(std::int64_t* lo, std::int64_t* hi) {
        *lo = std::max(std::max(left_[0].bound, left_[1].bound), *lo);
        *hi = std::min(std::min(right_[0].bound, right_[1].bound), *hi);
#pragma GCC unroll 2
        for (Bound& e : left_) {
            e.rem -= e.s;
            const std::int64_t m = e.rem >> 63;  // all ones when it went below zero
            e.bound += e.q + (m & 1);
            e.rem += e.a & m;
        }
#pragma GCC unroll 2
        for (Bound& e : right_) {
            e.rem += e.s;
            const std::int64_t m = ~((e.rem - e.a) >> 63);  // all ones when it reached a
            e.bound += e.q + (m & 1);
            e.rem -= e.a & m;
        }
    }

    // A bound: its column in the current row, and how it steps: q columns a
    // row and s / a of a column more, rem counting the fraction.
    struct Bound {
        std::int64_t bound, rem, q, s, a;
    };
    const Bound& left(int k) const { return left_[k]; }
    const Bound& right(int k) const { return right_[k]; }

private:
    Bound left_[2], right_[2];
};

// The texel at (u, v) in 32.32 texel space, wrapped; point or bilinear.
template <bool TEX, bool LINEAR>
inline std::uint32_t fetch(const Span_Params& p, std::int64_t u, std::int64_t v) {
    if (!TEX) return 0xFFFFFFFFu;
    const std::uint32_t ui = static_cast<std::uint32_t>(static_cast<std::uint64_t>(u) >> 32) & p.wmask;
    const std::uint32_t vi = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32) & p.hmask;
    if (!LINEAR) return p.texels[(vi << p.wshift) | ui];
    const std::uint32_t u1 = (ui + 1) & p.wmask, v1 = (vi + 1) & p.hmask;
    const std::uint32_t fu = static_cast<std::uint32_t>(u >> 24) & 0xFFu;
    const std::uint32_t fv = static_cast<std::uint32_t>(v >> 24) & 0xFFu;
    const std::uint32_t* r0 = p.texels + (vi << p.wshift);
    const std::uint32_t* r1 = p.texels + (v1 << p.wshift);
    return bilinear(r0[ui], r0[u1], r1[ui], r1[u1], fu, fv);
}

// The span parameters of a fast triangle (a local copy: stores to the frame
// cannot alias it).
inline Span_Params span_params(const Triangle& t) {
    const State& s = *t.state;
    const Texture* tex = s.texture;
    Span_Params sp;
    const bool textured = t.uses_texture;  // then a power-of-two texture
    sp.texels = textured ? tex->texels : nullptr;
    sp.wmask = textured ? static_cast<std::uint32_t>(tex->width - 1) : 0;
    sp.hmask = textured ? static_cast<std::uint32_t>(tex->height - 1) : 0;
    sp.wshift = textured ? __builtin_ctz(static_cast<unsigned>(tex->width)) : 0;
    sp.du = t.du;
    sp.dv = t.dv;
    for (int k = 0; k < 4; ++k) {
        sp.c[k] = t.c[k];
        sp.dc[k] = t.dc[k];
    }
    sp.alpha_ref = (s.alpha_test && s.alpha_func == Cmp::GREATEREQUAL) ? (s.alpha_ref & 0xFFu) : 0;
    sp.depth = t.dz0;
    return sp;
}

// Where a fast triangle writes depth, if anywhere.
inline std::uint16_t* depth_target(const Target& target, const Triangle& t) {
    return (t.state->depth_test && t.state->depth_write) ? target.depth : nullptr;
}

// The rows [row0, row1] of a triangle on the fast path, with Span drawing
// each row and Walker (a Row_Walker or one that steps alike) bounding it.
template <class Span, class Walker = Row_Walker>
VEMO_RASTER_INLINE void fast_rows(const Target& target, const Triangle& t, int row0, int row1) {
    Walker walk(t, &row0, &row1);
    if (row0 > row1) return;
    std::uint16_t* zbase = depth_target(target, t);
    const Span_Params sp = span_params(t);
    Span span(sp);
    __m128i c = _mm_setzero_si128();
    std::int64_t u = 0, v = 0;
    constexpr int AHEAD = 2;  // rows fetched ahead of the one drawn
    for (int j = row0; j <= row1; ++j) {
        std::int64_t lo = t.col0, hi = t.col1;
        walk.next(&lo, &hi);
        if (lo > hi) continue;
        const int x0 = static_cast<int>(lo), n = static_cast<int>(hi - lo + 1);
        std::uint32_t* row = target.color + static_cast<std::size_t>(j) * target.pitch + x0;
        std::uint16_t* zrow = zbase ? zbase + static_cast<std::size_t>(j) * target.width + x0 : nullptr;
        if (j + AHEAD <= row1) {
            const std::uint32_t* next = row + static_cast<std::size_t>(AHEAD) * target.pitch;
            _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(next + n - 1), _MM_HINT_T0);
            if (zrow) {
                const std::uint16_t* z = zrow + static_cast<std::size_t>(AHEAD) * target.width;
                _mm_prefetch(reinterpret_cast<const char*>(z), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(z + n - 1), _MM_HINT_T0);
            }
        }
        const double px = x0, py = j;
        if (t.uses_texture) {
            // Stepped from (col0, row0) in wrapping arithmetic: only the low
            // bits of the integer part pick a texel.
            const std::uint64_t dx = static_cast<std::uint64_t>(x0 - t.col0), dy = static_cast<std::uint64_t>(j - t.row0);
            u = static_cast<std::int64_t>(static_cast<std::uint64_t>(t.u_ref) + static_cast<std::uint64_t>(t.du) * dx +
                                          static_cast<std::uint64_t>(t.du_row) * dy);
            v = static_cast<std::int64_t>(static_cast<std::uint64_t>(t.v_ref) + static_cast<std::uint64_t>(t.dv) * dx +
                                          static_cast<std::uint64_t>(t.dv_row) * dy);
        }
        if (!t.flat_color) {
            c = _mm_setr_epi32(static_cast<int>(round_i64(t.pc[0].at(px, py, t.x0, t.y0) * 65536.0)),
                               static_cast<int>(round_i64(t.pc[1].at(px, py, t.x0, t.y0) * 65536.0)),
                               static_cast<int>(round_i64(t.pc[2].at(px, py, t.x0, t.y0) * 65536.0)),
                               static_cast<int>(round_i64(t.pc[3].at(px, py, t.x0, t.y0) * 65536.0)));
        }
        span.row(row, zrow, n, target.width - x0, u, v, c);
    }
}

// Picks Entry<TEX, LINEAR, ADD_OP, BLEND, FLAT>::draw for run-time options.
template <template <bool, bool, bool, int, bool> class Entry, bool TEX, bool LINEAR, bool ADD_OP, bool FLAT>
Rows_Fn pick_blend(int blend) {
    switch (blend) {
        case FAST_ALPHA: return &Entry<TEX, LINEAR, ADD_OP, FAST_ALPHA, FLAT>::draw;
        case FAST_ADD: return &Entry<TEX, LINEAR, ADD_OP, FAST_ADD, FLAT>::draw;
        default: return &Entry<TEX, LINEAR, ADD_OP, FAST_OPAQUE, FLAT>::draw;
    }
}

template <template <bool, bool, bool, int, bool> class Entry, bool FLAT>
Rows_Fn pick_texture(bool tex, bool linear, bool add_op, int blend) {
    if (!tex) {
        return add_op ? pick_blend<Entry, false, false, true, FLAT>(blend)
                      : pick_blend<Entry, false, false, false, FLAT>(blend);
    }
    if (linear) {
        return add_op ? pick_blend<Entry, true, true, true, FLAT>(blend) : pick_blend<Entry, true, true, false, FLAT>(blend);
    }
    return add_op ? pick_blend<Entry, true, false, true, FLAT>(blend) : pick_blend<Entry, true, false, false, FLAT>(blend);
}

template <template <bool, bool, bool, int, bool> class Entry>
Rows_Fn pick_rows(bool tex, bool linear, bool add_op, int blend, bool flat) {
    return flat ? pick_texture<Entry, true>(tex, linear, add_op, blend)
                : pick_texture<Entry, false>(tex, linear, add_op, blend);
}

// The fast rows for these options (blend a Fast_Blend, flat for one diffuse
// colour over the triangle): the SSE2 ones, and the AVX2 ones or null where
// the processor lacks AVX2.
Rows_Fn pick_sse2_rows(bool tex, bool linear, bool add_op, int blend, bool flat);
Rows_Fn pick_avx2_rows(bool tex, bool linear, bool add_op, int blend, bool flat);

}  // namespace raster
}  // namespace vemo_platform
