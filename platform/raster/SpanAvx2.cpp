// The fast rows eight pixels at a time with AVX2, chosen at run time. They do
// the same integer arithmetic as the SSE2 ones, so both draw the same pixels.
#include "raster/Span.h"

#if defined(__GNUC__) && defined(__x86_64__)

#include <immintrin.h>

#define VEMO_AVX2 __attribute__((target("avx2")))
// The steps of a row, inlined so that their state stays in registers.
#define VEMO_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace vemo_platform {
namespace raster {

namespace {

VEMO_AVX2 inline __m256i div255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// 16.16 diffuse of four pixels (two per 128-bit lane) to 16-bit lanes.
VEMO_AVX2 inline __m256i diffuse(__m256i a, __m256i b) {
    const __m256i round = _mm256_set1_epi32(0x8000);
    const __m256i d = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(a, round), 16),
                                         _mm256_srai_epi32(_mm256_add_epi32(b, round), 16));
    return _mm256_min_epi16(_mm256_max_epi16(d, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

template <bool ADD_OP>
VEMO_AVX2 inline __m256i combine(__m256i tex, __m256i dif) {
    const __m256i modulated = div255(_mm256_mullo_epi16(tex, dif));
    if (!ADD_OP) return modulated;
    const __m256i alpha_lanes = _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
    const __m256i added = _mm256_min_epi16(_mm256_add_epi16(tex, dif), _mm256_set1_epi16(255));
    return _mm256_blendv_epi8(added, modulated, alpha_lanes);
}

VEMO_AVX2 inline __m256i alpha_of(__m256i src) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, 0xFF), 0xFF);
}

template <int BLEND>
VEMO_AVX2 inline __m256i blend(__m256i src, __m256i dst) {
    if (BLEND == FAST_OPAQUE) return src;
    const __m256i alpha = alpha_of(src);
    if (BLEND == FAST_ALPHA) {
        const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
        return div255(_mm256_add_epi16(_mm256_mullo_epi16(src, alpha), _mm256_mullo_epi16(dst, inv)));
    }
    return div255(_mm256_mullo_epi16(src, alpha));  // added to dst after packing
}

// The high halves of four 64-bit lanes each of a and b, as eight 32-bit lanes
// in the order a0 a1 b0 b1 | a2 a3 b2 b3.
VEMO_AVX2 inline __m256i high_halves(__m256i a, __m256i b) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Rows of pixels eight at a time, the last few under a mask.
template <bool TEX, bool LINEAR, bool ADD_OP, int BLEND, bool FLAT>
struct Span8 {
    const Span_Params& p;
    // Coordinate offsets of pixels 0 1 4 5 and 2 3 6 7, so that the high
    // halves come out in pixel order.
    __m256i du_lo, du_hi, dv_lo, dv_hi, du8, dv8;
    __m256i dc_at[4];  // diffuse offsets of pixels k | k + 4
    __m256i dc8;
    // The flat diffuse's blue and red, green and alpha, a 16-bit lane each in
    // every pixel's 32 bits: a flat row works on the pixels where they lie.
    __m256i dif_br, dif_ga;
    __m256i wmask, hmask;
    __m128i wshift;
    __m256i ref;
    __m128i depth;
    // The row being drawn.
    __m256i u0, u1, v0, v1;
    __m256i c[4];
    std::int64_t u = 0, v = 0;  // of the next pixel, for the bilinear fetch

