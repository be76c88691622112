// The Direct3D 9 renderer: on Linux on the software device in a headless
// window, on Windows on the real Direct3D 9. The tests that read the device's
// call log, make it fail or lose it use our Linux device's hooks: Linux only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VemoClock.h"
#include "VemoException.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoRenderTextureD3d9.h"
#include "VemoRenderWindowD3d9.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "VemoWindowEventUtilities.h"
#include "Platform.h"
#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS
#  include "d3d9/D3D9Testing.h"
#endif
#include "stb_image_write.h"
#include "support/BackBuffer.h"
#include "support/GoldenImage.h"
#include "support/ScratchFiles.h"

using namespace vemo;
using namespace vemo_platform;

namespace {

const std::string golden_dir = std::string(VEMO_TEST_SOURCE_DIR) + "/RenderModules/golden";

// A clock whose sleeps pass at once and are recorded.
class Sleep_Recorder : public Clock {
public:
    unsigned long milliseconds() override { return now; }
    // Moves now on as well, so code that reads the time after a sleep sees the wait as over,
    // though no real time has passed.
    void sleep(unsigned long ms) override {
        sleeps.push_back(ms);
        now += ms;
    }
    unsigned long now = 1000;
    std::vector<unsigned long> sleeps;
};

// stb_image_write wants bytes in the order red, green, blue, alpha, while the tests write colours
// as 0xAARRGGBB: 0x80FF0010 becomes FF 00 10 80. The last argument is the length of a row in
// bytes, and argb must hold w * h pixels.
void write_png(const std::string& dir, const std::string& name, int w, int h, const std::vector<std::uint32_t>& argb) {
    std::vector<unsigned char> rgba(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<unsigned char>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(argb[i]);
        rgba[i * 4 + 3] = static_cast<unsigned char>(argb[i] >> 24);
    }
    stbi_write_png((dir + "/" + name).c_str(), w, h, 4, rgba.data(), w * 4);
}

// A 4 x 4 texture: a red-green-blue-white block top-left over a quarter with
// alpha 0 (bottom-right), alpha 128 (bottom-left) and opaque elsewhere.
std::vector<std::uint32_t> test_texels() {
    std::vector<std::uint32_t> t(16);
    const std::uint32_t colors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t alpha = (y >= 2 && x >= 2) ? 0x00 : (y >= 2 ? 0x80 : 0xFF);
            // (x + y) % 4 shifts the colours by one per row, so they run in diagonals: texels (1,
            // 0) and (0, 1) are both opaque green, and (2, 2) is red with alpha 0, 0x00FF0000.
            t[y * 4 + x] = (alpha << 24) | colors[(x + y) % 4];
        }
    }
    return t;
}

