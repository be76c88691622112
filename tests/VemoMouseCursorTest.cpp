/*
 * Checks where the mouse cursor may go and what it draws. The fixture works on the cursor
 * singleton, recording its first position and area before it confines the cursor to the render
 * system's rectangle. The tests then move the cursor, change its area or give it an image, and
 * read the result from its position or from the quads the test renderer recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "VemoException.h"
#include "VemoImage.h"
#include "VemoMouseCursor.h"
#include "VemoRenderSystem.h"
#include "support/AssetEnvironment.h"

using namespace vemo;
using vemo_test::write_file;

namespace {

class MouseCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Root makes the cursor once it has a renderer; otherwise make one here.
        if (!Mouse_Cursor::singleton()) owned.reset(new Mouse_Cursor());
        cursor = Mouse_Cursor::singleton();
        // Both values are read before the area is set below, because setting an area can move the
        // cursor and would spoil the check of its starting state.
        initial_position = cursor->get_position();
        initial_area = cursor->get_constraint_area();
        const Rect area = env.render.get_rect();
        cursor->set_constraint_area(&area);
    }

    vemo_test::Asset_Environment env;
    // Stays null when a cursor already existed. Declared after env, so a cursor made here is
    // destroyed while the render system still exists.
    std::unique_ptr<Mouse_Cursor> owned;
    Mouse_Cursor* cursor = nullptr;
    Point initial_position;
    Rect initial_area;
};

void expect_at(const Mouse_Cursor* c, float x, float y) {
    EXPECT_FLOAT_EQ(c->get_position().x, x);
    EXPECT_FLOAT_EQ(c->get_position().y, y);
}

}  // namespace

TEST_F(MouseCursorTest, StartsInTheMiddleOfTheWindow) {
    // Both renderers start with an 800 x 600 window.
    EXPECT_FLOAT_EQ(initial_position.x, 400);
    EXPECT_FLOAT_EQ(initial_position.y, 300);
    EXPECT_EQ(initial_area, Rect(0, 0, 800, 600));
    EXPECT_TRUE(cursor->is_visible());
    EXPECT_EQ(cursor->get_image(), nullptr);
}

// The largest position is one less than the right or bottom edge, so 800 x 600 allows 799 and 599.
// NaN compares false with everything; the clamp has to turn it into the far limit instead of
// storing it.
TEST_F(MouseCursorTest, PositionStaysInsideTheArea) {
    struct Case {
        Point to;
        float x, y;
    } cases[] = {
        {Point(900, -5), 799, 0},
        {Point(800, 600), 799, 599},
        {Point(-1, 599.5f), 0, 599.5f},
        {Point(12.5f, 30), 12.5f, 30},
        {Point(NAN, NAN), 799, 599},
    };
    for (const Case& c : cases) {
        cursor->set_position(c.to);
        expect_at(cursor, c.x, c.y);
    }
    cursor->set_position(Point(795, 100));
    cursor->offset_position(Point(10, 10));
    expect_at(cursor, 799, 110);

    // With no width or height the upper limit would be 100 - 1 = 99, below the left edge. The left
    // and top edges win, so the cursor stays at 100, 100.
    const Rect dot(100, 100, 100, 100);
    cursor->set_constraint_area(&dot);
    expect_at(cursor, 100, 100);
    cursor->set_position(Point(0, 500));
    expect_at(cursor, 100, 100);
}

TEST_F(MouseCursorTest, NullAreaTakesTheRenderSystemsRectangleAtOnce) {
    cursor->set_position(Point(700, 500));
    env.render.set_config_options("Width", "640");
    env.render.set_config_options("Height", "480");
    cursor->set_constraint_area(nullptr);
    EXPECT_EQ(cursor->get_constraint_area(), Rect(0, 0, 640, 480));
    expect_at(cursor, 639, 479);
}

TEST_F(MouseCursorTest, DrawsItsImageAtItsOwnSizeWhenShown) {
    const auto dir = vemo_test::scratch_dir();
    env.declare("G", dir);
    write_file(dir / "c.imageset",
               "<Imageset Name=\"Cursors\" Imagefile=\"c.png\" NativeHorzRes=\"32\" NativeVertRes=\"32\">"
               "<Image Name=\"Arrow\" XPos=\"0\" YPos=\"0\" Width=\"12\" Height=\"20\"/></Imageset>");
    env.imagesets().initialise_resource_group("G");

    cursor->draw();
    EXPECT_TRUE(env.render.quads.empty());
    EXPECT_THROW(cursor->set_image("Cursors", "Nope"), scene_error);
    EXPECT_THROW(cursor->set_image("Nope", "Arrow"), resource_error);
    EXPECT_EQ(cursor->get_image(), nullptr);
    cursor->set_image("Cursors", "Arrow");
    ASSERT_NE(cursor->get_image(), nullptr);
    EXPECT_EQ(cursor->get_image()->get_name(), "Arrow");

    // The image is 12 x 20, so the corner opposite 30, 40 is at 42, 60.
    cursor->set_position(Point(30, 40));
    cursor->hide();
    cursor->draw();
    EXPECT_TRUE(env.render.quads.empty());
    cursor->show();
    cursor->draw();
    ASSERT_EQ(env.render.quads.size(), 1u);
    EXPECT_FLOAT_EQ(env.render.quads[0].vertices[0].x, 30);
    EXPECT_FLOAT_EQ(env.render.quads[0].vertices[2].x, 42);
    EXPECT_FLOAT_EQ(env.render.quads[0].vertices[2].y, 60);
    EXPECT_EQ(env.render.quads[0].vertices[2].color, 0xFFFFFFFFu);
    cursor->set_image(nullptr);
    cursor->set_visible(true);
}