    VEMO_AVX2 explicit Span8(const Span_Params& params) : p(params) {
        const long long du = p.du, dv = p.dv;
        du_lo = _mm256_set_epi64x(5 * du, 4 * du, du, 0);
        du_hi = _mm256_set_epi64x(7 * du, 6 * du, 3 * du, 2 * du);
        dv_lo = _mm256_set_epi64x(5 * dv, 4 * dv, dv, 0);
        dv_hi = _mm256_set_epi64x(7 * dv, 6 * dv, 3 * dv, 2 * dv);
        du8 = _mm256_set1_epi64x(8 * du);
        dv8 = _mm256_set1_epi64x(8 * dv);
        // Wrapping as the SSE2 span's repeated adds do.
        auto times = [&](int ch, int k) {
            return static_cast<int>(static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(p.dc[ch]));
        };
        if (!FLAT) {
            for (int k = 0; k < 4; ++k) {
                dc_at[k] = _mm256_setr_epi32(times(0, k), times(1, k), times(2, k), times(3, k), times(0, k + 4),
                                             times(1, k + 4), times(2, k + 4), times(3, k + 4));
            }
            dc8 = _mm256_setr_epi32(times(0, 8), times(1, 8), times(2, 8), times(3, 8), times(0, 8), times(1, 8),
                                    times(2, 8), times(3, 8));
        } else {
            const __m256i c0 = _mm256_setr_epi32(p.c[0], p.c[1], p.c[2], p.c[3], p.c[0], p.c[1], p.c[2], p.c[3]);
            alignas(32) std::int16_t d16[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(d16), diffuse(c0, c0));
            auto lanes = [](std::int16_t lo, std::int16_t hi) {
                return static_cast<int>(static_cast<std::uint16_t>(lo) |
                                        static_cast<std::uint32_t>(static_cast<std::uint16_t>(hi)) << 16);
            };
            dif_br = _mm256_set1_epi32(lanes(d16[0], d16[2]));
            dif_ga = _mm256_set1_epi32(lanes(d16[1], d16[3]));
        }
        wmask = _mm256_set1_epi32(static_cast<int>(p.wmask));
        hmask = _mm256_set1_epi32(static_cast<int>(p.hmask));
        wshift = _mm_cvtsi32_si128(p.wshift);
        ref = _mm256_set1_epi16(static_cast<short>(static_cast<int>(p.alpha_ref) - 1));
        depth = _mm_set1_epi16(static_cast<short>(p.depth));
    }

    VEMO_AVX2_INLINE __m256i texels() {
        if (!TEX) return _mm256_set1_epi32(-1);
        alignas(32) std::uint32_t t[8];
        if (LINEAR) {
            for (int k = 0; k < 8; ++k) {
                t[k] = fetch<TEX, LINEAR>(p, u, v);
                u += p.du;
                v += p.dv;
            }
            return _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
        }
        const __m256i ui = _mm256_and_si256(high_halves(u0, u1), wmask);
        const __m256i vi = _mm256_and_si256(high_halves(v0, v1), hmask);
        u0 = _mm256_add_epi64(u0, du8);
        u1 = _mm256_add_epi64(u1, du8);
        v0 = _mm256_add_epi64(v0, dv8);
        v1 = _mm256_add_epi64(v1, dv8);
        // Eight loads beat a gather here.
        _mm256_store_si256(reinterpret_cast<__m256i*>(t), _mm256_or_si256(_mm256_sll_epi32(vi, wshift), ui));
        return _mm256_setr_epi32(static_cast<int>(p.texels[t[0]]), static_cast<int>(p.texels[t[1]]),
                                 static_cast<int>(p.texels[t[2]]), static_cast<int>(p.texels[t[3]]),
                                 static_cast<int>(p.texels[t[4]]), static_cast<int>(p.texels[t[5]]),
                                 static_cast<int>(p.texels[t[6]]), static_cast<int>(p.texels[t[7]]));
    }

