// The AVX2 rows must draw exactly what the SSE2 rows draw, for every option
// of the fast path and every span length (eight-wide steps, masked tails and
// short spans, and the narrow triangles drawn from edge functions).
// Our rasterizer's own rows: Linux only (Windows draws with the real Direct3D).
#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "raster/Span.h"

using namespace vemo_platform::raster;

namespace {

struct Buffers {
    std::vector<std::uint32_t> color;
    std::vector<std::uint16_t> depth;
    std::uint16_t floor = 0xFFFF;
    Target target(int w, int h) {
        Target t;
        t.color = color.data();
        t.pitch = w;
        t.depth = depth.data();
        t.width = w;
        t.height = h;
        t.depth_floor = &floor;
        return t;
    }
};

TEST(SpanTest, Avx2RowsDrawWhatSse2RowsDraw) {
    if (!pick_avx2_rows(true, false, false, FAST_ALPHA, true)) GTEST_SKIP() << "no AVX2 on this processor";
    constexpr int W = 97, H = 61;
    std::mt19937 rng(17);
    std::vector<std::uint32_t> texels(32 * 16);
    for (auto& t : texels) t = rng();
    for (int k = 0; k < 60; ++k) texels[rng() % texels.size()] &= 0x00FFFFFF;  // alpha 0: cut by the test
    Texture texture{texels.data(), 32, 16};

    std::vector<std::uint32_t> background(W * H);
    for (auto& p : background) p = rng();

    for (int options = 0; options < 2 * 2 * 2 * 3 * 2 * 2; ++options) {
        int o = options;
        const bool tex = o % 2; o /= 2;
        const bool linear = o % 2; o /= 2;
        const bool add_op = o % 2; o /= 2;
        const int blend = o % 3; o /= 3;
        const bool flat = o % 2; o /= 2;
        const bool depth = o % 2;
        if (!tex && linear) continue;

        State s;
        s.clip_x1 = W;
        s.clip_y1 = H;
        s.texture = tex ? &texture : nullptr;
        s.mag_filter = s.min_filter = linear ? Filter::LINEAR : Filter::POINT;
        s.color_op = add_op ? Op::ADD : Op::MODULATE;
        s.color_arg1 = {Arg::TEXTURE};
        s.color_arg2 = {Arg::DIFFUSE};
        s.alpha_op = Op::MODULATE;
        s.alpha_arg1 = {Arg::TEXTURE};
        s.alpha_arg2 = {Arg::DIFFUSE};
        s.alpha_test = true;
        s.alpha_func = Cmp::GREATEREQUAL;
        s.alpha_ref = 1 + rng() % 100;
        s.blend = blend != FAST_OPAQUE;
        s.src_blend = Factor::SRCALPHA;
        s.dest_blend = blend == FAST_ADD ? Factor::ONE : Factor::INVSRCALPHA;
        s.depth_test = depth;
        s.depth_func = Cmp::LESSEQUAL;

        Buffers wide{background, std::vector<std::uint16_t>(W * H, 0xFFFF)};
        Buffers narrow = wide;
        const Target tw = wide.target(W, H), tn = narrow.target(W, H);
        std::uniform_real_distribution<float> pos(-20, 117), near(-4.5f, 4.5f), uv(-2, 3);
        for (int k = 0; k < 80; ++k) {
            // Large triangles and ones under eight pixels wide, some at the edges.
            Vertex v[3];
            const std::uint32_t one = rng();
            // Every fourth on whole pixels, so that edges run through pixel centres.
            const bool whole = k % 4 == 3;
            const float cx = whole ? std::round(pos(rng)) : pos(rng), cy = whole ? std::round(pos(rng)) : pos(rng);
            for (auto& p : v) {
                const float dx = whole ? std::round(near(rng)) : near(rng), dy = whole ? std::round(near(rng)) : near(rng);
                p = Vertex{k % 2 ? cx + dx : pos(rng), k % 2 ? cy + dy : pos(rng), 0.25f, 1.0f,
                           flat ? one : std::uint32_t(rng()), uv(rng), uv(rng)};
            }
            Triangle a, b;
            const bool drawn = setup_triangle(tw, s, v[0], v[1], v[2], a);
            ASSERT_EQ(setup_triangle(tn, s, v[0], v[1], v[2], b), drawn);
            if (!drawn) continue;
            ASSERT_NE(a.fast, nullptr) << "options " << options;
            b.fast = pick_sse2_rows(tex, linear, add_op, blend, flat);
            draw_rows(tw, a, a.row0, a.row1 + 1);
            draw_rows(tn, b, b.row0, b.row1 + 1);
        }
        int differ = 0;
        for (int i = 0; i < W * H; ++i) differ += wide.color[i] != narrow.color[i] || wide.depth[i] != narrow.depth[i];
        EXPECT_EQ(differ, 0) << "tex " << tex << " linear " << linear << " add " << add_op << " blend " << blend
                             << " flat " << flat << " depth " << depth;
        EXPECT_NE(wide.color, background) << "nothing was drawn";
    }
}

}  // namespace

#endif  // !_WIN32
