// The device draws on worker threads in bands of rows; what the caller sees
// must not depend on how many threads draw. What a queued draw keeps is
// Direct3D 9's rule, so that test also runs against the real one on Windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Platform.h"
#include "support/Environment.h"
#include "support/BackBuffer.h"
#include "support/D3D9Vertices.h"
#include "support/DeviceWindow.h"
#include "support/PlatformHooks.h"

using namespace vemo_platform;

namespace {

using vemo_test::TVertex;
using vemo_test::TVERTEX_FVF;

// A device whose rasterizer has the given number of worker threads (on
// Windows, the real device, drawing as it will).
class Threaded_Device {
public:
    Threaded_Device(int workers, UINT w, UINT h) {
        // Our rasterizer's thread count; the real Direct3D ignores it.
        const char* old = std::getenv("VEMO_RASTER_THREADS");
        const std::string saved = old ? old : "";
        vemo_test::set_env("VEMO_RASTER_THREADS", std::to_string(workers).c_str());
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = vemo_test::windowed_parameters(w, h);
        if (d3d_) d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev_);
        if (old) vemo_test::set_env("VEMO_RASTER_THREADS", saved.c_str());
        else vemo_test::unset_env("VEMO_RASTER_THREADS");
        if (!dev_) return;
        dev_->CreateVertexBuffer(64 * sizeof(TVertex), 0, 0, D3DPOOL_MANAGED, &vb_, nullptr);
        dev_->SetStreamSource(0, vb_, 0, sizeof(TVertex));
        dev_->SetFVF(TVERTEX_FVF);
        dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    ~Threaded_Device() {
        if (vb_) vb_->Release();
        if (dev_) dev_->Release();
        if (d3d_) d3d_->Release();
    }
    IDirect3DDevice9* operator->() { return dev_; }
    IDirect3DDevice9* get() { return dev_; }

    void draw(D3DPRIMITIVETYPE type, const std::vector<TVertex>& v, UINT count) {
        vemo_test::draw_vertices(dev_, vb_, type, v, count);
    }
    void quad(float x0, float y0, float x1, float y1, DWORD color) {
        draw(D3DPT_TRIANGLESTRIP,
             {{x0, y0, 0, 1, color, 0, 0}, {x1, y0, 0, 1, color, 1, 0}, {x0, y1, 0, 1, color, 0, 1},
              {x1, y1, 0, 1, color, 1, 1}},
             2);
    }
    IDirect3DTexture9* texture(UINT size, std::uint32_t seed) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(dev_->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        fill(t, size, seed);
        return t;
    }
    static void fill(IDirect3DTexture9* t, UINT size, std::uint32_t seed) {
        std::mt19937 rng(seed);
        D3DLOCKED_RECT r;
        ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(r.pBits) + y * r.Pitch);
            for (UINT x = 0; x < size; ++x) row[x] = rng();
        }
        t->UnlockRect(0);
    }
#if VEMO_PLATFORM_HOOKS
    std::vector<std::uint32_t> pixels() {
        D3D9Frame f;
        EXPECT_TRUE(D3D9_GetBackBuffer(dev_, &f));
        return std::vector<std::uint32_t>(f.pixels, f.pixels + static_cast<std::size_t>(f.pitch) * f.height);
    }
#endif
    std::uint32_t pixel(unsigned x, unsigned y) {
        vemo_test::Back_Buffer f;
        if (!vemo_test::read_back_buffer(dev_, &f) || x >= f.width || y >= f.height) return 0xDEADBEEF;
        return f.at(x, y);
    }

private:
    vemo_test::Device_Window window_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* dev_ = nullptr;
    IDirect3DVertexBuffer9* vb_ = nullptr;
};

#if VEMO_PLATFORM_HOOKS
// How many threads draw is our rasterizer's own business: Linux only.

