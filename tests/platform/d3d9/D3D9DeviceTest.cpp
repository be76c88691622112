// The device's drawing rules. They are Direct3D 9's, so on Windows the same
// tests run against the real Direct3D 9; the tests of our device's own paths
// and hooks (forced loss, the call log, faults) run on Linux only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Platform.h"
#include "d3d9/D3D9Testing.h"
#include "support/BackBuffer.h"
#include "support/D3D9Vertices.h"
#include "support/DeviceWindow.h"
#include "support/GoldenImage.h"
#include "support/PlatformHooks.h"

using namespace vemo_platform;

namespace {

const std::string golden_dir = std::string(VEMO_TEST_SOURCE_DIR) + "/platform/d3d9/golden";

using vemo_test::TVertex;
using vemo_test::TVERTEX_FVF;

class D3D9DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { create(64, 64); }
    void TearDown() override {
        release();
#if VEMO_PLATFORM_HOOKS
        D3D9_ClearFaults();
#endif
    }

    void create(UINT w, UINT h) {
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        pp_ = vemo_test::windowed_parameters(w, h);
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp_,
                                     &dev_),
                  D3D_OK);
        ASSERT_EQ(dev_->CreateVertexBuffer(24 * 1024, 0, 0, D3DPOOL_MANAGED, &vb_, nullptr), D3D_OK);
        dev_->SetStreamSource(0, vb_, 0, sizeof(TVertex));
        dev_->SetFVF(TVERTEX_FVF);
        dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        dev_->BeginScene();
    }
    void release() {
        if (vb_) vb_->Release();
        vb_ = nullptr;
        if (dev_) dev_->Release();
        dev_ = nullptr;
        if (d3d_) d3d_->Release();
        d3d_ = nullptr;
    }

    void draw(D3DPRIMITIVETYPE type, const std::vector<TVertex>& v, UINT count) {
        vemo_test::draw_vertices(dev_, vb_, type, v, count);
    }
    void triangle(float x0, float y0, float x1, float y1, float x2, float y2, DWORD color) {
        draw(D3DPT_TRIANGLELIST, {{x0, y0, 0, 1, color, 0, 0}, {x1, y1, 0, 1, color, 0, 0}, {x2, y2, 0, 1, color, 0, 0}},
             1);
    }
    // Untransformed, coloured vertices, the colour drawn as it is.
    struct Xyz_Vertex {
        float x, y, z;
        DWORD color;
    };
    void draw_xyz(const std::vector<Xyz_Vertex>& v) {
        dev_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        dev_->SetStreamSource(0, vb_, 0, sizeof(Xyz_Vertex));
        dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        void* p = nullptr;
        ASSERT_EQ(vb_->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, v.data(), v.size() * sizeof(Xyz_Vertex));
        vb_->Unlock();
        ASSERT_EQ(dev_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(v.size() / 3)), D3D_OK);
    }
    // Counts each pixel's coverage: every draw adds 1 to the blue channel.
    void count_mode() {
        dev_->SetTexture(0, nullptr);
        dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
    // The back buffer; all zero, and a failure, when it cannot be read.
    vemo_test::Back_Buffer frame() {
        vemo_test::Back_Buffer f;
        if (!vemo_test::read_back_buffer(dev_, &f)) {
            ADD_FAILURE() << "the back buffer cannot be read";
            f.width = pp_.BackBufferWidth;
            f.height = pp_.BackBufferHeight;
            f.pixels.assign(static_cast<std::size_t>(f.width) * f.height, 0);
        }
        return f;
    }
    std::uint32_t pixel(unsigned x, unsigned y) { return frame().at(x, y); }
    int covered(DWORD mask = 0xFF) {
        const vemo_test::Back_Buffer f = frame();
        int n = 0;
        for (std::uint32_t p : f.pixels) n += (p & mask) != 0;
        return n;
    }
    IDirect3DTexture9* make_texture(UINT w, UINT h, const std::vector<std::uint32_t>& texels) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(dev_->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        D3DLOCKED_RECT r;
        EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < h; ++y) std::memcpy(static_cast<char*>(r.pBits) + y * r.Pitch, &texels[y * w], w * 4);
        t->UnlockRect(0);
        return t;
    }

    vemo_test::Device_Window window_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* dev_ = nullptr;
    IDirect3DVertexBuffer9* vb_ = nullptr;
    D3DPRESENT_PARAMETERS pp_{};
};