// Gives each test a fresh Root with its Direct3D 9 renderer, and a scratch directory registered as
// resource group G with tex.png in it. rs_ is a plain pointer taken from root_ and set anew by
// each SetUp(). There is no device until open() runs, so a test can set options or faults first.
// Some tests call TearDown() and SetUp() themselves to get another fresh renderer, so the pair
// must work for several rounds within one test.
class RenderSystemD3d9Test : public ::testing::Test {
protected:
    void SetUp() override {
#if VEMO_PLATFORM_HOOKS
        ASSERT_TRUE(headless::in_use());
        headless::reset_desktop();
#endif
        Window_Event_Utilities::render_window_ = nullptr;
        // A directory of this test's own: CTest runs the tests side by side.
        group_dir_ = vemo_test::scratch_dir().string();
        write_png(group_dir_, "tex.png", 4, 4, test_texels());
        root_ = std::make_unique<Root>("no-such-config.cfg");
        root_->resource_provider()->set_resource_group_directory("G", group_dir_);
        rs_ = static_cast<Render_System_D3d9*>(root_->render_system());
    }
    void TearDown() override {
#if VEMO_PLATFORM_HOOKS
        // Faults go first, so that none strikes the clean-up below; the call log is detached
        // because it points at log_, a member of this fixture.
        D3D9_ClearFaults();
        if (rs_ && rs_->device()) D3D9_SetCallLog(rs_->device(), nullptr);
#endif
        // A clock that a test installed is a local of its body and is destroyed before TearDown()
        // runs, so the global pointer to it must be dropped here.
        Clock::set_current(nullptr);
        // The renderer leaves its textures to their owners: here, the test.
        if (rs_) rs_->destroy_all_textures();
        root_.reset();
#if VEMO_PLATFORM_HOOKS
        headless::reset_desktop();
#endif
        Window_Event_Utilities::render_window_ = nullptr;
    }
    // The size goes in as options, which must be set before initialise() makes the window and the
    // device. A failed ASSERT_NE returns from open() only, not from the test that called it.
    void open(int w = 160, int h = 120) {
        rs_->set_config_options("Width", std::to_string(w));
        rs_->set_config_options("Height", std::to_string(h));
        ASSERT_NE(root_->initialise("renderer test"), nullptr);
    }
#if VEMO_PLATFORM_HOOKS
    // Starts a new stretch of the log: each call drops what was recorded, so a test can check one
    // group of draws at a time. It needs a device, so open() comes first.
    void log_calls() {
        log_.clear();
        D3D9_SetCallLog(rs_->device(), &log_);
    }
    // Calls other than the vertex buffer's lock, copy and unlock.
    std::vector<std::string> state_calls() {
        std::vector<std::string> out;
        for (const auto& c : log_) {
            if (c.rfind("VertexBuffer::", 0) != 0) out.push_back(c);
        }
        return out;
    }
#endif
    // Corners run top-left, top-right, bottom-right, bottom-left and are turned about the centre.
    // With y pointing down a positive angle turns clockwise: for (0, 0) to (8, 8) and a quarter
    // turn, the top-left corner has dx = dy = -4 and moves to (4 + 4, 4 - 4) = (8, 0).
    Render_Quad quad(float x0, float y0, float x1, float y1, Render_Blend blend, Render_Texture* tex,
                     std::uint32_t color = 0xFFFFFFFF, float angle = 0) {
        Render_Quad q;
        q.blend = blend;
        q.texture = tex;
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, c = std::cos(angle), s = std::sin(angle);
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const float dx = xs[i] - cx, dy = ys[i] - cy;
            q.vertices[i].x = cx + dx * c - dy * s;
            q.vertices[i].y = cy + dx * s + dy * c;
            q.vertices[i].color = color;
            q.vertices[i].u = us[i];
            q.vertices[i].v = vs[i];
        }
        return q;
    }
    std::uint32_t pixel(unsigned x, unsigned y) {
        vemo_test::Back_Buffer frame;
        EXPECT_TRUE(vemo_test::read_back_buffer(rs_->device(), &frame));
        // 0xDEADBEEF has its top byte set, which the mask below clears, so a point outside the
        // frame cannot be mistaken for a real colour.
        if (x >= frame.width || y >= frame.height) return 0xDEADBEEF;
        return frame.at(x, y) & 0xFFFFFF;
    }

    std::unique_ptr<Root> root_;
    Render_System_D3d9* rs_ = nullptr;
    std::string group_dir_;
    std::vector<std::string> log_;
};

