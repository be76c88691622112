// Point sampling picks the texel an exact evaluation of the texture
// coordinate at the pixel centre picks: on texel boundaries, near them, and
// whatever the snapping of the positions did to the edges.
// Our rasterizer's own rows: Linux only (Windows draws with the real Direct3D).
#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "raster/Rasterizer.h"

using namespace vemo_platform::raster;

namespace {

// Positions are multiples of 2^-12 pixel and texture coordinates multiples
// of 2^-16, all exact as floats, so the exact coordinate is a ratio of
// integers.
constexpr double POS_UNIT = 4096.0, UV_UNIT = 65536.0;

float on_grid(double x, double unit) { return static_cast<float>(std::round(x * unit) / unit); }

using i128 = __int128;

i128 floor_div(i128 n, i128 d) {  // d > 0
    i128 q = n / d;
    if (n % d != 0 && n < 0) --q;
    return q;
}

// The texel index along one axis that u * size picks at pixel (px, py),
// evaluated exactly from the vertices.
int exact_texel(const Vertex (&v)[3], float Vertex::*coord, int size, int px, int py) {
    auto X = [](float x) { return static_cast<std::int64_t>(std::llround(static_cast<double>(x) * POS_UNIT)); };
    const std::int64_t x0 = X(v[0].x), y0 = X(v[0].y);
    const std::int64_t ex1 = X(v[1].x) - x0, ey1 = X(v[1].y) - y0, ex2 = X(v[2].x) - x0, ey2 = X(v[2].y) - y0;
    const std::int64_t qx = static_cast<std::int64_t>(px * POS_UNIT) - x0, qy = static_cast<std::int64_t>(py * POS_UNIT) - y0;
    i128 area = i128(ex1) * ey2 - i128(ex2) * ey1;
    i128 n1 = i128(qx) * ey2 - i128(qy) * ex2;
    i128 n2 = i128(ex1) * qy - i128(ey1) * qx;
    if (area < 0) {
        area = -area;
        n1 = -n1;
        n2 = -n2;
    }
    auto U = [&](int k) { return static_cast<i128>(std::llround(static_cast<double>(v[k].*coord) * UV_UNIT)); };
    const i128 num = (U(0) * area + n1 * (U(1) - U(0)) + n2 * (U(2) - U(0))) * size;
    const i128 t = floor_div(num, area * static_cast<i128>(UV_UNIT));
    return static_cast<int>(((t % size) + size) % size);
}

struct Pick_Case {
    const char* name;
    int tex_w, tex_h;  // a power of two takes the fast rows, others the general path
    std::vector<std::array<Vertex, 3>> triangles;
};

// Two triangles of a quad with corners p[0..3] (clockwise) and texture
// corners uv[0..3].
void add_quad(std::vector<std::array<Vertex, 3>>& out, const double (&p)[4][2], const double (&uv)[4][2]) {
    Vertex q[4];
    for (int k = 0; k < 4; ++k) {
        q[k] = Vertex{on_grid(p[k][0], POS_UNIT), on_grid(p[k][1], POS_UNIT), 0.0f, 1.0f, 0xFFFFFFFFu,
                      on_grid(uv[k][0], UV_UNIT), on_grid(uv[k][1], UV_UNIT)};
    }
    out.push_back({q[0], q[1], q[2]});
    out.push_back({q[0], q[2], q[3]});
}

// Axis-aligned quads whose scale puts pixel centres exactly on texel
// boundaries every few pixels, with steps that binary fractions cannot hold.
std::vector<std::array<Vertex, 3>> boundary_quads() {
    std::vector<std::array<Vertex, 3>> out;
    const double origins[] = {0.0, 0.5, 1.25};
    const int texel_counts[] = {5, 7, 10, 11, 13, 16, 20, 25, 32};
    int k = 0;
    for (int width = 3; width <= 90; width += 3) {
        const double o = origins[k % 3], texels = texel_counts[k % 9];
        ++k;
        const double x0 = o + (k % 5), y0 = o + (k % 4), x1 = x0 + width, y1 = y0 + width * 0.75;
        add_quad(out, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}},
                 {{0.0, 0.0}, {texels / 32.0, 0.0}, {texels / 32.0, texels / 32.0}, {0.0, texels / 32.0}});
    }
    return out;
}