TEST_F(D3D9DeviceTest, RectangleCoversPixelCentresInsideTopLeftRule) {
    count_mode();
    // (0,0)-(5,5): 25 pixels; the diagonal belongs to the triangle it is a left edge of.
    triangle(0, 0, 5, 0, 5, 5, 0x01);
    EXPECT_EQ(covered(), 15);
    triangle(0, 5, 0, 0, 5, 5, 0x01);
    EXPECT_EQ(covered(), 25);
    const vemo_test::Back_Buffer f = frame();
    for (unsigned y = 0; y < 6; ++y) {
        for (unsigned x = 0; x < 6; ++x) EXPECT_EQ(f.at(x, y) & 0xFF, (x < 5 && y < 5) ? 1u : 0u) << x << "," << y;
    }
    // (0.5,0.5)-(2.5,4.5) covers the centres x 1..2, y 1..4.
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    triangle(0.5f, 0.5f, 2.5f, 0.5f, 2.5f, 4.5f, 0x01);
    triangle(2.5f, 4.5f, 0.5f, 4.5f, 0.5f, 0.5f, 0x01);
    EXPECT_EQ(covered(), 8);
    EXPECT_EQ(pixel(1, 1) & 0xFF, 1u);
    EXPECT_EQ(pixel(2, 4) & 0xFF, 1u);
    EXPECT_EQ(pixel(0, 0) & 0xFF, 0u);
}

TEST_F(D3D9DeviceTest, SharedEdgesOfAJitteredMeshDrawEveryPixelOnce) {
    count_mode();
    // A 6 x 6 grid of cells with jittered inner vertices, each cell two triangles,
    // in both windings; the outer border is the rectangle (4,4)-(58,58).
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
    float gx[7][7], gy[7][7];
    for (int j = 0; j <= 6; ++j) {
        for (int i = 0; i <= 6; ++i) {
            const bool inner = i > 0 && i < 6 && j > 0 && j < 6;
            gx[j][i] = 4 + 9 * i + (inner ? jitter(rng) : 0);
            gy[j][i] = 4 + 9 * j + (inner ? jitter(rng) : 0);
        }
    }
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) {
            if ((i + j) & 1) {
                triangle(gx[j][i], gy[j][i], gx[j][i + 1], gy[j][i + 1], gx[j + 1][i + 1], gy[j + 1][i + 1], 1);
                triangle(gx[j + 1][i + 1], gy[j + 1][i + 1], gx[j + 1][i], gy[j + 1][i], gx[j][i], gy[j][i], 1);
            } else {
                triangle(gx[j][i], gy[j][i], gx[j + 1][i], gy[j + 1][i], gx[j][i + 1], gy[j][i + 1], 1);
                triangle(gx[j + 1][i], gy[j + 1][i], gx[j + 1][i + 1], gy[j + 1][i + 1], gx[j][i + 1], gy[j][i + 1], 1);
            }
        }
    }
    const vemo_test::Back_Buffer f = frame();
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 64; ++x) {
            const bool inside = x >= 4 && x < 58 && y >= 4 && y < 58;
            ASSERT_EQ(f.at(x, y) & 0xFF, inside ? 1u : 0u) << x << "," << y;
        }
    }
}