TEST_F(RenderSystemD3d9Test, InitialiseMakesWindowDeviceAndDefaultMatrices) {
    open(800, 600);
    ASSERT_NE(rs_->device(), nullptr);
    EXPECT_EQ(root_->render_window()->size().width, 800.0f);
    auto* window = static_cast<Render_Window_D3d9*>(root_->render_window());
    const D3DPRESENT_PARAMETERS& pp = *window->presentation_parameters();
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(pp.Windowed, TRUE);
    EXPECT_EQ(pp.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);

    ASSERT_TRUE(rs_->begin_scene());
    D3DMATRIX view, proj;
    rs_->device()->GetTransform(D3DTS_VIEW, &view);
    rs_->device()->GetTransform(D3DTS_PROJECTION, &proj);
    // For a height of 600 the distance is 300 / 0.2679492 + 1, about 1120.6. The view matrix moves
    // the scene back by it, and the projection has its near plane at half and its far plane at
    // twice that distance, which makes the checked term about -747.1.
    const double d = 300.0 / 0.2679492 + 1.0;
    EXPECT_NEAR(view.m[3][2], -d, 0.05);
    EXPECT_NEAR(proj.m[3][2], (d * 0.5) * (d * 2) / (d * 0.5 - d * 2), 0.05);
    // (x, y, 0) lands within half a pixel of pixel (x, y).
    for (float x : {0.0f, 17.0f, 400.0f, 799.0f}) {
        for (float y : {0.0f, 300.0f, 599.0f}) {
            // Direct3D multiplies a row vector from the left: v times view times projection gives
            // the clip position e. Dividing by e[3] gives -1 to 1 inside the picture, which the
            // last step maps to 0 to 800 across and, with the sign of y turned, 0 to 600 down.
            double v[4] = {x, y, 0, 1}, c[4] = {0, 0, 0, 0}, e[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                for (int r = 0; r < 4; ++r) c[k] += v[r] * view.m[r][k];
            }
            for (int k = 0; k < 4; ++k) {
                for (int r = 0; r < 4; ++r) e[k] += c[r] * proj.m[r][k];
            }
            const double sx = (1 + e[0] / e[3]) * 400, sy = (1 - e[1] / e[3]) * 300;
            EXPECT_LT(std::fabs(sx - x), 0.5) << x;
            EXPECT_LT(std::fabs(sy - y), 0.5) << y;
        }
    }
    rs_->end_scene();
}

#if VEMO_PLATFORM_HOOKS
// Checks through the device's call log that the renderer remembers the blend mode and texture in
// force and passes on only changes. The parts build on each other: each expected list depends on
// the state that the draws before it left.
TEST_F(RenderSystemD3d9Test, BlendAndTextureStatesChangeOnlyWhenTheyDiffer) {
    open();
    Render_Texture* tex = rs_->create_texture("tex.png", "G");
    ASSERT_TRUE(rs_->begin_scene());
    log_calls();
    // A frame starts with this blend mode and no texture, so the first quad needs the draw call
    // alone.
    Render_Quad q2 = quad(0, 0, 8, 8, BLEND_MULTIPLY_ALPHA, nullptr);
    rs_->draw_quad(&q2);
    EXPECT_EQ(state_calls(), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 4 0 2"}));
    EXPECT_EQ(log_, (std::vector<std::string>{"VertexBuffer::Lock 0 0 0", "VertexBuffer::Unlock",
                                              "DrawIndexedPrimitive 4 0 0 4 0 2"}));

    log_calls();
    Render_Quad q0 = quad(0, 0, 8, 8, BLEND_MULTIPLY_ADDITIVE, tex);
    rs_->draw_quad(&q0);
    rs_->draw_quad(&q0);
    // The expected bind line holds the texture's address, so it is built at run time, and only
    // after a draw, since the Direct3D texture is made at the first bind.
    const auto* d3d_tex = static_cast<Render_Texture_D3d9*>(tex)->get_direct_d3d9_texture();
    char bind[64];
    std::snprintf(bind, sizeof bind, "SetTexture 0 %p", static_cast<const void*>(d3d_tex));
    EXPECT_EQ(state_calls(), (std::vector<std::string>{bind, "SetRenderState 20 2", "SetTextureStageState 0 1 4",
                                                       "DrawIndexedPrimitive 4 0 0 4 0 2",
                                                       "DrawIndexedPrimitive 4 0 0 4 0 2"}));

    // An unknown mode sets nothing but is remembered; blend 0 then sets its states again.
    log_calls();
    Render_Quad q5 = quad(0, 0, 8, 8, static_cast<Render_Blend>(5), tex);
    rs_->draw_quad(&q5);
    rs_->draw_quad(&q0);
    EXPECT_EQ(state_calls(), (std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 4 0 2", "SetRenderState 20 2",
                                                       "SetTextureStageState 0 1 4",
                                                       "DrawIndexedPrimitive 4 0 0 4 0 2"}));

    // A line unbinds the texture; the next quad binds it again. Modes 1 and 3.
    log_calls();
    Render_Line line;
    // SetRenderState 20 2 is expected again although the value has not changed since the last
    // quad: the renderer compares blend modes, not the values behind them.
    line.blend = BLEND_ADD_ADDITIVE;
    rs_->draw_line(&line);
    Render_Quad q3 = quad(0, 0, 8, 8, BLEND_ADD_ALPHA, tex);
    rs_->draw_quad(&q3);
    Render_Quad qn = quad(0, 0, 8, 8, BLEND_ADD_ALPHA, nullptr);
    rs_->draw_quad(&qn);
    rs_->draw_quad(&qn);
    EXPECT_EQ(state_calls(),
              (std::vector<std::string>{"SetTexture 0 null", "SetRenderState 20 2", "SetTextureStageState 0 1 7",
                                        "DrawPrimitive 2 0 1", bind, "SetRenderState 20 6",
                                        "SetTextureStageState 0 1 7", "DrawIndexedPrimitive 4 0 0 4 0 2",
                                        "SetTexture 0 null", "DrawIndexedPrimitive 4 0 0 4 0 2",
                                        "DrawIndexedPrimitive 4 0 0 4 0 2"}));
    rs_->end_scene();
}
#endif

