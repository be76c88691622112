/*
 * Checks Scene's registries of entities, layers and cameras, its clearing and updating, and the
 * path of input from the scene down through its layers. Test_Scene adds two types of its own to
 * the factories; these objects and the scene itself write to one shared Log, so a test can compare
 * what ran, and in which order, with a single expected list. Objects are made through the scene by
 * type name, and a failed request is checked by the exact text of its error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VemoActionManager.h"
#include "VemoActionMoveBy.h"
#include "VemoDefaultLayer.h"
#include "VemoEntity.h"
#include "VemoScene.h"
#include "VemoTestHelpers.h"

using namespace vemo;
using vemo_test::scene_error_of;

namespace {

typedef std::vector<std::string> Log;

// Extends the factories with a plain entity type and a logging layer type, as
// a game's scene would.
struct Test_Scene : Scene {
    // The log is borrowed and handed on to the objects the factories make, so it must outlive the
    // scene.
    explicit Test_Scene(Log* log) : Scene("test"), log_(log) {}

    // Writes its line before passing the event to Layer, so a layer's own entry precedes whatever
    // the base handler sets off.
    struct Logged_Layer : Layer {
        Logged_Layer(const std::string& name, Scene* s, Log* log) : Layer(name, "Logged_Layer", s), log_(log) {}
        void on_mouse_down(const Point& p, Mouse_ButtonID b) override {
            log_->push_back("down " + get_name());
            Layer::on_mouse_down(p, b);
        }
        void on_key_down(Key_Code k) override {
            log_->push_back("key " + get_name() + " " + std::to_string(int(k)));
            Layer::on_key_down(k);
        }
        Log* log_;
    };

    struct Counted_Entity : Entity {
        Counted_Entity(const std::string& name, Scene* s, Log* log) : Entity(name, "Test_Entity", s), log_(log) {}
        // Shows the moment of deletion, which a test could not otherwise see without touching a
        // dead pointer.
        ~Counted_Entity() override { log_->push_back("deleted " + get_name()); }
        // Only logs, so any change to the entity during an update comes from somewhere else, such
        // as an action.
        void update(float) override { log_->push_back("update " + get_name()); }
        Log* log_;
    };

    // The type's own name is tried first and the rest goes to Scene, which keeps the built-in
    // types working and leaves the refusal of unknown names to the base.
    Layer* create_layer_impl(const std::string& name, const std::string& type) override {
        if (type == "Logged_Layer") return new Logged_Layer(name, this, log_);
        return Scene::create_layer_impl(name, type);
    }
    Entity* create_entity_impl(const std::string& name, const std::string& type) override {
        if (type == "Test_Entity") return new Counted_Entity(name, this, log_);
        return Scene::create_entity_impl(name, type);
    }

    // Replaces the scene's own handler without calling it. Coordinates are cut to whole numbers to
    // keep the log text simple.
    void on_mouse_down(const Point& p, Mouse_ButtonID b) override {
        log_->push_back("scene down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " " +
                        std::to_string(int(b)));
    }
    void on_key_down(Key_Code k) override { log_->push_back("scene key " + std::to_string(int(k))); }

    Log* log_;
};

// The log is declared before the scene and so destroyed after it: entities deleted along with the
// scene can still write their line.
struct VemoScene : ::testing::Test {
    Log log;
    Test_Scene scene{&log};
};

}  // namespace

TEST_F(VemoScene, EntityRegistry) {
    Entity* hero = scene.create_entity("hero", "Test_Entity");
    EXPECT_EQ(hero->get_creator(), &scene);
    EXPECT_EQ(scene.get_entity("hero"), hero);
    EXPECT_TRUE(scene.has_entity("hero"));
    // A taken name is refused and the first entity stays registered; creation never replaces.
    EXPECT_EQ(scene_error_of([&] { scene.create_entity("hero", "Test_Entity"); }), "hero entity already exists.");
    EXPECT_EQ(scene_error_of([&] { scene.get_entity("nobody"); }), "nobody entity not found.");
    EXPECT_EQ(scene_error_of([&] { scene.destroy_entity("nobody"); }), "nobody does not exist.");
    // Layers are kept apart: the same name is free there.
    EXPECT_NE(scene.create_layer("hero", "Default_Layer"), nullptr);

    // Destroying by pointer also clears the name. The entity is deleted at once, so hero dangles
    // from here on.
    scene.destroy_entity(hero);
    EXPECT_FALSE(scene.has_entity("hero"));
    EXPECT_EQ(log, (Log{"deleted hero"}));
}

// Type names are matched exactly: the class name Entity is no registered type, and default_layer
// fails on its case. A refused creation must leave no entry under the name.
TEST_F(VemoScene, UnknownTypesAreRefused) {
    EXPECT_EQ(scene_error_of([&] { scene.create_entity("e", "Entity"); }), "Entity entity type unknown.");
    EXPECT_FALSE(scene.has_entity("e"));
    EXPECT_EQ(scene_error_of([&] { scene.create_layer("l", "default_layer"); }), "default_layer layer type unknown.");
    EXPECT_FALSE(scene.has_layer("l"));
}

TEST_F(VemoScene, LayerRegistryAndRootLayer) {
    Layer* root = scene.get_root_layer();
    // Asking again returns the same layer, not a new one.
    EXPECT_EQ(scene.get_root_layer(), root);
    EXPECT_EQ(root->get_name(), "Vemo/LayerRoot");
    EXPECT_EQ(root->get_type(), "Default_Layer");
    // The root is held apart from the named layers, so a lookup by name does not find it.
    EXPECT_FALSE(scene.has_layer("Vemo/LayerRoot"));

    // Asking for Root_Layer makes an ordinary named layer of type Default_Layer; it does not
    // replace the scene's root.
    Layer* made_as_root = scene.create_layer("r", "Root_Layer");
    EXPECT_EQ(made_as_root->get_type(), "Default_Layer");
    EXPECT_EQ(scene.get_layer("r"), made_as_root);
    Layer* plain = scene.create_default_layer("plain");
    EXPECT_EQ(plain->get_type(), "Default_Layer");
    EXPECT_EQ(plain->get_creator(), &scene);
    EXPECT_EQ(scene_error_of([&] { scene.create_default_layer("plain"); }), "plain layer already exists.");
    EXPECT_EQ(scene_error_of([&] { scene.get_layer("x"); }), "x layer not found.");
    EXPECT_EQ(scene_error_of([&] { scene.destroy_layer("x"); }), "x layer not exists.");

    // Destroying a layer unlinks it from its parent first.
    root->add_child(plain);
    scene.destroy_layer(plain);
    EXPECT_FALSE(scene.has_layer("plain"));
    EXPECT_EQ(root->num_children(), 0);
}

// No camera is made here; the test fixes how an empty registry answers. Looking up and destroying
// a missing camera use different messages.
TEST_F(VemoScene, CameraRegistryErrors) {
    EXPECT_FALSE(scene.has_camera("c"));
    EXPECT_EQ(scene_error_of([&] { scene.get_camera("c"); }), "c camera not found.");
    EXPECT_EQ(scene_error_of([&] { scene.destroy_camera("c"); }), "c camera does not exist.");
}

TEST_F(VemoScene, ClearSceneEmptiesEverythingButTheRoot) {
    Layer* root = scene.get_root_layer();
    Entity* a = scene.create_entity("a", "Test_Entity");
    Entity* b = scene.create_entity("b", "Test_Entity");
    Layer* l = scene.create_default_layer("l");
    // Never added to the root, so clearing has to go by the registry and not only by the layer
    // tree.
    Layer* unlinked = scene.create_default_layer("unlinked");
    (void)unlinked;
    root->attach_entity(a);
    root->add_child(l);
    l->attach_entity(b);
    Action_Manager* manager = scene.action_manager();

    scene.clear_scene();
    // The root layer itself survives the clearing, so it must let go of its children and entities
    // or it would point at deleted ones.
    EXPECT_EQ(scene.get_root_layer(), root);
    EXPECT_EQ(root->num_children(), 0);
    EXPECT_EQ(root->num_attached_entity(), 0u);
    EXPECT_FALSE(scene.has_entity("a"));
    EXPECT_FALSE(scene.has_entity("b"));
    EXPECT_FALSE(scene.has_layer("l"));
    EXPECT_FALSE(scene.has_layer("unlinked"));
    // The action manager is kept too: a pointer taken before the clearing stays good.
    EXPECT_EQ(scene.action_manager(), manager);
    EXPECT_EQ(log, (Log{"deleted a", "deleted b"}));  // map order
}

TEST_F(VemoScene, UpdateStepsActionsBeforeLayers) {
    Entity* e = scene.create_entity("e", "Test_Entity");
    scene.get_root_layer()->attach_entity(e);
    // Half of a one-second move by 10 puts x at 5. The entity's own update only logs, so the
    // action alone can have moved it.
    e->run_action(new Action_Move_By(1.0f, Point(10, 0)));
    scene.update(0.5f);
    EXPECT_FLOAT_EQ(e->position().x, 5.0f);
    EXPECT_EQ(log, (Log{"update e"}));
    // Leaves no action and no attachment referring to the entity when the fixture is torn down.
    e->remove_all_action();
    scene.get_root_layer()->detach_all_entitys();
}

// An update must work on a scene that has never run an action; the manager is asked for only
// afterwards.
TEST_F(VemoScene, UpdateWithoutActionsCreatesManager) {
    Scene plain("plain");
    plain.update(0.1f);
    EXPECT_NE(plain.action_manager(), nullptr);
}

TEST_F(VemoScene, InputGoesToSceneThenVisibleLayersInAddedOrder) {
    Layer* root = scene.get_root_layer();
    // The names run against the alphabet on purpose: an order taken from a sorted map would put a
    // before z, while the expected log has z first.
    Layer* z = scene.create_layer("z", "Logged_Layer");
    Layer* a = scene.create_layer("a", "Logged_Layer");
    Layer* hidden = scene.create_layer("h", "Logged_Layer");
    root->add_child(z);
    root->add_child(hidden);
    root->add_child(a);
    hidden->set_visible(false);
    root->set_visible(false);  // the root receives every event regardless

    scene.handle_mouse_down(7, 8, MB_Right);
    // Hiding a layer cuts it off from input, except for the root, whose children still get theirs.
    // The trailing 1 is the number of MB_Right.
    EXPECT_EQ(log, (Log{"scene down 7,8 1", "down z", "down a"}));
    log.clear();
    scene.handle_key_down(KC_SPACE);
    EXPECT_EQ(log, (Log{"scene key 32", "key z 32", "key a 32"}));
}

TEST_F(VemoScene, EnterAndExitReachEntitiesBelowRoot) {
    Entity* e = scene.create_entity("e", "Test_Entity");
    Layer* l = scene.create_default_layer("l");
    // The entity sits two levels down, so both calls have to travel through a child layer to reach
    // it.
    scene.get_root_layer()->add_child(l);
    l->attach_entity(e);
    scene.exit();
    EXPECT_FALSE(e->running());
    scene.enter();
    EXPECT_TRUE(e->running());
    // Entering does not mark the scene as held by the director; only event_director changes that
    // flag here.
    EXPECT_FALSE(scene.is_in_director());
    scene.event_director(true);
    EXPECT_TRUE(scene.is_in_director());
}