TEST_F(D3D9DeviceTest, CullModesFollowScreenWinding) {
    count_mode();
    dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    triangle(0, 0, 8, 0, 0, 8, 1);  // clockwise on screen: kept
    EXPECT_GT(covered(), 0);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    triangle(0, 0, 0, 8, 8, 0, 1);  // counter-clockwise: culled
    EXPECT_EQ(covered(), 0);
    dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    triangle(0, 0, 0, 8, 8, 0, 1);
    EXPECT_GT(covered(), 0);
}

#if VEMO_PLATFORM_HOOKS
// The same scene through the fast span and through the general path (alpha
// test GREATER 0 instead of GREATEREQUAL 1 selects it) must match bit for bit.
// Two paths of our own rasterizer: Linux only.
TEST_F(D3D9DeviceTest, FastSpanMatchesGeneralPath) {
    std::vector<std::uint32_t> texels(16 * 16);
    std::mt19937 rng(3);
    for (auto& t : texels) t = rng();
    for (int k = 0; k < 20; ++k) texels[rng() % texels.size()] &= 0x00FFFFFF;  // some alpha 0
    IDirect3DTexture9* tex = make_texture(16, 16, texels);
    dev_->SetTexture(0, tex);
    dev_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    auto scene = [&](bool general, DWORD dest, DWORD colorop, DWORD filter) {
        dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
        dev_->SetRenderState(D3DRS_ALPHAFUNC, general ? D3DCMP_GREATER : D3DCMP_GREATEREQUAL);
        dev_->SetRenderState(D3DRS_ALPHAREF, general ? 0 : 1);
        dev_->SetRenderState(D3DRS_DESTBLEND, dest);
        dev_->SetTextureStageState(0, D3DTSS_COLOROP, colorop);
        dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        dev_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        std::mt19937 g(11);
        std::uniform_real_distribution<float> pos(-10, 74), uv(-1.5f, 2.5f);
        for (int q = 0; q < 12; ++q) {
            std::vector<TVertex> v(3);
            for (auto& p : v) p = TVertex{pos(g), pos(g), 0.0f, 1.0f, static_cast<DWORD>(g()), uv(g), uv(g)};
            draw(D3DPT_TRIANGLELIST, v, 1);
        }
        D3D9Frame f;
        D3D9_GetBackBuffer(dev_, &f);
        return std::vector<std::uint32_t>(f.pixels, f.pixels + f.width * f.height);
    };
    for (DWORD dest : {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}) {
        for (DWORD op : {D3DTOP_MODULATE, D3DTOP_ADD}) {
            for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
                EXPECT_EQ(scene(false, dest, op, filter), scene(true, dest, op, filter))
                    << "dest " << dest << " op " << op << " filter " << filter;
            }
        }
    }
    dev_->SetTexture(0, nullptr);
    tex->Release();
}
#endif

