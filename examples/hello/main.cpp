#include <Vemo.h>

// Closing the window ends the game: the engine only reports the close.
struct Quit_On_Close : vemo::Window_Event_Listener {
    void window_closed(vemo::Render_Window*) override { vemo::Root::singleton()->queue_end_rendering(); }
};

// Input, read once a frame: the arrows or a pad's left stick steer the hero,
// Escape or a pad's Back ends the game.
struct Controls : vemo::Frame_Listener {
    vemo::Sprite* hero = nullptr;
    bool frame_started(const vemo::Frame_Event& event) override {
        const vemo::Input_Manager* input = vemo::Input_Manager::singleton();
        float dx = (input->key_down(vemo::KC_RIGHT) ? 1.0f : 0.0f) - (input->key_down(vemo::KC_LEFT) ? 1.0f : 0.0f);
        if (input->gamepad_connected(0)) dx += input->gamepad_axis(0, vemo::GA_LEFT_X);
        const vemo::Point p = hero->position();
        hero->set_position(vemo::Point(p.x + dx * 0.2f * event.time_since_last_frame, p.y));
        const bool back = input->gamepad_connected(0) && input->gamepad_button_pressed(0, vemo::GB_BACK);
        return !input->key_pressed(vemo::KC_ESCAPE) && !back;  // false ends the loop
    }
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

    Controls controls;
    controls.hero = hero;
    root.add_frame_listener(&controls);
    vemo::Director::singleton()->push_scene(&scene);
    root.start_rendering();                // until the window is closed or Escape
    vemo::Window_Event_Utilities::remove_event_listener(&quit);
}
