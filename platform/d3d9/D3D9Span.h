// Pieces of the fast span shared by its SSE2 version and the AVX2 one picked
// at run time where the processor has it.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "d3d9/D3D9Rasterizer.h"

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

// Four pixels: textured, modulated, alpha-tested, blended into dst[0..3], and
// depth written where they pass.
template <bool TEX, bool LINEAR, bool ADD_OP, int BLEND, bool FLAT>
struct Span4 {
    const Span_Params& p;
    __m128i c[4];      // diffuse of the next four pixels, 16.16 per channel
    __m128i dc4;       // diffuse step over four pixels
    __m128i dif_flat;  // the constant diffuse of both pixels of a pair
    __m128i ref;
    __m128i depth;
    std::int64_t u, v;

    explicit Span4(const Span_Params& params) : p(params), u(params.u), v(params.v) {
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.c));
        const __m128i dc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.dc));
        c[0] = c0;
        for (int k = 1; k < 4; ++k) c[k] = _mm_add_epi32(c[k - 1], dc);
        dc4 = _mm_slli_epi32(dc, 2);
        dif_flat = diffuse_pair(c0, c0);
        ref = _mm_set1_epi16(static_cast<short>(static_cast<int>(p.alpha_ref) - 1));
        depth = _mm_set1_epi16(static_cast<short>(p.depth));
    }

    void run(std::uint32_t* dst, std::uint16_t* zdst) {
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
};

template <bool TEX, bool LINEAR, bool ADD_OP, int BLEND, bool FLAT>
inline void fast_span(std::uint32_t* dst, std::uint16_t* zdst, int count, Span_Params& params) {
    // A local copy: stores to the frame cannot alias it, so it stays in registers.
    const Span_Params p = params;
    Span4<TEX, LINEAR, ADD_OP, BLEND, FLAT> span(p);
    int i = 0;
    for (; i + 4 <= count; i += 4) span.run(dst + i, zdst ? zdst + i : nullptr);
    // The last one to three pixels go through a copy, moved in fixed sizes.
    std::uint32_t d[4] = {};
    std::uint16_t z[4] = {};
    auto copy = [&](auto* to, const auto* from, std::uint16_t* zto, const std::uint16_t* zfrom, int n) {
        switch (n) {
            case 3: to[2] = from[2]; if (zto) zto[2] = zfrom[2]; [[fallthrough]];
            case 2: to[1] = from[1]; if (zto) zto[1] = zfrom[1]; [[fallthrough]];
            default: to[0] = from[0]; if (zto) zto[0] = zfrom[0];
        }
    };
    const int rest = count - i;
    if (rest > 0) {
        copy(d, dst + i, zdst ? z : nullptr, zdst + i, rest);
        span.run(d, zdst ? z : nullptr);
        copy(dst + i, d, zdst ? zdst + i : nullptr, z, rest);
    }
}

// The span for these options (blend a Fast_Blend, flat for one diffuse colour
// over the span): the SSE2 one, and the AVX2 one or null where the processor
// lacks AVX2.
Span_Fn pick_sse2_span(bool tex, bool linear, bool add_op, int blend, bool flat);
Span_Fn pick_avx2_span(bool tex, bool linear, bool add_op, int blend, bool flat);

}  // namespace raster
}  // namespace vemo_platform