#if VEMO_PLATFORM_HOOKS
// Draws the same quad as the frame before. Without the reset at the frame start one draw call
// would be enough; the four expected calls are the bind, the two blend states and the draw.
TEST_F(RenderSystemD3d9Test, EveryFrameStartsFromBlendTwoAndNoTexture) {
    open();
    Render_Texture* tex = rs_->create_texture("tex.png", "G");
    ASSERT_TRUE(rs_->begin_scene());
    Render_Quad q0 = quad(0, 0, 8, 8, BLEND_MULTIPLY_ADDITIVE, tex);
    rs_->draw_quad(&q0);
    rs_->end_scene();
    ASSERT_TRUE(rs_->begin_scene());
    log_calls();
    rs_->draw_quad(&q0);
    // The frame start set blend 2's states, so blend 0 and the texture are set again.
    const auto calls = state_calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].rfind("SetTexture 0 0x", 0), 0u);
    EXPECT_EQ(calls[1], "SetRenderState 20 2");
    rs_->end_scene();
}
#endif

TEST_F(RenderSystemD3d9Test, TexturesDecodeOnFirstBindAndReportTheirSizes) {
    open();
    Render_Texture* tex = rs_->create_texture("tex.png", "G");
    // Sizes read 0 until the image is decoded, which create_texture() does not do.
    EXPECT_EQ(tex->get_size().width, 0.0f);
    ASSERT_TRUE(rs_->begin_scene());
    Render_Quad q = quad(0, 0, 8, 8, BLEND_MULTIPLY_ALPHA, tex);
    rs_->draw_quad(&q);
    EXPECT_EQ(tex->get_size().width, 4.0f);
    EXPECT_EQ(tex->get_size().height, 4.0f);
    EXPECT_EQ(tex->get_original_data_size().width, 4.0f);
    rs_->end_scene();

    // A 5 x 3 image gets an 8 x 4 texture.
    write_png(group_dir_, "odd.png", 5, 3, std::vector<std::uint32_t>(15, 0xFF808080));
    Render_Texture* odd = rs_->create_texture("odd.png", "G");
    odd->ckeck_loaded();
    EXPECT_EQ(odd->get_size().width, 8.0f);
    EXPECT_EQ(odd->get_size().height, 4.0f);
    EXPECT_EQ(odd->get_original_data_size().width, 5.0f);
    EXPECT_EQ(odd->get_original_data_size().height, 3.0f);
    auto* d3d = static_cast<Render_Texture_D3d9*>(odd)->get_direct_d3d9_texture();
    odd->ckeck_loaded();  // decoded once only
    EXPECT_EQ(static_cast<Render_Texture_D3d9*>(odd)->get_direct_d3d9_texture(), d3d);

    // A game's texture: one reference added and given back.
    IDirect3DTexture9* own = nullptr;
    ASSERT_EQ(rs_->device()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own, nullptr), D3D_OK);
    {
        Render_Texture_D3d9 wrapped(*rs_, own);
        // AddRef() is used to read the count: one reference from CreateTexture(), one held by the
        // wrapper and one just added make 3, and the Release() after it goes back to 2.
        EXPECT_EQ(own->AddRef(), 3u);
        own->Release();
        wrapped.set_direct_d3d9_texture(own);  // the same one: no change
        EXPECT_EQ(own->AddRef(), 3u);
        own->Release();
        EXPECT_EQ(wrapped.get_size().width, 0.0f);
    }
    // 0 means that the wrapper gave its reference back at the end of its scope and that this was
    // the last one.
    EXPECT_EQ(own->Release(), 0u);

    // Destroying a texture the renderer did not make leaves it alone.
    Render_Texture_D3d9 stranger(*rs_);
    rs_->destroy_texture(&stranger);
    rs_->destroy_all_textures();
    rs_->destroy_all_textures();
}