    // Eight pixels of one diffuse colour over d, in place: blue and red in
    // one set of 16-bit lanes, green and alpha in another, so that no
    // unpacking or packing is needed. The arithmetic per channel is step's.
    VEMO_AVX2_INLINE __m256i flat_step(__m256i d, __m256i* pass) {
        const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
        const __m256i t = texels();
        const __m256i tex_br = _mm256_and_si256(t, low_bytes), tex_ga = _mm256_srli_epi16(t, 8);
        __m256i src_br = div255(_mm256_mullo_epi16(tex_br, dif_br));
        __m256i src_ga = div255(_mm256_mullo_epi16(tex_ga, dif_ga));
        if (ADD_OP) {
            // Colour added, alpha (the high lane) still modulated.
            const __m256i top = _mm256_set1_epi16(255);
            src_br = _mm256_min_epi16(_mm256_add_epi16(tex_br, dif_br), top);
            src_ga = _mm256_blend_epi16(_mm256_min_epi16(_mm256_add_epi16(tex_ga, dif_ga), top), src_ga, 0xAA);
        }
        // Alpha in both 16-bit lanes of its pixel.
        const __m256i alpha = _mm256_shuffle_epi8(
            src_ga, _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6, 7, 6, 7, 10,
                                     11, 10, 11, 14, 15, 14, 15));
        *pass = _mm256_cmpgt_epi16(alpha, ref);
        __m256i out_br = src_br, out_ga = src_ga;
        if (BLEND == FAST_ALPHA) {
            const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
            out_br = div255(_mm256_add_epi16(_mm256_mullo_epi16(src_br, alpha),
                                             _mm256_mullo_epi16(_mm256_and_si256(d, low_bytes), inv)));
            out_ga = div255(_mm256_add_epi16(_mm256_mullo_epi16(src_ga, alpha),
                                             _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), inv)));
        } else if (BLEND == FAST_ADD) {
            out_br = div255(_mm256_mullo_epi16(src_br, alpha));
            out_ga = div255(_mm256_mullo_epi16(src_ga, alpha));
        }
        __m256i out = _mm256_or_si256(out_br, _mm256_slli_epi16(out_ga, 8));
        if (BLEND == FAST_ADD) out = _mm256_adds_epu8(out, d);
        return _mm256_blendv_epi8(d, out, *pass);
    }

    // Eight pixels over d; pass gets a mask per pixel that passed the alpha
    // test. Rows of one colour take flat_step.
    VEMO_AVX2_INLINE __m256i step(__m256i d, __m256i* pass) {
        if (FLAT) return flat_step(d, pass);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i t = texels();
        const __m256i dif_lo = diffuse(c[0], c[1]);
        const __m256i dif_hi = diffuse(c[2], c[3]);
        for (auto& ck : c) ck = _mm256_add_epi32(ck, dc8);
        // 16-bit lanes: pixels 0 1 | 4 5 and 2 3 | 6 7.
        const __m256i src_lo = combine<ADD_OP>(_mm256_unpacklo_epi8(t, zero), dif_lo);
        const __m256i src_hi = combine<ADD_OP>(_mm256_unpackhi_epi8(t, zero), dif_hi);
        *pass = _mm256_packs_epi16(_mm256_cmpgt_epi16(alpha_of(src_lo), ref),
                                   _mm256_cmpgt_epi16(alpha_of(src_hi), ref));
        __m256i out = _mm256_packus_epi16(blend<BLEND>(src_lo, _mm256_unpacklo_epi8(d, zero)),
                                          blend<BLEND>(src_hi, _mm256_unpackhi_epi8(d, zero)));
        if (BLEND == FAST_ADD) out = _mm256_adds_epu8(out, d);
        return _mm256_blendv_epi8(d, out, *pass);
    }

    // Writes the depth of the pixels set in mask (one per 32-bit lane) and
    // touches no other.
    VEMO_AVX2 void write_depth(std::uint16_t* zdst, __m256i mask) const {
        const auto value = static_cast<std::uint16_t>(_mm_cvtsi128_si32(depth));
        for (auto bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(mask))); bits; bits &= bits - 1) {
            zdst[__builtin_ctz(bits)] = value;
        }
    }

    // Depth of the eight pixels where they passed.
    VEMO_AVX2_INLINE __m128i depth_of(__m128i z, __m256i pass) const {
        // One 16-bit mask per pixel, pixels 0..3 then 4..7.
        const __m256i z16 = _mm256_packs_epi32(pass, pass);
        const __m128i zpass = _mm256_castsi256_si128(_mm256_permute4x64_epi64(z16, _MM_SHUFFLE(3, 1, 2, 0)));
        return _mm_blendv_epi8(z, depth, zpass);
    }

    // The next step starts at texel (ur, vr) with diffuse cr.
    VEMO_AVX2_INLINE void start(std::int64_t ur, std::int64_t vr, __m128i cr) {
        u = ur;
        v = vr;
        u0 = _mm256_add_epi64(_mm256_set1_epi64x(ur), du_lo);
        u1 = _mm256_add_epi64(_mm256_set1_epi64x(ur), du_hi);
        v0 = _mm256_add_epi64(_mm256_set1_epi64x(vr), dv_lo);
        v1 = _mm256_add_epi64(_mm256_set1_epi64x(vr), dv_hi);
        if (!FLAT) {
            const __m256i c0 = _mm256_broadcastsi128_si256(cr);
            for (int k = 0; k < 4; ++k) c[k] = _mm256_add_epi32(c0, dc_at[k]);
        }
    }

    // count pixels from dst, room of them before the row ends.
    VEMO_AVX2 void row(std::uint32_t* dst, std::uint16_t* zdst, int count, int room, std::int64_t ur,
                       std::int64_t vr, __m128i cr) {
        start(ur, vr, cr);
        __m256i pass;
        int i = 0;
        for (; i + 8 <= count; i += 8) {
            auto* d = reinterpret_cast<__m256i*>(dst + i);
            _mm256_storeu_si256(d, step(_mm256_loadu_si256(d), &pass));
            if (zdst) {
                auto* z = reinterpret_cast<__m128i*>(zdst + i);
                _mm_storeu_si128(z, depth_of(_mm_loadu_si128(z), pass));
            }
        }
        const int rest = count - i;
        if (rest == 0) return;
        // The last one to seven pixels: masked loads and stores.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        int* d = reinterpret_cast<int*>(dst + i);
        _mm256_maskstore_epi32(d, mask, step(_mm256_maskload_epi32(d, mask), &pass));
        if (zdst) {
            const __m256i written = _mm256_and_si256(pass, mask);
            if (i + 8 <= room) {
                // The eight lanes stay in this row, which no other thread draws now.
                auto* z = reinterpret_cast<__m128i*>(zdst + i);
                _mm_storeu_si128(z, depth_of(_mm_loadu_si128(z), written));
            } else {
                write_depth(zdst + i, written);
            }
        }
    }
};

