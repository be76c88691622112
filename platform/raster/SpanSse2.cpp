// The fast rows four pixels at a time with SSE2, which every x86-64 processor
// has: the rows picked where AVX2 is missing.
#include "raster/Span.h"

#include <emmintrin.h>

namespace vemo_platform {
namespace raster {

namespace {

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

template <bool TEX, bool LINEAR, bool ADD_OP, int BLEND, bool FLAT>
struct Sse2_Rows {
    static void draw(const Target& target, const Triangle& t, int row0, int row1) {
        fast_rows<Span4<TEX, LINEAR, ADD_OP, BLEND, FLAT>>(target, t, row0, row1);
    }
};

}  // namespace

Rows_Fn pick_sse2_rows(bool tex, bool linear, bool add_op, int blend, bool flat) {
    return pick_rows<Sse2_Rows>(tex, linear, add_op, blend, flat);
}

}  // namespace raster
}  // namespace vemo_platform
