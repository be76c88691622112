// The OpenGL executor against the software one: the same draws through two
// devices, one per executor, in a real (SDL) window. The software picture is
// the reference; OpenGL may differ by 2 per channel, and by more only on at
// most one pixel in a thousand, each next to an edge or texel boundary of the
// reference. Needs the SDL backend with OpenGL (CTest's OpenGL run sets
// VEMO_VIDEO=sdl, SDL_VIDEODRIVER=offscreen and VEMO_RENDERER=gl); elsewhere
// the tests skip, and with VEMO_RENDERER=gl a missing executor fails them.
#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform.h"
#include "d3d9/D3D9Testing.h"
#include "support/BackBuffer.h"
#include "support/D3D9Vertices.h"
#include "support/Environment.h"

using namespace vemo_platform;
using vemo_test::TVertex;
using vemo_test::TVERTEX_FVF;

namespace {

constexpr UINT W = 96, H = 64;

bool gl_required() {
    const char* r = std::getenv("VEMO_RENDERER");
    return r && std::string(r) == "gl";
}

LRESULT window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

HWND make_window() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = window_proc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "vemo executor test";
        RegisterClassA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "vemo executor test", "executor test", WS_POPUP, 0, 0, W, H, nullptr, nullptr,
                           GetModuleHandle(nullptr), nullptr);
}

// A device whose executor is the one VEMO_RENDERER names when it is made.
struct Device {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;

    Device(HWND window, const char* renderer, UINT w = W, UINT h = H) {
        const char* before = std::getenv("VEMO_RENDERER");
        const std::string saved = before ? before : "";
        vemo_test::set_env("VEMO_RENDERER", renderer);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = vemo_test::windowed_parameters(w, h, window);
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev);
        if (before) vemo_test::set_env("VEMO_RENDERER", saved.c_str());
        else vemo_test::unset_env("VEMO_RENDERER");
        if (!dev) return;
        dev->CreateVertexBuffer(64 * 1024, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
        defaults();
    }
    ~Device() {
        if (vb) vb->Release();
        if (dev) dev->Release();
        if (d3d) d3d->Release();
    }
    void defaults() {
        dev->SetStreamSource(0, vb, 0, sizeof(TVertex));
        dev->SetFVF(TVERTEX_FVF);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    std::string executor() const {
        D3D9ExecutorInfo info;
        return dev && D3D9_GetExecutorInfo(dev, &info) ? info.name : "";
    }
    std::uint64_t batches() const {
        D3D9ExecutorInfo info;
        return D3D9_GetExecutorInfo(dev, &info) ? info.batches : 0;
    }
    void draw(D3DPRIMITIVETYPE type, const std::vector<TVertex>& v, UINT count) {
        vemo_test::draw_vertices(dev, vb, type, v, count);
    }
    // A rectangle as two triangles, with texture coordinates u0..u1, v0..v1.
    void quad(float x0, float y0, float x1, float y1, DWORD color, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1, float z = 0) {
        draw(D3DPT_TRIANGLELIST,
             {{x0, y0, z, 1, color, u0, v0}, {x1, y0, z, 1, color, u1, v0}, {x1, y1, z, 1, color, u1, v1},
              {x0, y0, z, 1, color, u0, v0}, {x1, y1, z, 1, color, u1, v1}, {x0, y1, z, 1, color, u0, v1}},
             2);
    }
    vemo_test::Back_Buffer frame() const {
        vemo_test::Back_Buffer b;
        vemo_test::read_back_buffer(dev, &b);
        return b;
    }
};

// A texture of w x h texels from f(x, y).
IDirect3DTexture9* make_texture(IDirect3DDevice9* dev, UINT w, UINT h,
                                const std::function<std::uint32_t(UINT, UINT)>& f) {
    IDirect3DTexture9* t = nullptr;
    if (dev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr) != D3D_OK) return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    for (UINT y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch);
        for (UINT x = 0; x < w; ++x) row[x] = f(x, y);
    }
    t->UnlockRect(0);
    return t;
}

