/*
 * Checks the view matrix a camera builds for the window and how it reaches the graphics device.
 * The fixture makes a root with a window first and a scene on top of it. A camera hands its matrix
 * to the renderer in update(), and the renderer passes it to the device when a frame begins, which
 * is where the tests read it back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VemoCamera.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoRoot.h"
#include "VemoScene.h"
#include "VemoWindowEventUtilities.h"
#include "Platform.h"
#include "support/PlatformHooks.h"

using namespace vemo;
using namespace vemo_platform;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
#if VEMO_PLATFORM_HOOKS
        vemo_platform::headless::reset_desktop();
#endif
        // This pointer is static and outlives a test, so it is cleared on both sides to keep one
        // test's window out of the next.
        Window_Event_Utilities::render_window_ = nullptr;
        root_ = std::make_unique<Root>("no-such-config.cfg");
        root_->initialise("camera test");
        scene_ = std::make_unique<Scene>("scene");
    }
    void TearDown() override {
        // Reverse of the setup order: the scene goes while the root still exists.
        scene_.reset();
        root_.reset();
#if VEMO_PLATFORM_HOOKS
        vemo_platform::headless::reset_desktop();
#endif
        Window_Event_Utilities::render_window_ = nullptr;
    }
    // The view the device receives at the next frame start.
    D3DMATRIX device_view() {
        Render_System* rs = root_->render_system();
        // A matrix set on the renderer shows up on the device only once a frame has begun.
        EXPECT_TRUE(rs->begin_scene());
        D3DMATRIX m;
        rs->device()->GetTransform(D3DTS_VIEW, &m);
        rs->end_scene();
        return m;
    }

    std::unique_ptr<Root> root_;
    std::unique_ptr<Scene> scene_;
};

TEST_F(CameraTest, ViewLooksAtTheWindowFromItsDistance) {
    Camera* camera = scene_->create_camera("main");
    EXPECT_EQ(camera->get_type(), "Camera_Entity");
    const float* m = camera->view_matrix();
    // Rows: x stays, y and z flip; translation takes the eye (400, 300, -1120.6) to the origin.
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[5], -1.0f);
    EXPECT_FLOAT_EQ(m[10], -1.0f);
    EXPECT_FLOAT_EQ(m[12], -400.0f);
    EXPECT_FLOAT_EQ(m[13], 300.0f);
    // The distance is 400 / (1.3333 * 0.2679492) = 1119.6, plus 1 gives 1120.6. It is negative
    // because z is flipped, just as the flipped y makes the 300 above positive.
    EXPECT_NEAR(m[14], -(400.0f / ((800.0f / 600.0f) * 0.2679492f) + 1.0f), 1e-3);
    EXPECT_NEAR(m[14], -1120.6f, 0.05f);
    const Point p = camera->switch_viewport_to_world(12.5f, 40.0f);
    EXPECT_EQ(p.x, 12.5f);
    EXPECT_EQ(p.y, 40.0f);
}

TEST_F(CameraTest, FirstUpdateHandsTheViewToTheRendererOnce) {
    Camera* camera = scene_->create_camera("main");
    // Its translation of 5, 6, 7 cannot be mistaken for the camera's -400, so m[3][0] tells whose
    // matrix is in force.
    const float custom[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    root_->render_system()->set_view_matrix(custom);
    camera->update(0.1f);
    D3DMATRIX v = device_view();
    EXPECT_FLOAT_EQ(v.m[3][0], -400.0f);  // the camera's view, equal to the default
    root_->render_system()->set_view_matrix(custom);
    camera->update(0.1f);
    v = device_view();
    EXPECT_FLOAT_EQ(v.m[3][0], 5.0f);  // the second update did nothing
    camera->draw();
    Camera copy(*camera);
    EXPECT_FLOAT_EQ(copy.view_matrix()[12], -400.0f);
}

}  // namespace