// create_texture() only needs the file to be there, so a broken image passes it and fails at the
// bind, while a missing file throws at once. The loop tries twice to show that a failed decode is
// not taken for a loaded texture.
TEST_F(RenderSystemD3d9Test, BadImageThrowsAtEveryBindUntilItDecodes) {
    open();
    {
        std::ofstream(group_dir_ + "/bad.png") << "not an image";
    }
    Render_Texture* bad = rs_->create_texture("bad.png", "G");
    ASSERT_TRUE(rs_->begin_scene());
    Render_Quad q = quad(0, 0, 8, 8, BLEND_MULTIPLY_ALPHA, bad);
    for (int i = 0; i < 2; ++i) {
        try {
            rs_->draw_quad(&q);
            FAIL() << "no error";
        } catch (const render_error& e) {
            // The engine's own text, then why.
            EXPECT_EQ(std::string(e.what()).rfind("CreateTexture failed ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("unsupported: not a picture format"), std::string::npos) << e.what();
            EXPECT_STREQ(e.get_file(), "src/RenderModules/VemoRenderTextureD3d9");
        }
        // Drawing without a texture in between shows that the renderer still works after the
        // error, and makes the next round a new bind.
        q.texture = nullptr;
        rs_->draw_quad(&q);
        q.texture = bad;
    }
    rs_->end_scene();
    EXPECT_THROW(rs_->create_texture("missing.png", "G"), base_error);
}

#if VEMO_PLATFORM_HOOKS
TEST_F(RenderSystemD3d9Test, LostDevicePausesThenResetsAndDrawsAgain) {
    open();
    Sleep_Recorder clock;
    Clock::set_current(&clock);
    Render_Texture* tex = rs_->create_texture("tex.png", "G");
    Render_Quad q = quad(10, 10, 30, 30, BLEND_MULTIPLY_ALPHA, tex);
    ASSERT_TRUE(rs_->begin_scene());
    rs_->draw_quad(&q);
    D3D9_SetDeviceLoss(rs_->device(), D3D9LossState::LOST);
    rs_->end_scene();  // presenting reports the loss
    // While the device is lost, begin_scene() returns false after one sleep of 50 ms, so a frame
    // loop that goes on calling it does not spin.
    EXPECT_FALSE(rs_->begin_scene());
    EXPECT_FALSE(rs_->begin_scene());
    EXPECT_EQ(clock.sleeps, (std::vector<unsigned long>{50, 50}));

    // The device can now be reset: begin_scene() tests it, resets it as the fourth logged call and
    // returns true, with no further sleep.
    D3D9_SetDeviceLoss(rs_->device(), D3D9LossState::NOT_RESET);
    log_calls();
    ASSERT_TRUE(rs_->begin_scene());
    EXPECT_EQ(log_[0], "TestCooperativeLevel");
    EXPECT_EQ(log_[3], "Reset");
    EXPECT_EQ(D3D9_GetDeviceLoss(rs_->device()), D3D9LossState::NONE);
    // The first quad after the reset binds its texture again and is drawn.
    rs_->clear(0);
    rs_->draw_quad(&q);
    EXPECT_NE(pixel(20, 20), 0u);
    rs_->end_scene();
    EXPECT_EQ(clock.sleeps.size(), 2u);
}
#endif

#if VEMO_PLATFORM_HOOKS
TEST_F(RenderSystemD3d9Test, FullScreenSwitchTestsTheDeviceWithoutReset) {
    open();
    auto* window = static_cast<Render_Window_D3d9*>(root_->render_window());
    // Changes the presentation parameters and makes the next begin_scene() test the device. That
    // test finds the device in order, so no reset follows, and the frame after it no longer tests.
    window->set_fullscreen(true);
    EXPECT_EQ(window->presentation_parameters()->Windowed, FALSE);
    EXPECT_EQ(window->presentation_parameters()->SwapEffect, D3DSWAPEFFECT_FLIP);
    log_calls();
    ASSERT_TRUE(rs_->begin_scene());
    EXPECT_EQ(log_[0], "TestCooperativeLevel");
    for (const auto& c : log_) EXPECT_NE(c, "Reset");
    rs_->end_scene();
    log_calls();
    ASSERT_TRUE(rs_->begin_scene());
    EXPECT_NE(log_[0], "TestCooperativeLevel");
    rs_->end_scene();
}
#endif

#if VEMO_PLATFORM_HOOKS
TEST_F(RenderSystemD3d9Test, DeviceFailuresBecomeRenderErrors) {
    // Each row is a Direct3D call made to fail during initialise(), with the exact message and
    // source name that the resulting error must carry.
    const struct {
        D3D9Fault fault;
        const char* message;
        const char* file;
    } cases[] = {
        {D3D9Fault::CREATE_INTERFACE, "Can't create D3D interface", "src/RenderModules/VemoRenderSystemD3d9"},
        {D3D9Fault::GET_DISPLAY_MODE, "Render_Window_D3d9::create_d3d_resources Can't determine desktop video mode",
         "src/RenderModules/VemoRenderWindowD3d9"},
        {D3D9Fault::CREATE_DEVICE, "Render_Window_D3d9::create_d3d_resources -- Can't create D3D device",
         "src/RenderModules/VemoRenderWindowD3d9"},
        {D3D9Fault::CREATE_VERTEX_BUFFER, "Render_System_D3d9::initialise_buffer() -- CreateVertexBuffer failure ",
         "src/RenderModules/VemoRenderSystemD3d9"},
        {D3D9Fault::CREATE_INDEX_BUFFER, "Render_System_D3d9::initialise_buffer() -- CreateIndexBuffer failure ",
         "src/RenderModules/VemoRenderSystemD3d9"},
        {D3D9Fault::LOCK_INDEX_BUFFER, "Render_System_D3d9::initialise_buffer() -- Lock IndexBuffer failure ",
         "src/RenderModules/VemoRenderSystemD3d9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // googletest sets the fixture up once per test, but each row needs a renderer untouched by
        // the failure before it, so every round starts over by hand. The fault goes in afterwards,
        // because TearDown() clears faults.
        TearDown();
        SetUp();
        D3D9_SetFault(c.fault, E_FAIL);
        try {
            open();
            ADD_FAILURE() << "no error";
        } catch (const render_error& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_STREQ(e.get_file(), c.file);
        }
        D3D9_ClearFaults();
    }
}
#endif

#if VEMO_PLATFORM_HOOKS
// E_FAIL is not one of the codes for a lost device, so each of these failures must throw instead
// of making begin_scene() return false.
TEST_F(RenderSystemD3d9Test, FrameFailuresBecomeRenderErrors) {
    open();
    ASSERT_TRUE(rs_->begin_scene());
    D3D9_SetFault(D3D9Fault::PRESENT, E_FAIL);
    try {
        rs_->end_scene();
        ADD_FAILURE() << "no error";
    } catch (const render_error& e) {
        EXPECT_STREQ(e.what(), "Render_System_D3d9::end_scene -- Error Presenting surfaces");
    }
    D3D9_ClearFaults();
    // A normal frame does not test the device; a moved or resized window makes the next
    // begin_scene() do so and thereby meet the fault.
    root_->render_window()->window_moved_or_resized();
    D3D9_SetFault(D3D9Fault::TEST_COOPERATIVE_LEVEL, E_FAIL);
    EXPECT_THROW(rs_->begin_scene(), render_error);
    D3D9_ClearFaults();
    D3D9_SetDeviceLoss(rs_->device(), D3D9LossState::NOT_RESET);
    D3D9_SetFault(D3D9Fault::RESET, E_FAIL);
    try {
        rs_->begin_scene();
        ADD_FAILURE() << "no error";
    } catch (const render_error& e) {
        EXPECT_STREQ(e.what(), "Render_System_D3d9::restore_lost_device -- Reset error");
    }
    D3D9_ClearFaults();
}
#endif

TEST_F(RenderSystemD3d9Test, TextureFilterBeforeInitialiseIsOnlyRecorded) {
    // There is no device yet, so the setting is kept and must reach the sampler when initialise()
    // makes one; after that a change goes to the device at once.
    rs_->set_texture_filter(true);
    EXPECT_EQ(rs_->device(), nullptr);
    open();
    DWORD v = 0;
    rs_->device()->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_LINEAR));
    rs_->set_texture_filter(false);
    rs_->device()->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
}

// Pictures: every blend mode over a background, alpha test, filtering, rotated
// quads sharing edges, lines, and a DDS texture beside a PNG one.
TEST_F(RenderSystemD3d9Test, GoldenBlendModesFiltersLinesAndTextures) {
    open(160, 120);
    Render_Texture* tex = rs_->create_texture("tex.png", "G");
    // A DDS with one DXT1 block: red and blue halves.
    {
        // The 128 bytes are the 4-byte magic and the 124-byte header. put() counts from after the
        // magic, as header offsets do, so put(80, ...) writes file bytes 84 to 87. The fields set
        // are the header's size, the height and width, and the pixel format's size, flag and
        // four-character code.
        std::vector<std::uint8_t> file(128, 0);
        std::memcpy(file.data(), "DDS ", 4);
        auto put = [&](int at, std::uint32_t v) { std::memcpy(file.data() + 4 + at, &v, 4); };
        put(0, 124);
        put(8, 4);
        put(12, 4);
        put(72, 32);
        put(76, 0x4);
        put(80, D3DFMT_DXT1);
        const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
        file.insert(file.end(), block, block + 8);
        std::ofstream(group_dir_ + "/tex.dds", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                      static_cast<std::streamsize>(file.size()));
    }
    Render_Texture* dds = rs_->create_texture("tex.dds", "G");

    ASSERT_TRUE(rs_->begin_scene());
    rs_->clear(0xFF000000);
    // Background: a grey band under the blend row.
    Render_Quad bg = quad(0, 0, 160, 40, BLEND_MULTIPLY_ALPHA, nullptr, 0xFF404040);
    rs_->draw_quad(&bg);
    // One quad per blend mode, 40 pixels apart: mode 3 covers x from 124 to 156. The vertex colour
    // is tinted and partly transparent, so that both colour and alpha take part.
    for (int mode = 0; mode < 4; ++mode) {
        Render_Quad q = quad(4 + mode * 40.0f, 4, 36 + mode * 40.0f, 36, static_cast<Render_Blend>(mode), tex,
                             0xC0806040);
        rs_->draw_quad(&q);
    }
    // Point, then bilinear filtering of the same texture, stretched.
    Render_Quad p = quad(4, 44, 36, 76, BLEND_MULTIPLY_ALPHA, tex);
    rs_->draw_quad(&p);
    rs_->set_texture_filter(true);
    Render_Quad l = quad(44, 44, 76, 76, BLEND_MULTIPLY_ALPHA, tex);
    rs_->draw_quad(&l);
    rs_->set_texture_filter(false);
    // Two rotated quads sharing an edge, additive, so overlaps would show.
    Render_Quad r1 = quad(84, 44, 104, 64, BLEND_MULTIPLY_ADDITIVE, nullptr, 0xFF606060, 0.4f);
    Render_Quad r2 = r1;
    // The top edge as a vector, about (18.4, 7.8) for a side of 20 turned by 0.4. Moving r2 by it
    // puts its left edge on r1's right edge; a pixel drawn by both would show 0xC0 instead of 0x60
    // in each channel.
    const float ex = r1.vertices[1].x - r1.vertices[0].x, ey = r1.vertices[1].y - r1.vertices[0].y;
    for (auto& v : r2.vertices) {
        v.x += ex;
        v.y += ey;
    }
    rs_->draw_quad(&r1);
    rs_->draw_quad(&r2);
    // Lines in two colours and a DDS texture.
    Render_Line line;
    line.vertices[0].x = 4;
    line.vertices[0].y = 84;
    line.vertices[0].color = 0xFFFF0000;
    line.vertices[1].x = 76;
    line.vertices[1].y = 116;
    line.vertices[1].color = 0xFF00FFFF;
    rs_->draw_line(&line);
    line.vertices[1].y = 84;
    rs_->draw_line(&line);
    Render_Quad d = quad(124, 80, 156, 112, BLEND_MULTIPLY_ALPHA, dds);
    rs_->draw_quad(&d);
    rs_->end_scene();

    EXPECT_TRUE(vemo_test::matches_golden(rs_->device(), golden_dir, "renderer_blend_filter_lines", 0));
    EXPECT_EQ(dds->get_size().width, 4.0f);
    // Alpha 0 texels are cut: the bottom-right quarter of the point-filtered quad shows the black clear.
    EXPECT_EQ(pixel(32, 72), 0u);
}

}  // namespace