std::uint32_t checker(UINT x, UINT y) {
    const std::uint32_t alpha = ((x + y) % 3 == 0) ? 0x40u : 0xFFu;
    return (alpha << 24) | ((x * 37) & 0xFF) << 16 | ((y * 53) & 0xFF) << 8 | ((x ^ y) * 29 & 0xFF);
}

// The comparison rule. With `lines`, a pixel whose colour is found within one
// pixel in the other picture, both ways, is a line drawn one pixel aside
// (Direct3D's and OpenGL's line rules differ) and counts for nothing.
::testing::AssertionResult close_to(const vemo_test::Back_Buffer& gl, const vemo_test::Back_Buffer& sw,
                                    bool lines = false) {
    const int reach = 1;
    if (gl.width != sw.width || gl.height != sw.height || gl.pixels.empty()) {
        return ::testing::AssertionFailure() << "sizes differ or no picture";
    }
    auto diff = [](std::uint32_t a, std::uint32_t b) {
        int m = 0;
        for (int s = 0; s < 24; s += 8) m = std::max(m, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
        return m;
    };
    auto on_edge = [&](unsigned x, unsigned y) {
        const std::uint32_t c = sw.at(x, y) & 0xFFFFFF;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const long nx = static_cast<long>(x) + dx, ny = static_cast<long>(y) + dy;
                if (nx < 0 || ny < 0 || nx >= static_cast<long>(sw.width) || ny >= static_cast<long>(sw.height)) continue;
                if ((sw.at(static_cast<unsigned>(nx), static_cast<unsigned>(ny)) & 0xFFFFFF) != c) return true;
            }
        }
        return false;
    };
    auto found_near = [&](const vemo_test::Back_Buffer& in, unsigned x, unsigned y, std::uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const long nx = static_cast<long>(x) + dx, ny = static_cast<long>(y) + dy;
                if (nx < 0 || ny < 0 || nx >= static_cast<long>(in.width) || ny >= static_cast<long>(in.height)) continue;
                if (diff(in.at(static_cast<unsigned>(nx), static_cast<unsigned>(ny)), colour) <= 2) return true;
            }
        }
        return false;
    };
    int stray = 0, inside = 0;
    for (unsigned y = 0; y < sw.height; ++y) {
        for (unsigned x = 0; x < sw.width; ++x) {
            if (diff(gl.at(x, y), sw.at(x, y)) <= 2) continue;
            if (lines && found_near(sw, x, y, gl.at(x, y)) && found_near(gl, x, y, sw.at(x, y))) continue;
            if (on_edge(x, y)) {
                ++stray;
            } else if (inside++ == 0) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << gl.at(x, y) << " on OpenGL and "
                       << sw.at(x, y) << " on the software device, away from any edge";
            }
        }
    }
    if (stray > static_cast<int>(sw.width * sw.height / 1000)) {
        return ::testing::AssertionFailure() << stray << " edge pixels differ by more than 2";
    }
    return ::testing::AssertionSuccess();
}

// close_to, keeping both pictures in VEMO_TEST_OUTPUT_DIR when they differ.
::testing::AssertionResult pictures_close(const vemo_test::Back_Buffer& gl, const vemo_test::Back_Buffer& sw,
                                          const std::string& name, bool lines = false) {
    auto result = close_to(gl, sw, lines);
    if (!result) {
        const std::string base = std::string(VEMO_TEST_OUTPUT_DIR) + "/executors_" + name;
        vemo_test::save_png(gl, base + ".opengl.png");
        vemo_test::save_png(sw, base + ".software.png");
        result << " (pictures in " << base << ".*.png)";
    }
    return result;
}

class GlExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = make_window();
        ASSERT_NE(window_, nullptr);
        gl_ = std::make_unique<Device>(window_, "gl");
        if (!gl_->dev || gl_->executor() != "opengl") {
            if (gl_required()) FAIL() << "VEMO_RENDERER=gl, but the OpenGL executor did not start";
            GTEST_SKIP() << "no OpenGL in this window backend (CTest runs these tests with SDL's offscreen driver)";
        }
        sw_ = std::make_unique<Device>(window_, "software");
        ASSERT_EQ(sw_->executor(), "software");
    }
    void TearDown() override {
        gl_.reset();
        sw_.reset();
        if (window_) DestroyWindow(window_);
    }

    // Runs the same drawing on both devices, between BeginScene and EndScene.
    void both(const std::function<void(Device&)>& draw) {
        for (Device* d : {gl_.get(), sw_.get()}) {
            d->dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
            d->dev->BeginScene();
            draw(*d);
            d->dev->EndScene();
        }
    }

    HWND window_ = nullptr;
    std::unique_ptr<Device> gl_, sw_;
};

