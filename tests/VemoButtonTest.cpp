/*
 * Sends mouse events to buttons and check buttons, directly or through a scene, and checks hover,
 * pressed, the slot calls and the image drawn. The fixture cuts ten images named 0 to 9 from one
 * strip, so the texture coordinate of the drawn quad tells which image, and so which state, the
 * button showed. Tests hand the images over in a known order and compare that name after each
 * event.
 */
#include <gtest/gtest.h>

#include "VemoButton.h"
#include "VemoCheckButton.h"
#include "VemoImage.h"
#include "VemoImageset.h"
#include "VemoScene.h"
#include "support/AssetEnvironment.h"

using namespace vemo;

namespace {

// Keeps the sender of each call, so a test can check both how often the slot ran and for which
// button.
struct Counting_Slot : function_base1<bool, Button*> {
    bool operator()(Button* button) override {
        calls.push_back(button);
        return true;
    }
    std::vector<Button*> calls;
};

class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() : set("B", "b.png", "", Size(128, 16)) {
        // Image i starts at x = i * 10, which lets look() work the index back out of u.
        for (int i = 0; i < 10; ++i) set.define_image(std::to_string(i), Point(i * 10.0f, 0), Size(10, 16));
    }
    Image* image(int i) { return &set.get_image(std::to_string(i)); }

    // The image the button drew, by name, or "" when nothing was drawn.
    std::string look(Button& button) {
        // Quads left from an earlier draw would spoil the count and the index below.
        env.render.quads.clear();
        button.draw();
        if (env.render.quads.empty()) return "";
        EXPECT_EQ(env.render.quads.size(), 1u);
        // Image 7 starts at pixel 70, so u is 70 / 128 and the sum is 7.5, cut to 7. Without the
        // half, a float error giving 6.99 would be cut to 6.
        return std::to_string(static_cast<int>(env.render.quads[0].vertices[0].u * 128 / 10 + 0.5f));
    }

    // Declared first, so it is built before the image set and the scene and destroyed after them.
    vemo_test::Asset_Environment env;
    Imageset set;
    Scene scene{"s"};
};

}  // namespace

// The area spans 100 to 179 across and 50 to 69 down: the left and top edges belong to it, the
// right and bottom edges do not.
TEST_F(ButtonTest, HitAreaEdges) {
    Button button("ok", &scene);
    EXPECT_EQ(button.get_type(), "Button_Layer");
    button.set_position(Point(100, 50));
    button.set_size(Size(80, 20));
    button.on_mouse_move(Point(100, 50));
    EXPECT_TRUE(button.hover());
    button.on_mouse_move(Point(180, 60));  // right edge is outside
    EXPECT_FALSE(button.hover());
    button.on_mouse_move(Point(179, 69));
    EXPECT_TRUE(button.hover());
    button.on_mouse_move(Point(150, 70));
    EXPECT_FALSE(button.hover());

    // With no size set there is no inside, so the point (0, 0) misses and the press is ignored.
    Button unsized("u", &scene);
    unsized.on_mouse_move(Point(0, 0));
    unsized.on_mouse_down(Point(0, 0), MB_Left);
    EXPECT_FALSE(unsized.hover());
    EXPECT_FALSE(unsized.pressed());
}

TEST_F(ButtonTest, PressesThroughTheSceneCallTheSlotWhenThePressBegins) {
    Counting_Slot slot;
    Layer* panel = scene.create_default_layer("panel");
    panel->set_position(Point(100, 0));
    scene.get_root_layer()->add_child(panel);
    Button ok("ok", &scene), other("other", &scene);
    panel->add_child(&ok);
    panel->add_child(&other);
    // Positions add up: the panel at (100, 0) puts this button at (100, 50) in the scene, so (110,
    // 55) hits it. The other button ends at (110, 10) and is missed.
    ok.set_position(Point(0, 50));
    ok.set_size(Size(80, 20));
    other.set_size(Size(10, 10));
    ok.set_slot(&slot);
    other.set_slot(&slot);
    ok.set_image(image(0), image(1), image(2), image(3), image(4));

    EXPECT_EQ(look(ok), "0");
    scene.handle_mouse_move(110, 55);
    EXPECT_EQ(look(ok), "1");
    // A right press ended by a left release works too: the button does not match the two.
    scene.handle_mouse_down(110, 55, MB_Right);
    EXPECT_TRUE(ok.pressed());
    ASSERT_EQ(slot.calls.size(), 1u);
    EXPECT_EQ(slot.calls[0], &ok);
    EXPECT_EQ(look(ok), "2");
    scene.handle_mouse_up(110, 55, MB_Left);
    EXPECT_FALSE(ok.pressed());
    EXPECT_EQ(slot.calls.size(), 1u);

    // Pressing, then leaving, clears pressed and hover; a release outside changes nothing.
    scene.handle_mouse_down(110, 55, MB_Left);
    scene.handle_mouse_move(10, 10);
    EXPECT_FALSE(ok.pressed());
    EXPECT_FALSE(ok.hover());
    scene.handle_mouse_up(10, 10, MB_Left);
    EXPECT_EQ(look(ok), "0");
    EXPECT_EQ(slot.calls.size(), 2u);

    // A hidden panel passes nothing on.
    panel->set_visible(false);
    scene.handle_mouse_down(110, 55, MB_Left);
    EXPECT_EQ(slot.calls.size(), 2u);

    // The buttons live on the stack, so they are detached before they go out of scope and leave
    // the panel with dead pointers.
    panel->remove_all_children();
    scene.get_root_layer()->remove_all_children();
}

