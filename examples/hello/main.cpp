#include <Vemo.h>

// Closing the window ends the game: the engine only reports the close.
struct Quit_On_Close : vemo::Window_Event_Listener {
    void window_closed(vemo::Render_Window*) override { vemo::Root::singleton()->queue_end_rendering(); }
};

int main() {
    // vemo.cfg and data/ sit beside the program: it runs from any folder.
    const std::string folder = vemo::Game_Folders::executable_folder();
    vemo::Root root(folder + "vemo.cfg");  // creates every manager
    root.restore_config();                 // "vemo.cfg": frame rate, window size
    root.initialise("My game");            // window and device
    Quit_On_Close quit;
    vemo::Window_Event_Utilities::add_event_listener(&quit);

    auto* groups = vemo::Resource_Group_Manager::singleton();
    groups->declare_resource_group("level1", folder + "data/level1");  // *.imageset, *.figure, *.font, *.sound, *.music
    groups->initialise_resource_group("level1");
    groups->load_resource_group("level1");

    vemo::Scene scene("level1");
    vemo::Layer* layer = scene.create_layer("sprites", "Default_Layer");
    scene.get_root_layer()->add_child(layer);
    vemo::Sprite* hero = scene.create_sprite("hero", "hero");   // a figure named "hero"
    layer->attach_entity(hero);
    hero->set_position(vemo::Point(100, 200));
    hero->play_animation("walk", false, true);
    hero->run_action(new vemo::Action_Move_By(2.0f, vemo::Point(300, 0)));

    vemo::Director::singleton()->push_scene(&scene);
    root.start_rendering();                // until the window is closed
    vemo::Window_Event_Utilities::remove_event_listener(&quit);
}