// Thousands of overlapping, order-dependent draws with state and texture
// changes, culling, lines, depth, a partial clear and a texture rewritten
// mid-frame, over two frames: small triangles within one band and large ones
// across many.
std::vector<std::uint32_t> busy_scene(int workers) {
    Threaded_Device dev(workers, 203, 171);  // bands that do not divide the height
    EXPECT_NE(dev.get(), nullptr);
    if (!dev.get()) return {};
    IDirect3DTexture9* tex[2] = {dev.texture(16, 1), dev.texture(32, 2)};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-30, 230), uv(-2, 3), z(0, 1);
    const DWORD blends[3][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR}};
    std::vector<std::uint32_t> frames;
    for (int frame = 0; frame < 2; ++frame) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
        dev->BeginScene();
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        for (int i = 0; i < 9000; ++i) {  // more than the queue holds at once
            if (i % 37 == 0) {
                const auto* b = blends[rng() % 3];
                dev->SetRenderState(D3DRS_SRCBLEND, b[0]);
                dev->SetRenderState(D3DRS_DESTBLEND, b[1]);
                dev->SetTexture(0, (rng() % 3) ? tex[rng() % 2] : nullptr);
                dev->SetSamplerState(0, D3DSAMP_MAGFILTER, (rng() % 2) ? D3DTEXF_LINEAR : D3DTEXF_POINT);
                dev->SetRenderState(D3DRS_ZENABLE, (rng() % 4) == 0 ? D3DZB_TRUE : D3DZB_FALSE);
                // The depth floor decides differently for LESS and LESSEQUAL.
                dev->SetRenderState(D3DRS_ZFUNC, (rng() % 2) ? D3DCMP_LESS : D3DCMP_LESSEQUAL);
                dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE + rng() % 3);
            }
            if (i == 8500) Threaded_Device::fill(tex[0], 16, 99);
            if (i == 8800) {
                const D3DRECT r{40, 30, 150, 90};
                dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFF806040, 1.0f, 0);
            }
            if (i % 100 == 99) {
                dev.draw(D3DPT_LINELIST,
                         {{pos(rng), pos(rng), z(rng), 1, static_cast<DWORD>(rng()), uv(rng), uv(rng)},
                          {pos(rng), pos(rng), z(rng), 1, static_cast<DWORD>(rng()), uv(rng), uv(rng)}},
                         1);
                continue;
            }
            std::vector<TVertex> v(3);
            // Mostly small triangles at one depth, some large ones with varying depth.
            const bool big = i % 10 == 0;
            const float cx = pos(rng), cy = pos(rng), depth = z(rng);
            std::uniform_real_distribution<float> off(big ? -120.0f : -12.0f, big ? 120.0f : 12.0f);
            for (auto& p : v) {
                p = TVertex{cx + off(rng), cy + off(rng), big ? z(rng) : depth, 1, static_cast<DWORD>(rng()),
                            uv(rng), uv(rng)};
            }
            dev.draw(D3DPT_TRIANGLELIST, v, 1);
        }
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        const auto p = dev.pixels();
        frames.insert(frames.end(), p.begin(), p.end());
    }
    dev->SetTexture(0, nullptr);
    tex[0]->Release();
    tex[1]->Release();
    return frames;
}

TEST(RasterQueueTest, AnyNumberOfThreadsDrawsTheSamePixels) {
    const auto one = busy_scene(0);
    ASSERT_FALSE(one.empty());
    for (int workers : {1, 3}) {
        const auto many = busy_scene(workers);
        ASSERT_EQ(many.size(), one.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < one.size(); ++i) differ += one[i] != many[i];
        EXPECT_EQ(differ, 0u) << workers << " workers";
    }
}
#endif

TEST(RasterQueueTest, ResourcesChangedOrReleasedAfterADrawKeepThatDraw) {
    Threaded_Device dev(1, 64, 64);
    ASSERT_NE(dev.get(), nullptr);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    auto paint = [&](std::uint32_t color) {
        D3DLOCKED_RECT r;
        ASSERT_EQ(tex->LockRect(0, &r, nullptr, 0), D3D_OK);
        *static_cast<std::uint32_t*>(r.pBits) = color;
        tex->UnlockRect(0);
    };
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
    dev->SetTexture(0, tex);
    paint(0xFFFF0000);
    dev.quad(0, 0, 20, 20, 0xFFFFFFFF);
    paint(0xFF00FF00);  // after the red quad was queued
    dev.quad(20, 0, 40, 20, 0xFFFFFFFF);

    // A texture released while its draw may still be queued.
    IDirect3DTexture9* blue = nullptr;
    ASSERT_EQ(dev->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blue, nullptr), D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(blue->LockRect(0, &r, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(r.pBits) = 0xFF0000FF;
    blue->UnlockRect(0);
    dev->SetTexture(0, blue);
    dev.quad(40, 0, 60, 20, 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);
    EXPECT_EQ(blue->Release(), 0u);
    dev->EndScene();

    EXPECT_EQ(dev.pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(dev.pixel(30, 10), 0xFF00FF00u);
    EXPECT_EQ(dev.pixel(50, 10), 0xFF0000FFu);
    tex->Release();
}

}  // namespace
