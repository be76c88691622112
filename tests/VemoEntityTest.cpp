/*
 * Checks an Entity's starting values, its bounding box and position, and its links to actions and
 * to an Extend. An entity hands its actions on through its scene: run_action starts an action at
 * once, but adding and removing take effect in the next Scene::update. The tests therefore call
 * update between a request and the check of its result, with 0 seconds where nothing should move.
 */
#include <gtest/gtest.h>

#include "VemoAction.h"
#include "VemoActionMoveBy.h"
#include "VemoDefaultLayer.h"
#include "VemoEntity.h"
#include "VemoExtend.h"
#include "VemoScene.h"
#include "VemoTestHelpers.h"

using namespace vemo;

TEST(VemoEntity, FreshEntityState) {
    Scene scene("s");
    Entity e("hero", "Sprite_Entity", &scene);
    EXPECT_EQ(e.get_name(), "hero");
    EXPECT_EQ(e.get_type(), "Sprite_Entity");
    EXPECT_EQ(e.get_creator(), &scene);
    EXPECT_TRUE(e.visible());
    EXPECT_FALSE(e.disable());
    EXPECT_TRUE(e.running());
    EXPECT_FALSE(e.is_attached());
    EXPECT_EQ(e.get_parent_node(), nullptr);
    EXPECT_EQ(e.zorder(), 0);
    EXPECT_EQ(e.rotation(), 0.0f);
    EXPECT_EQ(e.scale().width, 1.0f);
    EXPECT_EQ(e.scale().height, 1.0f);
    EXPECT_EQ(e.hot().x, 0.5f);
    EXPECT_EQ(e.hot().y, 0.5f);
    EXPECT_EQ(e.flip().width, 0.0f);
    EXPECT_EQ(e.blend(), BLEND_MULTIPLY_ALPHA);
    // Pins the numeric value of the constant as well as its name, so reordering the enumeration
    // fails here.
    EXPECT_EQ(static_cast<int>(e.blend()), 2);
    const Color_Rect c = e.color();
    for (const Color& corner : {c.top_left, c.top_right, c.bottom_left, c.bottom_right}) {
        EXPECT_EQ(corner, Color(255, 255, 255, 255));
    }
    const Rect box = e.get_boundbox();
    EXPECT_EQ(box.left, 0.0f);
    EXPECT_EQ(box.top, 0.0f);
    EXPECT_EQ(box.right, 0.0f);
    EXPECT_EQ(box.bottom, 0.0f);
    EXPECT_EQ(e.get_data(), 0u);
    EXPECT_EQ(e.get_extend(), nullptr);
}

TEST(VemoEntity, BoundboxIgnoresScaleRotationAndHot) {
    Scene scene("s");
    Entity e("e", "Sprite_Entity", &scene);
    e.set_position(Point(10, 20));
    e.set_size(Size(30, 40));
    e.set_scale(Size(3, 3));
    e.set_rotation(1.0f);
    e.set_hot(Point(0, 0));
    // The box is position plus unscaled size: 10 + 30 = 40 and 20 + 40 = 60. With the scale of 3
    // applied, the right edge would differ.
    const Rect box = e.get_boundbox();
    EXPECT_EQ(box.left, 10.0f);
    EXPECT_EQ(box.top, 20.0f);
    EXPECT_EQ(box.right, 40.0f);
    EXPECT_EQ(box.bottom, 60.0f);
}

TEST(VemoEntity, AbsolutePositionThroughLayers) {
    Scene scene("s");
    Entity e("e", "Sprite_Entity", &scene);
    e.set_position(Point(1, 2));
    EXPECT_EQ(e.get_absolute_position().x, 1.0f);  // not attached: its own position

    Default_Layer outer("outer", &scene), inner("inner", &scene);
    outer.set_position(Point(100, 0));
    inner.set_position(Point(10, 10));
    outer.add_child(&inner);
    inner.attach_entity(&e);
    // The position is summed up through the parents: x is 1 + 10 + 100 = 111, y is 2 + 10 + 0 =
    // 12.
    const Point p = e.get_absolute_position();
    EXPECT_FLOAT_EQ(p.x, 111.0f);
    EXPECT_FLOAT_EQ(p.y, 12.0f);
    // Entity and layers are local objects, so the links between them are undone before any of them
    // is destroyed.
    inner.detach_all_entitys();
    outer.remove_all_children();
}

TEST(VemoEntity, RunActionStartsPausedUnlessRunning) {
    Scene scene("s");
    Entity e("e", "Sprite_Entity", &scene);
    // Takes the entity out of the running state, which decides whether run_action leaves a new
    // action paused.
    e.exit();
    EXPECT_FALSE(e.running());
    Action_Move_By* paused = new Action_Move_By(1.0f, Point(10, 0));
    e.run_action(paused);
    EXPECT_TRUE(paused->is_pause());
    EXPECT_EQ(paused->target(), &e);  // started at once

    e.enter();
    EXPECT_TRUE(paused->is_pause());  // entering does not resume it
    Action_Move_By* running = new Action_Move_By(1.0f, Point(10, 0));
    e.run_action(running);
    EXPECT_FALSE(running->is_pause());

    // Filed at the next update, then reachable through the entity.
    EXPECT_EQ(e.number_of_action(), 0);
    scene.update(0.5f);
    EXPECT_EQ(e.number_of_action(), 2);
    EXPECT_EQ(e.get_action(running->get_tag()), running);
    // Half of the one-second move by 10 gives 5. Had the paused action moved too, x would be 10.
    EXPECT_FLOAT_EQ(e.position().x, 5.0f);  // only the running one moved it

    e.remove_action(paused);
    scene.update(0.0f);
    EXPECT_EQ(e.number_of_action(), 1);
    // The tag is saved now, because the update below deletes the action and running must not be
    // read after that.
    const int running_tag = running->get_tag();
    e.remove_all_action();
    scene.update(0.0f);  // deletes the action
    EXPECT_EQ(e.number_of_action(), 0);
    EXPECT_EQ(vemo_test::scene_error_of([&] { e.get_action(running_tag); }), "action not find");
}

TEST(VemoEntity, ExtendPointsBackAtEntity) {
    Scene scene("s");
    Entity e("e", "Label_Entity", &scene);
    Extend x;
    // An Extend starts in group -1 with an empty mask.
    EXPECT_EQ(x.get_group(), -1);
    EXPECT_EQ(x.get_mask(), 0);
    x.set_group(3);
    x.set_mask(5);
    e.set_extend(&x);
    EXPECT_EQ(e.get_extend(), &x);
    // set_extend also writes the entity into the Extend, so the link can be followed from either
    // end.
    EXPECT_EQ(x.get_entity(), &e);
    Extend copy(x);
    EXPECT_EQ(copy.get_group(), 3);
    EXPECT_EQ(copy.get_mask(), 5);
    // Copying takes the link to the entity along with group and mask.
    EXPECT_EQ(copy.get_entity(), &e);
}
