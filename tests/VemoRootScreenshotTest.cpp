// Root's conveniences around the frame loop: screenshots of the presented
// frame and the measured frame rate.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "VemoClock.h"
#include "VemoFrameListener.h"
#include "VemoRenderSystem.h"
#include "VemoRoot.h"
#include "VemoWindowEventUtilities.h"
#include "support/Desktop.h"
#include "stb_image.h"
#include "support/LogCapture.h"
#include "support/ScratchFiles.h"

using namespace vemo;

namespace {

// Each reading of the clock is one millisecond later; sleeps pass at once.
class Ticking_Clock : public Clock {
public:
    unsigned long milliseconds() override { return ++now; }
    void sleep(unsigned long ms) override { now += ms; }
    unsigned long now = 0;
};

void fill_quad(Render_Quad& q, float left, float top, float right, float bottom, std::uint32_t argb) {
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        q.vertices[i].x = xs[i];
        q.vertices[i].y = ys[i];
        q.vertices[i].color = argb;
    }
}

// Draws a green square each frame; on one chosen frame it also asks for a
// screenshot while that frame is still being drawn.
class Painter : public Frame_Listener {
public:
    bool frame_render_targets(const Frame_Event&) override {
        Render_Quad q;
        fill_quad(q, 10, 10, 30, 30, frames == 1 ? 0xFFFF0000 : 0xFF00FF00);
        Root::singleton()->render_system()->draw_quad(&q);
        if (frames == 1 && !shot_path.empty()) shot_during_frame = Root::singleton()->save_screenshot(shot_path);
        return ++frames < stop_after;
    }
    int frames = 0;
    int stop_after = 3;
    std::string shot_path;
    bool shot_during_frame = false;
};

// The pixel of a PNG as 0xAARRGGBB, or 0 when the file cannot be read.
std::uint32_t png_pixel(const std::filesystem::path& path, int x, int y) {
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (p == nullptr) return 0;
    const unsigned char* px = p + (static_cast<std::size_t>(y) * w + x) * 4;
    const std::uint32_t argb = (std::uint32_t(px[3]) << 24) | (px[0] << 16) | (px[1] << 8) | px[2];
    stbi_image_free(p);
    return argb;
}

class Root_Frames : public ::testing::Test {
protected:
    void SetUp() override {
        vemo_test::reset_desktop();
        Window_Event_Utilities::render_window_ = nullptr;
        Clock::set_current(&clock);
        dir = vemo_test::scratch_dir();
    }
    void TearDown() override { Clock::set_current(nullptr); }

    Ticking_Clock clock;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(Root_Frames, AScreenshotHoldsThePresentedFrame) {
    Root root("no-such-config.cfg");
    {
        vemo_test::Log_Capture log;
        EXPECT_FALSE(root.save_screenshot((dir / "early.png").string())) << "no device before initialise";
        EXPECT_EQ(log.warnings.size(), 1u);
    }
    root.initialise("shots");
    Painter painter;
    painter.shot_path = (dir / "during.png").string();
    root.add_frame_listener(&painter);
    root.start_rendering();
    ASSERT_EQ(painter.frames, 3);

    // Asked for while the second frame was drawn: that frame, once presented.
    EXPECT_TRUE(painter.shot_during_frame);
    EXPECT_EQ(png_pixel(dir / "during.png", 20, 20), 0xFFFF0000u);
    EXPECT_EQ(png_pixel(dir / "during.png", 50, 50), 0xFF000000u) << "cleared to black";
    // After the loop: the last frame presented, the third.
    ASSERT_TRUE(root.save_screenshot((dir / "after.png").string()));
    EXPECT_EQ(png_pixel(dir / "after.png", 20, 20), 0xFF00FF00u);
    EXPECT_EQ(png_pixel(dir / "after.png", 9, 9), 0xFF000000u);
    // A path that cannot be written is refused.
    vemo_test::Log_Capture log;
    EXPECT_FALSE(root.save_screenshot((dir / "no-such-dir" / "x.png").string()));
    EXPECT_EQ(log.warnings.size(), 1u);
}

TEST_F(Root_Frames, MeasuredFpsFollowsThePacedFrames) {
    Root root("no-such-config.cfg");
    root.initialise("fps");
    root.set_fps(50);  // a frame every 20 ms
    struct Stop : Frame_Listener {
        bool frame_ended(const Frame_Event&) override {
            if (frames == 10) before_a_window = Root::singleton()->measured_fps();
            return ++frames < 100;
        }
        int frames = 0;
        float before_a_window = -1;
    } stop;
    root.add_frame_listener(&stop);
    EXPECT_EQ(root.measured_fps(), 0.0f);
    root.start_rendering();
    EXPECT_EQ(stop.before_a_window, 0.0f) << "ten frames are less than half a second";
    // Each frame waits for its 20 ms and the clock moves a millisecond a reading.
    EXPECT_GE(root.measured_fps(), 1000.0f / 22);
    EXPECT_LE(root.measured_fps(), 50.0f);
}