// Row_Walker's four bounds stepped at once. A right bound's fraction is
// kept as a - 1 - rem, so that it steps as a left one does: down by s,
// carrying when it goes below zero.
struct Avx2_Walker {
    __m256i bound, rem, q, s, a;

    VEMO_AVX2 Avx2_Walker(const Triangle& t, int* row0, int* row1) {
        const Row_Walker w(t, row0, row1);
        const Row_Walker::Bound &l0 = w.left(0), &l1 = w.left(1), &r0 = w.right(0), &r1 = w.right(1);
        bound = _mm256_setr_epi64x(l0.bound, l1.bound, r0.bound, r1.bound);
        rem = _mm256_setr_epi64x(l0.rem, l1.rem, r0.a - 1 - r0.rem, r1.a - 1 - r1.rem);
        q = _mm256_setr_epi64x(l0.q, l1.q, r0.q, r1.q);
        s = _mm256_setr_epi64x(l0.s, l1.s, r0.s, r1.s);
        a = _mm256_setr_epi64x(l0.a, l1.a, r0.a, r1.a);
    }

    VEMO_AVX2 void next(std::int64_t* lo, std::int64_t* hi) {
        const std::int64_t l0 = _mm256_extract_epi64(bound, 0), l1 = _mm256_extract_epi64(bound, 1);
        const std::int64_t r0 = _mm256_extract_epi64(bound, 2), r1 = _mm256_extract_epi64(bound, 3);
        *lo = std::max(std::max(l0, l1), *lo);
        *hi = std::min(std::min(r0, r1), *hi);
        rem = _mm256_sub_epi64(rem, s);
        const __m256i carry = _mm256_cmpgt_epi64(_mm256_setzero_si256(), rem);  // all ones below zero
        bound = _mm256_add_epi64(_mm256_sub_epi64(bound, carry), q);
        rem = _mm256_add_epi64(rem, _mm256_and_si256(a, carry));
    }
};