TEST_F(ButtonTest, DisabledAndHiddenButtons) {
    Counting_Slot slot;
    Button button("ok", &scene);
    button.set_size(Size(10, 10));
    button.set_slot(&slot);
    // The fourth image may be null: the button still draws its disabled look from the fifth.
    button.set_image(image(0), image(1), image(2), nullptr, image(4));
    button.set_disable(true);
    EXPECT_TRUE(button.disable());
    button.on_mouse_move(Point(5, 5));
    EXPECT_TRUE(button.hover());  // hover is still tracked
    button.on_mouse_down(Point(5, 5), MB_Left);
    EXPECT_FALSE(button.pressed());
    EXPECT_TRUE(slot.calls.empty());
    EXPECT_EQ(look(button), "4");

    button.set_disable(false);
    button.on_mouse_down(Point(5, 5), MB_Left);
    button.set_disable(true);
    // Ignored while disabled, so the press from before survives and shows again as image 2 once
    // the button is enabled.
    button.on_mouse_up(Point(5, 5), MB_Left);
    EXPECT_TRUE(button.pressed());  // a disabled button leaves pressed as it was
    EXPECT_EQ(look(button), "4");
    button.set_disable(false);
    EXPECT_EQ(look(button), "2");

    button.set_visible(false);
    EXPECT_EQ(look(button), "");
    button.on_mouse_up(Point(5, 5), MB_Left);
    EXPECT_TRUE(button.pressed());
    button.set_visible(true);

    // Any of the four drawn images missing: nothing is drawn.
    button.set_image(image(0), image(1), image(2), image(3), nullptr);
    EXPECT_EQ(look(button), "");

    Button silent("silent", &scene);
    silent.set_size(Size(10, 10));
    silent.on_mouse_down(Point(1, 1), MB_Left);
    EXPECT_TRUE(silent.pressed());
}

TEST_F(ButtonTest, CheckButtonTogglesAndShowsItsCheckedImages) {
    Counting_Slot slot;
    CheckButton check("check", &scene);
    EXPECT_EQ(check.get_type(), "CheckButton_Layer");
    check.set_size(Size(10, 10));
    check.set_slot(&slot);
    check.set_image(image(0), image(1), image(2), image(3), image(4));
    check.set_checked_image(image(5), image(6), image(7), image(8), image(9));

    // An odd number of presses ends checked: on, off, on. The slot is set but a toggle does not
    // call it.
    for (int i = 0; i < 3; ++i) {
        check.on_mouse_down(Point(1, 1), MB_Left);
        check.on_mouse_up(Point(1, 1), MB_Left);
    }
    EXPECT_TRUE(check.get_checked());
    EXPECT_TRUE(slot.calls.empty());
    EXPECT_EQ(look(check), "5");
    check.on_mouse_move(Point(1, 1));
    EXPECT_EQ(look(check), "6");
    check.on_mouse_down(Point(1, 1), MB_Left);  // unchecks while pressed
    EXPECT_FALSE(check.get_checked());
    EXPECT_EQ(look(check), "2");
    // Setting the mark from code leaves pressed alone, so the look moves from image 2 to its
    // checked counterpart, 7.
    check.set_checked(true);
    EXPECT_TRUE(check.pressed());
    EXPECT_EQ(look(check), "7");
    check.set_disable(true);
    EXPECT_EQ(look(check), "9");
    check.on_mouse_down(Point(1, 1), MB_Left);
    EXPECT_TRUE(check.get_checked());

    // A checked image that is not set is not drawn.
    check.set_checked_image(image(5), image(6), image(7), image(8), nullptr);
    EXPECT_EQ(look(check), "");
    // Unchecked again, the disabled look comes from the plain set, which is complete.
    check.set_checked(false);
    EXPECT_EQ(look(check), "4");
}