// Sprites as games draw them: rotated, at any position, one texel a pixel.
std::vector<std::array<Vertex, 3>> rotated_sprites(int n) {
    std::vector<std::array<Vertex, 3>> out;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(10, 86), angle(0, 6.283185307179586), scale(0.6, 2.5);
    for (int i = 0; i < n; ++i) {
        const double cx = pos(rng), cy = pos(rng), a = angle(rng), h = 8.0 * scale(rng);
        const double c = std::cos(a), s = std::sin(a);
        const double xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
        double p[4][2];
        for (int k = 0; k < 4; ++k) {
            p[k][0] = cx + xs[k] * c - ys[k] * s;
            p[k][1] = cy + xs[k] * s + ys[k] * c;
        }
        const double u0 = (i % 4) * 0.25, v0 = ((i / 4) % 4) * 0.25;
        add_quad(out, p, {{u0, v0}, {u0 + 0.5, v0}, {u0 + 0.5, v0 + 0.5}, {u0, v0 + 0.5}});
    }
    return out;
}

TEST(RasterizerTest, PointSamplingPicksTheExactlyEvaluatedTexel) {
    constexpr int W = 96, H = 96;
    const std::vector<Pick_Case> cases = {
        {"boundaries, fast rows", 32, 32, boundary_quads()},
        {"boundaries, general path", 24, 40, boundary_quads()},
        {"rotated sprites, fast rows", 32, 32, rotated_sprites(60)},
        {"rotated sprites, general path", 24, 40, rotated_sprites(60)},
    };
    for (const Pick_Case& c : cases) {
        // Every texel says where it is; alpha 255 marks a drawn pixel.
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(c.tex_w * c.tex_h));
        for (int y = 0; y < c.tex_h; ++y) {
            for (int x = 0; x < c.tex_w; ++x) texels[static_cast<std::size_t>(y * c.tex_w + x)] = 0xFF000000u | (y << 8) | x;
        }
        const Texture texture{texels.data(), c.tex_w, c.tex_h};
        State s;
        s.clip_x1 = W;
        s.clip_y1 = H;
        s.texture = &texture;
        int checked = 0, wrong = 0;
        std::ostringstream first;
        for (const auto& tri : c.triangles) {
            std::vector<std::uint32_t> color(W * H, 0);
            Target target;
            target.color = color.data();
            target.pitch = target.width = W;
            target.height = H;
            draw_triangle(target, s, tri[0], tri[1], tri[2]);
            const Vertex v[3] = {tri[0], tri[1], tri[2]};
            for (int py = 0; py < H; ++py) {
                for (int px = 0; px < W; ++px) {
                    const std::uint32_t p = color[static_cast<std::size_t>(py * W + px)];
                    if (!p) continue;
                    ++checked;
                    const int tu = exact_texel(v, &Vertex::u, c.tex_w, px, py);
                    const int tv = exact_texel(v, &Vertex::v, c.tex_h, px, py);
                    const int got_u = p & 0xFF, got_v = (p >> 8) & 0xFF;
                    if (got_u != tu || got_v != tv) {
                        if (wrong++ == 0) {
                            first << "pixel (" << px << ", " << py << ") took texel (" << got_u << ", " << got_v
                                  << "), exact (" << tu << ", " << tv << ")";
                        }
                    }
                }
            }
        }
        EXPECT_GT(checked, 2000) << c.name;
        EXPECT_EQ(wrong, 0) << c.name << ": " << wrong << " of " << checked << " pixels; first " << first.str();
    }
}

}  // namespace

#endif  // !_WIN32