TEST_F(D3D9DeviceTest, PointAndBilinearSamplingAtTexelCentres) {
    // 2 x 1 texture: black and white. Drawn 1:1 at (0,0)-(2,1): texel centres on pixels.
    IDirect3DTexture9* tex = make_texture(2, 1, {0xFF000000, 0xFFFFFFFF});
    dev_->SetTexture(0, tex);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    const float o = -0.5f;  // pixel (i, j) samples texel (i, j) at its centre
    auto quad = [&](float x0, float y0, float x1, float y1) {
        draw(D3DPT_TRIANGLELIST,
             {{x0 + o, y0 + o, 0, 1, 0xFFFFFFFF, 0, 0}, {x1 + o, y0 + o, 0, 1, 0xFFFFFFFF, 1, 0},
              {x1 + o, y1 + o, 0, 1, 0xFFFFFFFF, 1, 1}, {x1 + o, y1 + o, 0, 1, 0xFFFFFFFF, 1, 1},
              {x0 + o, y1 + o, 0, 1, 0xFFFFFFFF, 0, 1}, {x0 + o, y0 + o, 0, 1, 0xFFFFFFFF, 0, 0}},
             2);
    };
    quad(0, 0, 2, 1);
    EXPECT_EQ(pixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    // Stretched to 4 pixels: point sampling repeats texels, bilinear blends them
    // (with wrapping at the edges).
    quad(0, 2, 4, 3);
    EXPECT_EQ(pixel(0, 2) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(pixel(1, 2) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    quad(0, 4, 4, 5);
    // Pixel 1 samples a quarter of the way from black's centre towards white;
    // pixel 0 a quarter of the way from white (wrapped round) towards black.
    EXPECT_EQ(pixel(1, 4) & 0xFF, 64u);
    EXPECT_EQ(pixel(2, 4) & 0xFF, 191u);
    EXPECT_EQ(pixel(0, 4) & 0xFF, 64u);
    dev_->SetTexture(0, nullptr);
    tex->Release();
}

TEST_F(D3D9DeviceTest, AlphaTestBlendAndDepth) {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev_->SetRenderState(D3DRS_ALPHAREF, 1);
    dev_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    auto rect = [&](float x0, float x1, float z, DWORD color) {
        draw(D3DPT_TRIANGLELIST,
             {{x0, 0, z, 1, color, 0, 0}, {x1, 0, z, 1, color, 0, 0}, {x1, 4, z, 1, color, 0, 0},
              {x1, 4, z, 1, color, 0, 0}, {x0, 4, z, 1, color, 0, 0}, {x0, 0, z, 1, color, 0, 0}},
             2);
    };
    // Alpha 0 is cut and writes no depth.
    rect(0, 8, 0.2f, 0x00FF0000);
    EXPECT_EQ(pixel(1, 1), 0xFF000080u);
    // Depth LESSEQUAL: nearer wins, farther is hidden, equal passes.
    rect(0, 8, 0.5f, 0xFF00FF00);
    rect(0, 4, 0.7f, 0xFFFF0000);
    EXPECT_EQ(pixel(1, 1) & 0xFFFFFF, 0x00FF00u);
    rect(4, 8, 0.5f, 0xFFFFFF00);
    EXPECT_EQ(pixel(5, 1) & 0xFFFFFF, 0xFFFF00u);
    // Alpha blend: half red over blue.
    dev_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rect(16, 20, 0.9f, 0x80FF0000);
    EXPECT_EQ(pixel(17, 1) & 0xFFFFFF, 0x800040u);  // 255*128/255 = 128 red, 128*127/255 = 64 blue
    dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    rect(24, 28, 0.9f, 0x80FF0000);
    EXPECT_EQ(pixel(25, 1) & 0xFFFFFF, 0x800080u);
}

TEST_F(D3D9DeviceTest, LinesDrawTheirLastPixelWhenAsked) {
    count_mode();
#if VEMO_PLATFORM_HOOKS
    // Wine leaves D3DRS_LASTPIXEL out: its lines never draw their last pixel.
    draw(D3DPT_LINELIST, {{1, 1, 0, 1, 1, 0, 0}, {5, 1, 0, 1, 1, 0, 0}}, 1);
    EXPECT_EQ(covered(), 5);
    EXPECT_EQ(pixel(5, 1) & 0xFF, 1u);
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
#endif
    dev_->SetRenderState(D3DRS_LASTPIXEL, FALSE);
    draw(D3DPT_LINELIST, {{1, 1, 0, 1, 1, 0, 0}, {5, 5, 0, 1, 1, 0, 0}}, 1);
    EXPECT_EQ(covered(), 4);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(pixel(i, i) & 0xFF, 1u);
}

TEST_F(D3D9DeviceTest, TransformsAndViewportMapClipSpace) {
    // World scales by 2 and view moves by (-1, 1): the square (0,0)-(0.5,-0.5)
    // becomes clip (-1,1)-(0,0), the top-left quarter of the 64 x 64 viewport.
    const float world_rows[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float view_rows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1}};
    D3DMATRIX world{}, view{};
    std::memcpy(world.m, world_rows, sizeof world_rows);
    std::memcpy(view.m, view_rows, sizeof view_rows);
    dev_->SetTransform(D3DTS_WORLD, &world);
    dev_->SetTransform(D3DTS_VIEW, &view);
    const std::vector<Xyz_Vertex> v = {{0, 0, 0.5f, 0xFFFFFFFF},        {0.5f, 0, 0.5f, 0xFFFFFFFF},
                                       {0.5f, -0.5f, 0.5f, 0xFFFFFFFF}, {0.5f, -0.5f, 0.5f, 0xFFFFFFFF},
                                       {0, -0.5f, 0.5f, 0xFFFFFFFF},    {0, 0, 0.5f, 0xFFFFFFFF}};
    draw_xyz(v);
    EXPECT_EQ(covered(), 32 * 32);
    EXPECT_EQ(pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixel(31, 31) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixel(32, 31) & 0xFFFFFF, 0u);
    // Lighting on with no lights leaves only the vertex alpha: black.
    dev_->SetRenderState(D3DRS_LIGHTING, TRUE);
    draw_xyz(v);
    EXPECT_EQ(pixel(0, 0) & 0xFFFFFF, 0u);
}

// A triangle cut by the near plane gets new vertices whose colour is blended
// from the ends of the cut edges.
TEST_F(D3D9DeviceTest, NearPlaneCutBlendsTheColourOfTheNewVertices) {
    dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The whole viewport with depth z = x: the left half lies before the near
    // plane. Blue rises from 0 on the left edge to 254 on the right.
    draw_xyz({{-1, 1, -1, 0xFF000000}, {1, 1, 1, 0xFF0000FE}, {1, -1, 1, 0xFF0000FE},
              {1, -1, 1, 0xFF0000FE}, {-1, -1, -1, 0xFF000000}, {-1, 1, -1, 0xFF000000}});
    EXPECT_EQ(covered(), 32 * 64);
    for (int y : {0, 31, 63}) {
        EXPECT_EQ(pixel(31, y) & 0xFFFFFF, 0u) << y;  // the back buffer's X byte reads as it will
        EXPECT_NEAR(static_cast<int>(pixel(32, y) & 0xFF), 127, 1) << y;
        EXPECT_NEAR(static_cast<int>(pixel(48, y) & 0xFF), 191, 1) << y;
    }
}

TEST_F(D3D9DeviceTest, BoundResourcesAreReferencedUntilUnbound) {
    IDirect3DTexture9* tex = make_texture(1, 1, {0xFFFFFFFF});
    EXPECT_EQ(tex->AddRef(), 2u);
    EXPECT_EQ(tex->Release(), 1u);
    dev_->SetTexture(0, tex);
    IDirect3DBaseTexture9* bound = nullptr;  // GetTexture hands back the base interface
#if defined(_WIN32)
    // Wine's device holds a bound texture by a reference of its own, which
    // the counts Release returns leave out; what it holds stays the same.
    tex->Release();
    dev_->GetTexture(0, &bound);
    EXPECT_EQ(bound, tex);
    bound->Release();
#else
    EXPECT_EQ(tex->Release(), 1u);  // the device still holds it
    dev_->GetTexture(0, &bound);
    EXPECT_EQ(bound, tex);
    EXPECT_EQ(bound->Release(), 1u);
#endif
    dev_->SetTexture(0, nullptr);  // last reference: freed (checked by the leak checker)
    D3DSURFACE_DESC desc;
    IDirect3DTexture9* t2 = make_texture(4, 2, std::vector<std::uint32_t>(8, 0));
    ASSERT_EQ(t2->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_NE(t2->GetLevelDesc(1, &desc), D3D_OK);
    // A texture may outlive its device.
    dev_->EndScene();
    release();
    t2->Release();
}

#if VEMO_PLATFORM_HOOKS
// Forced loss, the call log and faults are our Linux device's hooks.
TEST_F(D3D9DeviceTest, DeviceLossAndReset) {
    dev_->EndScene();
    EXPECT_EQ(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(D3D9_GetPresentCount(dev_), 1u);
    D3D9_SetDeviceLoss(dev_, D3D9LossState::LOST);
    EXPECT_EQ(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(dev_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev_->Reset(&pp_), D3DERR_DEVICELOST);
    D3D9_SetDeviceLoss(dev_, D3D9LossState::NOT_RESET);
    EXPECT_EQ(dev_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // A default-pool buffer still alive makes the reset fail.
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(dev_->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
    EXPECT_EQ(dev_->Reset(&pp_), D3DERR_INVALIDCALL);
    ib->Release();
    dev_->SetRenderState(D3DRS_ALPHAREF, 7);
    EXPECT_EQ(dev_->Reset(&pp_), D3D_OK);
    EXPECT_EQ(dev_->TestCooperativeLevel(), D3D_OK);
    DWORD v = 0;
    dev_->GetRenderState(D3DRS_ALPHAREF, &v);
    EXPECT_EQ(v, 0u);  // states back at their defaults
    dev_->GetRenderState(D3DRS_ZENABLE, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DZB_TRUE));
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    dev_->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    dev_->BeginScene();
}

TEST_F(D3D9DeviceTest, CallLogAndFaults) {
    std::vector<std::string> log;
    D3D9_SetCallLog(dev_, &log);
    dev_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    dev_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    dev_->SetTexture(0, nullptr);
    D3D9_SetCallLog(dev_, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"SetRenderState 20 2", "SetTextureStageState 0 1 7", "SetTexture 0 null"}));
    D3D9_SetFault(D3D9Fault::CREATE_INTERFACE, E_FAIL);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    D3D9_ClearFaults();
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}
#endif

TEST_F(D3D9DeviceTest, GoldenGouraudAndTexturedTriangles) {
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF101010, 1.0f, 0);
    std::vector<std::uint32_t> checker(8 * 8);
    for (int i = 0; i < 64; ++i) checker[i] = ((i / 8 + i % 8) & 1) ? 0xFFFFFFFF : 0xFF3050A0;
    IDirect3DTexture9* tex = make_texture(8, 8, checker);
    dev_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    draw(D3DPT_TRIANGLELIST,
         {{2, 2, 0, 1, 0xFFFF0000, 0, 0}, {60, 6, 0, 1, 0xFF00FF00, 0, 0}, {8, 30, 0, 1, 0xFF0000FF, 0, 0}}, 1);
    dev_->SetTexture(0, tex);
    dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    draw(D3DPT_TRIANGLELIST,
         {{20, 34, 0, 1, 0xFFFFFFFF, 0, 0}, {62, 30, 0, 1, 0xFFFFFF00, 1.5f, 0}, {40, 62, 0, 1, 0xFF00FFFF, 0.5f, 1.5f}},
         1);
    dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    draw(D3DPT_TRIANGLELIST,
         {{2, 34, 0, 1, 0xFFFFFFFF, 0, 0}, {30, 40, 0, 1, 0xFFFFFFFF, 1, 0}, {6, 62, 0, 1, 0xFFFFFFFF, 0, 1}}, 1);
    EXPECT_TRUE(vemo_test::matches_golden(dev_, golden_dir, "device_gouraud_textured", 1));
    dev_->SetTexture(0, nullptr);
    tex->Release();
}

}  // namespace

// Our software rasterizer's own guard: a real driver may draw such input.
#if VEMO_PLATFORM_HOOKS
// A vertex with a coordinate that is not finite, a non-positive rhw or a
// position beyond what the rasterizer's arithmetic holds makes its triangle
// or line draw nothing, textured or not; nothing reaches a float-to-integer
// conversion out of range.
TEST_F(D3D9DeviceTest, PrimitivesWithUndrawableVerticesDrawNothing) {
    IDirect3DTexture9* tex = make_texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    const float nan = NAN, inf = INFINITY;
    struct Case {
        const char* what;
        TVertex bad;
    };
    const Case cases[] = {
        {"u NaN", {40, 2, 0, 1, 0xFFFFFFFF, nan, 0}},
        {"v infinite", {40, 2, 0, 1, 0xFFFFFFFF, 0, inf}},
        {"z NaN", {40, 2, nan, 1, 0xFFFFFFFF, 0, 0}},
        {"rhw infinite", {40, 2, 0, inf, 0xFFFFFFFF, 0, 0}},
        {"rhw negative", {40, 2, 0, -1, 0xFFFFFFFF, 0, 0}},
        {"x beyond the range", {1e7f, 2, 0, 1, 0xFFFFFFFF, 0, 0}},
        {"y NaN", {40, nan, 0, 1, 0xFFFFFFFF, 0, 0}},
    };
    for (bool textured : {false, true}) {
        dev_->SetTexture(0, textured ? tex : nullptr);
        for (const Case& c : cases) {
            dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            draw(D3DPT_TRIANGLELIST, {{2, 2, 0, 1, 0xFFFFFFFF, 0, 0}, c.bad, {2, 40, 0, 1, 0xFFFFFFFF, 0, 0}}, 1);
            draw(D3DPT_LINELIST, {{1, 50, 0, 1, 0xFFFFFFFF, 0, 0}, c.bad}, 1);
            EXPECT_EQ(covered(0xFFFFFF), 0) << c.what << (textured ? " textured" : "");
        }
    }
    // Huge but finite texture coordinates are drawable, on the general path
    // (SELECTARG1) and the fast one (MODULATE), point or bilinear.
    dev_->SetTexture(0, tex);
    dev_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    for (DWORD op : {D3DTOP_SELECTARG1, D3DTOP_MODULATE}) {
        dev_->SetTextureStageState(0, D3DTSS_COLOROP, op);
        for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
            dev_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            dev_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            draw(D3DPT_TRIANGLELIST,
                 {{2, 2, 0, 1, 0xFFFFFFFF, -3e38f, 1e30f}, {40, 2, 0, 1, 0xFFFFFFFF, 3e38f, 0},
                  {2, 40, 0, 1, 0xFFFFFFFF, 0, -1e20f}},
                 1);
            EXPECT_GT(covered(0xFFFFFF), 0) << "op " << op << " filter " << filter;
        }
    }
    dev_->SetTexture(0, nullptr);
    tex->Release();
}
#endif

// Direct3D 9 makes a device only for the swap effects it knows: discard, flip
// and copy. Zero, what a structure left unset holds, is refused.
TEST_F(D3D9DeviceTest, DeviceCreationTakesOnlyTheKnownSwapEffects) {
    struct Case {
        DWORD swap_effect;
        bool made;
    };
    for (const Case c : {Case{0, false}, Case{D3DSWAPEFFECT_DISCARD, true}, Case{D3DSWAPEFFECT_COPY, true},
                         Case{0x7F, false}}) {
        D3DPRESENT_PARAMETERS pp = vemo_test::windowed_parameters(16, 16);
        pp.SwapEffect = static_cast<D3DSWAPEFFECT>(c.swap_effect);
        IDirect3DDevice9* other = nullptr;
        const HRESULT hr =
            d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &other);
        EXPECT_EQ(hr == D3D_OK, c.made) << "swap effect " << c.swap_effect << ": " << std::hex << hr;
        if (c.made) {
            EXPECT_NE(other, nullptr);
        } else {
            EXPECT_EQ(hr, D3DERR_INVALIDCALL);
            EXPECT_EQ(other, nullptr);
        }
        if (other) other->Release();
    }
}