// The engine's four blend modes, over textured, filtered, wrapped, alpha-tested quads.
TEST_F(GlExecutorTest, TexturedQuadsInEveryBlendModeAndFilterMatchTheSoftwareDevice) {
    struct Case {
        const char* name;
        DWORD src, dest, color_op;
        DWORD filter;
        bool alpha_test;
    };
    const Case cases[] = {
        {"alpha blend, point", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTEXF_POINT, false},
        {"additive, point", D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_MODULATE, D3DTEXF_POINT, false},
        {"colour add, linear", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_ADD, D3DTEXF_LINEAR, false},
        {"additive colour add, linear", D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_ADD, D3DTEXF_LINEAR, false},
        {"opaque with alpha test", D3DBLEND_ONE, D3DBLEND_ZERO, D3DTOP_MODULATE, D3DTEXF_POINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        both([&](Device& d) {
            IDirect3DTexture9* t = make_texture(d.dev, 16, 8, checker);
            d.dev->SetTexture(0, t);
            d.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            d.dev->SetRenderState(D3DRS_SRCBLEND, c.src);
            d.dev->SetRenderState(D3DRS_DESTBLEND, c.dest);
            d.dev->SetRenderState(D3DRS_ALPHATESTENABLE, c.alpha_test);
            d.dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            d.dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
            d.dev->SetTextureStageState(0, D3DTSS_COLOROP, c.color_op);
            d.dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            d.dev->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
            d.dev->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
            // Magnified, wrapped twice across, and a rotated one. No edge or
            // texel boundary falls on a pixel centre: such ties are each
            // rasterizer's own (the engine's pictures have them, and are
            // compared with their goldens).
            d.quad(4.3f, 4.4f, 52.3f, 36.4f, 0xC0FF8040, 0.013f, 0.021f, 2.013f, 1.021f);
            d.quad(30.2f, 20.3f, 90.2f, 60.3f, 0x80FFFFFF, 0.25f, 0.1f, 1.75f, 2.3f);
            const float cx = 70.3f, cy = 20.2f, r = 14, a = 0.5f;
            auto at = [&](float dx, float dy) {
                return std::pair<float, float>{cx + dx * std::cos(a) - dy * std::sin(a), cy + dx * std::sin(a) + dy * std::cos(a)};
            };
            const auto p0 = at(-r, -r), p1 = at(r, -r), p2 = at(r, r), p3 = at(-r, r);
            d.draw(D3DPT_TRIANGLELIST,
                   {{p0.first, p0.second, 0, 1, 0xFF80FF80, 0, 0}, {p1.first, p1.second, 0, 1, 0xFF80FF80, 1, 0},
                    {p2.first, p2.second, 0, 1, 0xFF80FF80, 1, 1}, {p0.first, p0.second, 0, 1, 0xFF80FF80, 0, 0},
                    {p2.first, p2.second, 0, 1, 0xFF80FF80, 1, 1}, {p3.first, p3.second, 0, 1, 0xFF80FF80, 0, 1}},
                   2);
            d.dev->SetTexture(0, nullptr);
            t->Release();
        });
        EXPECT_TRUE(pictures_close(gl_->frame(), sw_->frame(), "blend_" + std::to_string(&c - cases)));
    }
}

// Gouraud colour, lines, depth with <=, a viewport and transformed vertices.
TEST_F(GlExecutorTest, DepthLinesViewportsAndTransformedVerticesMatchTheSoftwareDevice) {
    both([](Device& d) {
        d.dev->SetTexture(0, nullptr);
        // Depth: the far quad drawn last is hidden where the near one lies.
        d.quad(10, 10, 50, 40, 0xFFFF0000, 0, 0, 1, 1, 0.25f);
        d.quad(30, 20, 80, 55, 0xFF00FF00, 0, 0, 1, 1, 0.75f);
        d.dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        d.quad(0, 30, 40, 60, 0xFF0000FF, 0, 0, 1, 1, 0.5f);
        d.dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        // Gouraud shading.
        d.draw(D3DPT_TRIANGLELIST,
               {{60, 2, 0, 1, 0xFFFF0000, 0, 0}, {94, 10, 0, 1, 0xFF00FF00, 0, 0}, {70, 30, 0, 1, 0xFF0000FF, 0, 0}}, 1);
        // Lines.
        d.draw(D3DPT_LINELIST,
               {{2, 62, 0, 1, 0xFFFFFF00, 0, 0}, {94, 44, 0, 1, 0xFFFFFF00, 0, 0}, {5, 2, 0, 1, 0xFFFF00FF, 0, 0},
                {5, 60, 0, 1, 0xFFFF00FF, 0, 0}},
               2);
        // A viewport clips what follows.
        D3DVIEWPORT9 vp{40, 8, 30, 30, 0, 1};
        d.dev->SetViewport(&vp);
        d.quad(0, 0, 96, 64, 0x80FFFFFF);
        D3DVIEWPORT9 full{0, 0, W, H, 0, 1};
        d.dev->SetViewport(&full);
    });
    EXPECT_TRUE(pictures_close(gl_->frame(), sw_->frame(), "depth_lines_viewport", true));

    // Transformed vertices: an orthographic projection, the world turned.
    both([](Device& d) {
        struct Vertex {
            float x, y, z;
            DWORD color;
        };
        d.dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        d.dev->SetStreamSource(0, d.vb, 0, sizeof(Vertex));
        const float c = std::cos(0.3f), s = std::sin(0.3f);
        const D3DMATRIX world = {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        const D3DMATRIX projection = {{{2.0f / W, 0, 0, 0}, {0, 2.0f / H, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        d.dev->SetTransform(D3DTS_WORLD, &world);
        d.dev->SetTransform(D3DTS_PROJECTION, &projection);
        const Vertex v[6] = {{-20, -15, 0.5f, 0xFFFF8000}, {20, -15, 0.5f, 0xFF00FF80}, {20, 15, 0.5f, 0xFF8000FF},
                             {-20, -15, 0.5f, 0xFFFF8000}, {20, 15, 0.5f, 0xFF8000FF}, {-20, 15, 0.5f, 0xFFFFFFFF}};
        void* p = nullptr;
        d.vb->Lock(0, 0, &p, 0);
        std::memcpy(p, v, sizeof v);
        d.vb->Unlock();
        d.dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
        d.defaults();
    });
    EXPECT_TRUE(pictures_close(gl_->frame(), sw_->frame(), "transformed"));
}

// Consecutive draws with the same state become one draw call; a texture or
// state change, a texture lock and a readback hand the batch over.
TEST_F(GlExecutorTest, DrawsWithTheSameStateGoToTheGpuAsOneDrawCall) {
    Device& d = *gl_;
    IDirect3DTexture9* a = make_texture(d.dev, 8, 8, [](UINT, UINT) { return 0xFFFF0000u; });
    IDirect3DTexture9* b = make_texture(d.dev, 8, 8, [](UINT, UINT) { return 0xFF0000FFu; });
    d.dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d.dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    d.frame();  // anything queued so far is handed over
    std::uint64_t before = d.batches();
    d.dev->BeginScene();
    for (int i = 0; i < 100; ++i) {
        // Setting the same state again, as the engine does per quad, keeps the batch.
        d.dev->SetTexture(0, a);
        d.dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d.quad(static_cast<float>(i % 10) * 9, static_cast<float>(i / 10) * 6, static_cast<float>(i % 10) * 9 + 8,
               static_cast<float>(i / 10) * 6 + 5, 0xFFFFFFFF);
    }
    d.dev->EndScene();
    d.frame();
    EXPECT_EQ(d.batches() - before, 1u);

    before = d.batches();
    d.dev->BeginScene();
    for (int i = 0; i < 10; ++i) {
        d.dev->SetTexture(0, i % 2 ? b : a);
        d.quad(static_cast<float>(i) * 9, 0, static_cast<float>(i) * 9 + 8, 8, 0xFFFFFFFF);
    }
    d.dev->EndScene();
    d.frame();
    EXPECT_EQ(d.batches() - before, 10u);

    // A lock in the middle: the quads before it keep the texels they were drawn with.
    before = d.batches();
    d.dev->BeginScene();
    d.dev->SetTexture(0, a);
    d.quad(0, 0, 8, 8, 0xFFFFFFFF);
    D3DLOCKED_RECT r;
    ASSERT_EQ(a->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch);
        std::fill(row, row + 8, 0xFF00FF00u);
    }
    a->UnlockRect(0);
    d.quad(10, 0, 18, 8, 0xFFFFFFFF);
    d.dev->EndScene();
    const vemo_test::Back_Buffer f = d.frame();
    EXPECT_EQ(d.batches() - before, 2u);
    EXPECT_EQ(f.at(4, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(f.at(14, 4) & 0xFFFFFF, 0x00FF00u);

    d.dev->SetTexture(0, nullptr);
    a->Release();
    b->Release();
}

// Loss and Reset, a texture released while its draws wait, a new one made in
// its place, and a back buffer written from memory: the same on both.
TEST_F(GlExecutorTest, ResetReleasedTexturesAndWrittenBackBuffersBehaveAlike) {
    for (Device* d : {gl_.get(), sw_.get()}) {
        SCOPED_TRACE(d->executor());
        D3D9_SetDeviceLoss(d->dev, D3D9LossState::NOT_RESET);
        EXPECT_EQ(d->dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
        D3DPRESENT_PARAMETERS pp = vemo_test::windowed_parameters(48, 40, window_);
        ASSERT_EQ(d->dev->Reset(&pp), D3D_OK);
        d->defaults();
        vemo_test::Back_Buffer f = d->frame();
        ASSERT_EQ(f.width, 48u);
        ASSERT_EQ(f.height, 40u);

        // A picture written into the back buffer, then drawn over.
        std::vector<std::uint32_t> picture(48 * 40);
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        ASSERT_TRUE(D3D9_WriteBackBuffer(d->dev, picture.data(), 48, 40));
        d->dev->BeginScene();
        IDirect3DTexture9* t = make_texture(d->dev, 4, 4, [](UINT, UINT) { return 0xFFFFFF00u; });
        d->dev->SetTexture(0, t);
        d->quad(0, 0, 10, 10, 0xFFFFFFFF);
        d->dev->SetTexture(0, nullptr);
        t->Release();  // gone while its quad may still wait
        IDirect3DTexture9* u = make_texture(d->dev, 4, 4, [](UINT, UINT) { return 0xFF00FFFFu; });
        d->dev->SetTexture(0, u);
        d->quad(20, 0, 30, 10, 0xFFFFFFFF);
        d->dev->SetTexture(0, nullptr);
        u->Release();
        d->dev->EndScene();
        ASSERT_EQ(d->dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        f = d->frame();
        EXPECT_EQ(f.at(5, 5) & 0xFFFFFF, 0xFFFF00u);
        EXPECT_EQ(f.at(25, 5) & 0xFFFFFF, 0x00FFFFu);
        EXPECT_EQ(f.at(40, 30), picture[30 * 48 + 40]);
        EXPECT_EQ(f.at(15, 20), picture[20 * 48 + 15]);
    }
}

// VEMO_RENDERER picks the executor; auto leaves a CPU OpenGL to the software device.
TEST_F(GlExecutorTest, RendererChoice) {
    D3D9ExecutorInfo info;
    ASSERT_TRUE(D3D9_GetExecutorInfo(gl_->dev, &info));
    EXPECT_FALSE(info.renderer.empty());
    const bool cpu_gl = info.renderer.find("llvmpipe") != std::string::npos ||
                        info.renderer.find("softpipe") != std::string::npos;
    Device automatic(window_, "auto");
    EXPECT_EQ(automatic.executor(), cpu_gl ? "software" : "opengl");
    Device unknown(window_, "vulkan");
    EXPECT_EQ(unknown.executor(), automatic.executor());
    Device software(window_, "software");
    EXPECT_EQ(software.executor(), "software");
}

}  // namespace

#endif  // !_WIN32
