/*
 * Pins down how a layer walks its entities and child layers, and how links between them are made
 * and broken. Logging subclasses append to one shared log, so a test can compare the order of
 * calls across several objects. Drawing and input follow the order of adding, while updates and
 * index lookups follow name order. Error tests compare the message and then check what state the
 * failed call left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VemoDefaultLayer.h"
#include "VemoEntity.h"
#include "VemoScene.h"
#include "VemoTestHelpers.h"

using namespace vemo;
using vemo_test::scene_error_of;

namespace {

typedef std::vector<std::string> Log;

// An entity that writes each call of a walk into a shared log.
struct Logged_Entity : Entity {
    Logged_Entity(const std::string& name, Scene* scene, Log* log) : Entity(name, "Test_Entity", scene), log_(log) {}
    // Logs without looking at visibility, so the log shows that the layer made the call.
    void draw() override { log_->push_back("draw " + get_name()); }
    void update(float) override { log_->push_back("update " + get_name()); }
    void enter() override {
        // The base call stays in so that the override adds logging without replacing the normal
        // enter behaviour.
        Entity::enter();
        log_->push_back("enter " + get_name());
    }
    // Borrowed from the test; objects sharing one log reveal their relative order.
    Log* log_;
};

// A layer that logs what reaches it and passes input on like any layer.
struct Logged_Layer : Layer {
    Logged_Layer(const std::string& name, Scene* scene, Log* log) : Layer(name, "Test_Layer", scene), log_(log) {}
    void draw() override {
        // Logged before the base call, so a parent appears ahead of what it contains. The check
        // keeps a hidden layer from logging a draw it does not carry out.
        if (visible()) log_->push_back("draw " + get_name());
        Layer::draw();
    }
    void update(float s) override {
        log_->push_back("update " + get_name());
        // The base call carries the update to entities and children; without it the walk would end
        // here.
        Layer::update(s);
    }
    void on_mouse_down(const Point& p, Mouse_ButtonID b) override {
        // Coordinates are cut to whole numbers to keep the log text simple, so tests should use
        // whole points.
        log_->push_back("down " + get_name() + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        Layer::on_mouse_down(p, b);
    }
    void on_key_char(char c) override {
        log_->push_back(std::string("char ") + get_name() + " " + c);
        Layer::on_key_char(c);
    }
    Log* log_;
};

// GoogleTest builds a new fixture for each test, so scene and log start fresh.
struct VemoLayer : ::testing::Test {
    Scene scene{"s"};
    Log log;
};

}  // namespace

TEST_F(VemoLayer, IndexFollowsNameOrderThroughChanges) {
    Default_Layer layer("l", &scene);
    Logged_Entity c("c", &scene, &log), a("a", &scene, &log), b("b", &scene, &log);
    layer.attach_entity(&c);
    layer.attach_entity(&a);
    // Lookups alternate with changes, so an order worked out once and then kept would fail. Here
    // the names are a, c, which puts c at index 1; attaching b moves it to index 2.
    EXPECT_EQ(layer.get_attached_entity(1), &c);
    layer.attach_entity(&b);
    EXPECT_EQ(layer.get_attached_entity(1), &b);
    EXPECT_EQ(layer.get_attached_entity(2), &c);
    layer.detach_entity("a");
    EXPECT_EQ(layer.get_attached_entity(0), &b);
    layer.detach_all_entitys();
    layer.attach_entity(&a);
    EXPECT_EQ(layer.get_attached_entity(0), &a);
    // One entity is left, so index 1 is the first one out of range.
    EXPECT_THROW(layer.get_attached_entity(1), scene_error);
}

TEST_F(VemoLayer, DrawsInAttachOrderUpdatesInNameOrder) {
    Default_Layer layer("l", &scene);
    Logged_Entity b("b", &scene, &log), a("a", &scene, &log);
    Logged_Layer child_z("z", &scene, &log), child_y("y", &scene, &log);
    // Entities and children are added in reverse name order, which makes the two possible orders
    // give different logs. In both walks the layer's own entities come before its child layers.
    layer.attach_entity(&b);
    layer.attach_entity(&a);
    layer.add_child(&child_z);
    layer.add_child(&child_y);
    EXPECT_EQ(layer.get_attached_entity(0), &a);
    EXPECT_EQ(layer.num_attached_entity(), 2u);

    layer.draw();
    EXPECT_EQ(log, (Log{"draw b", "draw a", "draw z", "draw y"}));
    log.clear();
    layer.update(0.1f);
    EXPECT_EQ(log, (Log{"update a", "update b", "update y", "update z"}));
    log.clear();
    layer.enter();
    EXPECT_EQ(log, (Log{"enter a", "enter b"}));

    // Locals are destroyed in reverse order, entities and children before the layer, so unlinking
    // here leaves it no pointers to dead objects.
    layer.detach_all_entitys();
    layer.remove_all_children();
}

TEST_F(VemoLayer, UpdateOrderFollowsAttachAndDetach) {
    Default_Layer layer("l", &scene);
    Logged_Entity b("b", &scene, &log), a("a", &scene, &log), c("c", &scene, &log);
    layer.attach_entity(&b);
    layer.attach_entity(&a);
    // The log is not cleared between updates. The expected list reads as a b, then b c, then a b,
    // then b alone, and nothing after the last detach.
    layer.update(0);
    layer.detach_entity(std::string("a"));
    layer.attach_entity(&c);
    layer.update(0);
    layer.detach_entity(static_cast<Entity*>(&c));
    layer.attach_entity(&a);
    layer.update(0);
    // Index 0 is a by name, although b was attached first, so b remains.
    layer.detach_entity(0);
    layer.update(0);
    layer.detach_all_entitys();
    layer.update(0);
    EXPECT_EQ(log, (Log{"update a", "update b", "update b", "update c", "update a", "update b", "update b"}));
}

TEST_F(VemoLayer, InvisibleLayerIsStillUpdated) {
    Default_Layer layer("l", &scene);
    Logged_Entity e("e", &scene, &log);
    Logged_Layer child("c", &scene, &log);
    e.set_visible(false);  // an invisible entity is still asked to draw
    layer.attach_entity(&e);
    layer.add_child(&child);
    layer.draw();
    EXPECT_EQ(log, (Log{"draw e", "draw c"}));
    log.clear();
    // Hiding the layer stops drawing for its entities and its child layers alike, but the update
    // below still reaches both.
    layer.set_visible(false);
    layer.draw();
    EXPECT_TRUE(log.empty());
    layer.update(0.0f);
    EXPECT_EQ(log, (Log{"update e", "update c"}));
    layer.detach_all_entitys();
    layer.remove_all_children();
}

TEST_F(VemoLayer, EnterAndExitSetRunningFlags) {
    Default_Layer layer("l", &scene), child("c", &scene);
    Entity a("a", "T", &scene), b("b", "T", &scene);
    layer.attach_entity(&a);
    layer.add_child(&child);
    child.attach_entity(&b);
    // Exit and enter are called on the outer layer only; b sits in the child, so its flag shows
    // that the walk goes down the tree. Exiting first makes the later true values a real change.
    layer.exit();
    EXPECT_FALSE(a.running());
    EXPECT_FALSE(b.running());
    layer.enter();
    EXPECT_TRUE(a.running());
    EXPECT_TRUE(b.running());
    child.detach_all_entitys();
    layer.detach_all_entitys();
    layer.remove_all_children();
}

TEST_F(VemoLayer, AttachAndDetachErrors) {
    Default_Layer one("one", &scene), two("two", &scene);
    Entity a("a", "T", &scene), b("b", "T", &scene);
    one.attach_entity(&a);
    one.attach_entity(&b);
    EXPECT_EQ(scene_error_of([&] { two.attach_entity(&a); }), "a Entity already attached to a Layer");
    // Attaching twice is refused even by the layer that already holds the entity, and the refusal
    // changes neither layer.
    EXPECT_EQ(scene_error_of([&] { one.attach_entity(&a); }), "a Entity already attached to a Layer");
    EXPECT_EQ(a.get_parent_node(), &one);
    EXPECT_EQ(two.num_attached_entity(), 0u);
    // Two entities make 0 and 1 the valid indices; 7, -1 and the boundary value 2 are all refused.
    EXPECT_EQ(scene_error_of([&] { one.detach_entity(7); }), "Entity index out of bounds.");
    EXPECT_EQ(scene_error_of([&] { one.detach_entity(-1); }), "Entity index out of bounds.");
    EXPECT_EQ(scene_error_of([&] { one.get_attached_entity(2); }), "Entity index out of bounds.");
    EXPECT_EQ(scene_error_of([&] { one.detach_entity(std::string("zz")); }), "zz is not attached to this node.");
    EXPECT_EQ(scene_error_of([&] { one.get_attached_entity(std::string("zz")); }), "zz Attached entity not found.");
    // None of the failed calls above removed anything.
    EXPECT_EQ(one.num_attached_entity(), 2u);

    EXPECT_EQ(one.get_attached_entity("b"), &b);
    // Detaching by index or by name returns the entity, which is still alive and can be attached
    // again.
    EXPECT_EQ(one.detach_entity(1), &b);  // name order
    EXPECT_FALSE(b.is_attached());
    EXPECT_EQ(one.detach_entity(std::string("a")), &a);
    EXPECT_FALSE(a.is_attached());
    EXPECT_EQ(one.num_attached_entity(), 0u);
}

TEST_F(VemoLayer, DetachByPointerFromWrongLayerStillClearsAttachment) {
    Default_Layer one("one", &scene), two("two", &scene);
    Log unused;
    Logged_Entity a("a", &scene, &unused);
    one.attach_entity(&a);
    two.detach_entity(static_cast<Entity*>(&a));
    EXPECT_FALSE(a.is_attached());
    // The layer that held it still draws it: its lists were not touched.
    EXPECT_EQ(one.num_attached_entity(), 1u);
    one.draw();
    EXPECT_EQ(unused, (Log{"draw a"}));
    // The holding layer drops the entity from its lists even though is_attached is already false.
    one.detach_entity(static_cast<Entity*>(&a));
    EXPECT_EQ(one.num_attached_entity(), 0u);
}

TEST_F(VemoLayer, InputReachesVisibleChildrenInAddedOrder) {
    Logged_Layer root("root", &scene, &log), second("b_second", &scene, &log), first("z_first", &scene, &log),
        hidden("hidden", &scene, &log), below_hidden("below", &scene, &log), grandchild("grand", &scene, &log);
    root.set_visible(false);  // the layer called first is not tested for visibility
    // Added as z_first, hidden, b_second: name order would put b_second first, so the log tells
    // the two orders apart.
    root.add_child(&first);
    root.add_child(&hidden);
    root.add_child(&second);
    first.add_child(&grandchild);
    hidden.add_child(&below_hidden);
    hidden.set_visible(false);
    // A far-off position shows that points are passed on unchanged and not tested against the
    // layer: z_first still receives 3,4.
    first.set_position(Point(500, 500));

    root.on_mouse_down(Point(3, 4), MB_Left);
    // Each child finishes its own subtree before the next sibling, so grand precedes b_second. The
    // hidden layer is skipped together with the visible layer below it.
    EXPECT_EQ(log, (Log{"down root 3,4", "down z_first 3,4", "down grand 3,4", "down b_second 3,4"}));
    log.clear();
    root.on_key_char('k');
    EXPECT_EQ(log, (Log{"char root k", "char z_first k", "char grand k", "char b_second k"}));

    first.remove_all_children();
    hidden.remove_all_children();
    root.remove_all_children();
}

TEST_F(VemoLayer, PointConversions) {
    Default_Layer root("root", &scene), layer("l", &scene);
    layer.set_position(Point(10, 20));
    root.add_child(&layer);
    // Scene to layer subtracts the layer's position, 15 - 10 and 25 - 20; the way back adds it
    // again.
    const Point in_layer = layer.pt_scene_to_layer(Point(15, 25));
    EXPECT_FLOAT_EQ(in_layer.x, 5.0f);
    EXPECT_FLOAT_EQ(in_layer.y, 5.0f);
    const Point in_scene = layer.pt_layer_to_scene(Point(5, 5));
    EXPECT_FLOAT_EQ(in_scene.x, 15.0f);
    EXPECT_FLOAT_EQ(in_scene.y, 25.0f);
    root.remove_all_children();
}

TEST_F(VemoLayer, RemoveAndDestroyChildren) {
    Layer* root = scene.get_root_layer();
    // Layers made through the scene are registered there by name, which destroying them relies on.
    Layer* a = scene.create_default_layer("a");
    Layer* a1 = scene.create_default_layer("a1");
    Layer* a2 = scene.create_default_layer("a2");
    Layer* b = scene.create_default_layer("b");
    Layer* c = scene.create_default_layer("c");
    root->add_child(a);
    a->add_child(a1);
    a1->add_child(a2);
    root->add_child(b);
    root->add_child(c);

    root->remove_and_destroy_child("a");  // its whole subtree goes
    // Checks go by name because the pointers a, a1 and a2 must not be used once the layers are
    // destroyed.
    EXPECT_FALSE(scene.has_layer("a"));
    EXPECT_FALSE(scene.has_layer("a1"));
    EXPECT_FALSE(scene.has_layer("a2"));
    EXPECT_EQ(root->num_children(), 2);
    EXPECT_EQ(scene_error_of([&] { root->remove_and_destroy_child(std::string("a")); }), "a does not exist.");
    EXPECT_EQ(scene_error_of([&] { root->remove_and_destroy_child(9); }), "child index out of bounds.");

    // After a is gone the children are b and c, so index 1 is c.
    root->remove_and_destroy_child(1);  // "c" in name order
    EXPECT_FALSE(scene.has_layer("c"));
    EXPECT_TRUE(scene.has_layer("b"));

    Layer* d = scene.create_default_layer("d");
    Layer* d1 = scene.create_default_layer("d1");
    root->add_child(d);
    d->add_child(d1);
    // Clears b and d from the root, and d1 along with its parent d.
    root->remove_and_destroy_all_child();
    EXPECT_EQ(root->num_children(), 0);
    EXPECT_FALSE(scene.has_layer("b"));
    EXPECT_FALSE(scene.has_layer("d"));
    EXPECT_FALSE(scene.has_layer("d1"));
}

TEST_F(VemoLayer, RemoveAndDestroyUnregisteredChildThrows) {
    Layer* root = scene.get_root_layer();
    // Built directly rather than by the scene, so the root knows it as a child but the scene has
    // no layer of that name. Hence the message differs from the one for an unknown child.
    Default_Layer stray("stray", &scene);
    root->add_child(&stray);
    EXPECT_EQ(scene_error_of([&] { root->remove_and_destroy_child(std::string("stray")); }), "stray layer not exists.");
    EXPECT_EQ(stray.get_parent(), nullptr);  // unlinked before the scene refused
}

TEST_F(VemoLayer, DefaultLayerType) {
    Default_Layer layer("l", &scene);
    EXPECT_EQ(layer.get_type(), "Default_Layer");
    // The creator is the scene handed to the constructor.
    EXPECT_EQ(layer.get_creator(), &scene);
}
