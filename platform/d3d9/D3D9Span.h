// Pieces of the fast span shared by its SSE2 version and the AVX2 one picked
// at run time where the processor has it.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "d3d9/D3D9Rasterizer.h"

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

// ---- The SSE2 span, four pixels a step ----

// round(x / 255) for 16-bit lanes up to 65025: ((x + 128) * 257) >> 16.
inline __m128i div255_epi16(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Diffuse colour of two pixels as 16-bit lanes B, G, R, A, B, G, R, A from
// 16.16 channels, rounded and clamped.
inline __m128i diffuse_pair(__m128i c0, __m128i c1) {
    const __m128i round = _mm_set1_epi32(0x8000);
    const __m128i d = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(c0, round), 16),
                                      _mm_srai_epi32(_mm_add_epi32(c1, round), 16));
    return _mm_min_epi16(_mm_max_epi16(d, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// Stage 0 of two pixels (16-bit lanes): texture times diffuse, or their
// saturated sum for colour with alpha still modulated.
template <bool ADD_OP>
inline __m128i combine_pair(__m128i tex, __m128i dif) {
    const __m128i modulated = div255_epi16(_mm_mullo_epi16(tex, dif));
    if (!ADD_OP) return modulated;
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i added = _mm_min_epi16(_mm_add_epi16(tex, dif), _mm_set1_epi16(255));
    return _mm_or_si128(_mm_and_si128(alpha_lanes, modulated), _mm_andnot_si128(alpha_lanes, added));
}

// The blend of two source pixels over two destination pixels (16-bit lanes).
template <int BLEND>
inline __m128i blend_pair(__m128i src, __m128i dst) {
    if (BLEND == FAST_OPAQUE) return src;
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    if (BLEND == FAST_ALPHA) {
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
        return div255_epi16(_mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, inv)));
    }
    return div255_epi16(_mm_mullo_epi16(src, alpha));  // FAST_ADD: added to dst after packing
}

// Rows of pixels, four at a time: textured, modulated, alpha-tested, blended,
// and depth written where they pass. What does not change along a triangle is
// set up once.
template <bool TEX, bool LINEAR, bool ADD_OP, int BLEND, bool FLAT>
struct Span4 {
    const Span_Params& p;
    __m128i dc1, dc4;  // diffuse steps over one and four pixels
    __m128i dif_flat;  // the constant diffuse of both pixels of a pair
    __m128i ref;
    __m128i depth;
    __m128i c[4];  // diffuse of the next four pixels, 16.16 per channel
    std::int64_t u = 0, v = 0;

    explicit Span4(const Span_Params& params) : p(params) {
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.c));
        dc1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.dc));
        dc4 = _mm_slli_epi32(dc1, 2);
        dif_flat = diffuse_pair(c0, c0);
        ref = _mm_set1_epi16(static_cast<short>(static_cast<int>(p.alpha_ref) - 1));
        depth = _mm_set1_epi16(static_cast<short>(p.depth));
    }

    VEMO_RASTER_INLINE void start(std::int64_t u0, std::int64_t v0, __m128i c0) {
        u = u0;
        v = v0;
        if (!FLAT) {
            c[0] = c0;
            for (int k = 1; k < 4; ++k) c[k] = _mm_add_epi32(c[k - 1], dc1);
        }
    }

    VEMO_RASTER_INLINE void run(std::uint32_t* dst, std::uint16_t* zdst) {
        std::uint32_t t[4];
        for (int k = 0; k < 4; ++k) {
            t[k] = fetch<TEX, LINEAR>(p, u, v);
            u += p.du;
            v += p.dv;
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
        __m128i dif01 = dif_flat, dif23 = dif_flat;
        if (!FLAT) {
            dif01 = diffuse_pair(c[0], c[1]);
            dif23 = diffuse_pair(c[2], c[3]);
            for (auto& ck : c) ck = _mm_add_epi32(ck, dc4);
        }
        const __m128i src01 = combine_pair<ADD_OP>(_mm_unpacklo_epi8(texels, zero), dif01);
        const __m128i src23 = combine_pair<ADD_OP>(_mm_unpackhi_epi8(texels, zero), dif23);
        // Alpha >= ref, as a mask per 32-bit pixel.
        const __m128i a01 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src01, 0xFF), 0xFF);
        const __m128i a23 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src23, 0xFF), 0xFF);
        const __m128i pass = _mm_packs_epi16(_mm_cmpgt_epi16(a01, ref), _mm_cmpgt_epi16(a23, ref));

        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        __m128i out = _mm_packus_epi16(blend_pair<BLEND>(src01, _mm_unpacklo_epi8(d, zero)),
                                       blend_pair<BLEND>(src23, _mm_unpackhi_epi8(d, zero)));
        if (BLEND == FAST_ADD) out = _mm_adds_epu8(out, d);
        out = _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
        if (zdst) {
            const __m128i zpass = _mm_packs_epi32(pass, pass);
            const __m128i z = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(zdst));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(zdst),
                             _mm_or_si128(_mm_and_si128(zpass, depth), _mm_andnot_si128(zpass, z)));
        }
    }

    // count pixels from dst (room of them before the row ends), starting at
    // texel (u0, v0) with diffuse c0.
    VEMO_RASTER_INLINE void row(std::uint32_t* dst, std::uint16_t* zdst, int count, int /*room*/, std::int64_t u0,
                                std::int64_t v0, __m128i c0) {
        start(u0, v0, c0);
        int i = 0;
        for (; i + 4 <= count; i += 4) run(dst + i, zdst ? zdst + i : nullptr);
        const int rest = count - i;
        if (rest == 0) return;
        // The last one to three pixels go through a copy, moved in fixed sizes.
        std::uint32_t d[4] = {};
        std::uint16_t z[4] = {};
        auto copy = [](auto* to, const auto* from, std::uint16_t* zto, const std::uint16_t* zfrom, int n) {
            switch (n) {
                case 3: to[2] = from[2]; if (zto) zto[2] = zfrom[2]; [[fallthrough]];
                case 2: to[1] = from[1]; if (zto) zto[1] = zfrom[1]; [[fallthrough]];
                default: to[0] = from[0]; if (zto) zto[0] = zfrom[0];
            }
        };
        copy(d, dst + i, zdst ? z : nullptr, zdst + i, rest);
        run(d, zdst ? z : nullptr);
        copy(dst + i, d, zdst ? zdst + i : nullptr, z, rest);
    }
};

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