// Full screen sets the display to the game's size, so the size must be one of
// the adapter's modes: one it lacks fails with the modes it has named; the
// largest it lists works.
TEST_F(RenderSystemD3d9Test, FullScreenTakesAListedModeAndNamesTheModesOtherwise) {
    // The test asks the adapter for its modes through an interface of its own, since they differ
    // from machine to machine and the renderer has no device yet.
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    D3DDISPLAYMODE largest{};
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE m{};
        ASSERT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &m), D3D_OK);
        EXPECT_FALSE(m.Width == 320 && m.Height == 200) << "the size below must be one the display lacks";
        if (m.Width * m.Height > largest.Width * largest.Height) largest = m;
    }
    d3d->Release();
    ASSERT_GT(count, 0u);

    rs_->set_config_options("FullScreen", "true");
    rs_->set_config_options("Width", "320");
    rs_->set_config_options("Height", "200");
    // Stays empty when initialise() does not throw, and the searches below then fail.
    std::string message;
    try {
        root_->initialise("full screen test");
    } catch (const render_error& e) {
        message = e.what();
    }
    const std::string largest_text = std::to_string(largest.Width) + " x " + std::to_string(largest.Height);
    EXPECT_NE(message.find("Can't create D3D device: the display has no full-screen mode of 320 x 200; its modes "
                           "are "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find(largest_text), std::string::npos) << message;

    // Starts again with a new Root after the failed initialise(). The options set before went to
    // the old one, so FullScreen is set again, while open() sets the width and height.
    TearDown();
    SetUp();
    rs_->set_config_options("FullScreen", "true");
    open(static_cast<int>(largest.Width), static_cast<int>(largest.Height));
    EXPECT_NE(rs_->device(), nullptr);
}
