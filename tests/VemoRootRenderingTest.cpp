// Root's render-targets phase with the Direct3D 9 renderer: begin the scene,
// clear, the listeners' drawing, end the scene; a lost device skips the phase.
// It reads and writes the back buffer, counts presents and loses the device
// through our Linux device's own hooks: Linux only.
#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VemoClock.h"
#include "VemoFrameListener.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoRoot.h"
#include "VemoWindowEventUtilities.h"
#include "d3d9/D3D9.h"
#include "d3d9/D3D9Testing.h"
#include "headless/HeadlessDesktop.h"

using namespace vemo;

namespace {

class Drawing_Listener : public Frame_Listener {
public:
    bool frame_render_targets(const Frame_Event&) override {
        ++calls;
        Render_Quad q;
        const float xs[4] = {10, 20, 20, 10}, ys[4] = {10, 10, 20, 20};
        for (int i = 0; i < 4; ++i) {
            q.vertices[i].x = xs[i];
            q.vertices[i].y = ys[i];
            q.vertices[i].color = 0xFF00FF00;
        }
        Root::singleton()->render_system()->draw_quad(&q);
        return true;
    }
    int calls = 0;
};

class Fast_Clock : public Clock {
public:
    unsigned long milliseconds() override { return now += 5; }
    void sleep(unsigned long ms) override { now += ms; }
    unsigned long now = 0;
};

TEST(RootRendering, FramesAreClearedDrawnAndPresentedUntilTheDeviceIsLost) {
    vemo_platform::headless::reset_desktop();
    Window_Event_Utilities::render_window_ = nullptr;
    Fast_Clock clock;
    Clock::set_current(&clock);
    {
        Root root("no-such-config.cfg");
        ASSERT_NE(root.render_system(), nullptr);
        root.initialise("frames");
        Drawing_Listener listener;
        root.add_frame_listener(&listener);
        vemo_platform::IDirect3DDevice9* device = root.render_system()->device();
        std::vector<std::uint32_t> junk(800 * 600, 0xFFFFFFFF);
        vemo_platform::D3D9_WriteBackBuffer(device, junk.data(), 800, 600);

        root.render_one_frame();
        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(vemo_platform::D3D9_GetPresentCount(device), 1u);
        vemo_platform::D3D9Frame f;
        vemo_platform::D3D9_GetBackBuffer(device, &f);
        EXPECT_EQ(f.pixels[0] & 0xFFFFFF, 0u);                 // cleared to 0
        EXPECT_EQ(f.pixels[15 * 800 + 15] & 0xFFFFFF, 0x00FF00u);  // drawn by the listener

        vemo_platform::D3D9_SetDeviceLoss(device, vemo_platform::D3D9LossState::LOST);
        root.render_one_frame();  // presenting reports the loss
        root.render_one_frame();  // the device is tested: still lost, nothing drawn
        EXPECT_EQ(listener.calls, 2);
        vemo_platform::D3D9_SetDeviceLoss(device, vemo_platform::D3D9LossState::NOT_RESET);
        root.render_one_frame();  // reset, drawn again
        EXPECT_EQ(listener.calls, 3);
        EXPECT_EQ(vemo_platform::D3D9_GetPresentCount(device), 2u);
        root.remove_frame_listener(&listener);
    }
    Clock::set_current(nullptr);
    vemo_platform::headless::reset_desktop();
    Window_Event_Utilities::render_window_ = nullptr;
}

}  // namespace

#endif  // !_WIN32