// A triangle at most eight columns wide, one diffuse colour: each row's
// coverage comes from the edge functions of all eight columns at once, so no
// edge walk is set up and no span is measured.
template <bool TEX, bool LINEAR, bool ADD_OP, int BLEND>
VEMO_AVX2 __attribute__((noinline)) void narrow_rows(const Target& target, const Triangle& t, int row0, int row1) {
    const Span_Params sp = span_params(t);
    Span8<TEX, LINEAR, ADD_OP, BLEND, true> span(sp);
    std::uint16_t* zbase = depth_target(target, t);
    // Edge functions at row0 in the columns' order 0 1 4 5 | 2 3 6 7, which
    // high_halves turns into pixel order.
    __m256i e_lo[3], e_hi[3], step[3];
    for (int k = 0; k < 3; ++k) {
        std::int64_t a, b, c;
        edge_function(t.px[k], t.py[k], t.px[(k + 1) % 3], t.py[(k + 1) % 3], &a, &b, &c);
        const std::int64_t e = a * t.col0 + b * row0 + c;
        e_lo[k] = _mm256_set_epi64x(e + 5 * a, e + 4 * a, e + a, e);
        e_hi[k] = _mm256_set_epi64x(e + 7 * a, e + 6 * a, e + 3 * a, e + 2 * a);
        step[k] = _mm256_set1_epi64x(b);
    }
    const __m256i columns = _mm256_cmpgt_epi32(_mm256_set1_epi32(t.col1 - t.col0 + 1),
                                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i minus_one = _mm256_set1_epi64x(-1);
    for (int j = row0; j <= row1; ++j) {
        __m256i in_lo = minus_one, in_hi = minus_one;
        for (int k = 0; k < 3; ++k) {
            in_lo = _mm256_and_si256(in_lo, _mm256_cmpgt_epi64(e_lo[k], minus_one));
            in_hi = _mm256_and_si256(in_hi, _mm256_cmpgt_epi64(e_hi[k], minus_one));
            e_lo[k] = _mm256_add_epi64(e_lo[k], step[k]);
            e_hi[k] = _mm256_add_epi64(e_hi[k], step[k]);
        }
        const __m256i mask = _mm256_and_si256(high_halves(in_lo, in_hi), columns);
        if (_mm256_testz_si256(mask, mask)) continue;
        const std::uint64_t dy = static_cast<std::uint64_t>(j - t.row0);
        span.start(static_cast<std::int64_t>(static_cast<std::uint64_t>(t.u_ref) + static_cast<std::uint64_t>(t.du_row) * dy),
                   static_cast<std::int64_t>(static_cast<std::uint64_t>(t.v_ref) + static_cast<std::uint64_t>(t.dv_row) * dy),
                   _mm_setzero_si128());
        int* row = reinterpret_cast<int*>(target.color + static_cast<std::size_t>(j) * target.pitch + t.col0);
        __m256i pass;
        _mm256_maskstore_epi32(row, mask, span.step(_mm256_maskload_epi32(row, mask), &pass));
        if (zbase) {
            span.write_depth(zbase + static_cast<std::size_t>(j) * target.width + t.col0, _mm256_and_si256(pass, mask));
        }
    }
}

template <bool TEX, bool LINEAR, bool ADD_OP, int BLEND, bool FLAT>
struct Avx2_Rows {
    VEMO_AVX2 static void draw(const Target& target, const Triangle& t, int row0, int row1) {
        if (FLAT && t.col1 - t.col0 < 8) return narrow_rows<TEX, LINEAR, ADD_OP, BLEND>(target, t, row0, row1);
        fast_rows<Span8<TEX, LINEAR, ADD_OP, BLEND, FLAT>, Avx2_Walker>(target, t, row0, row1);
    }
};

bool has_avx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}

}  // namespace

Rows_Fn pick_avx2_rows(bool tex, bool linear, bool add_op, int blend, bool flat) {
    if (!has_avx2()) return nullptr;
    return pick_rows<Avx2_Rows>(tex, linear, add_op, blend, flat);
}

}  // namespace raster
}  // namespace vemo_platform

#else

namespace vemo_platform {
namespace raster {
Rows_Fn pick_avx2_rows(bool, bool, bool, int, bool) { return nullptr; }
}  // namespace raster
}  // namespace vemo_platform

#endif
