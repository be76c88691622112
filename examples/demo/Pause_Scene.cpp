/*
 * Builds the pause screen once and shows it again at each pause. Buttons, keys and gamepad all end
 * in resume() or leave(), which play the click and hand the scene switch to Screens. The game
 * below is only drawn from here, so it stays still.
 */
#include "Pause_Scene.h"

#include "Input.h"
#include "Screens.h"

namespace demo {

using namespace vemo;

// The game scene is borrowed, not owned. Screens builds it before this one and, since members are
// destroyed in reverse order, deletes it after.
Pause_Scene::Pause_Scene(Screens& screens, Scene* below)
    : Scene("Pause"), screens_(screens), below_(below), on_resume_(this, &Pause_Scene::resume),
      on_leave_(this, &Pause_Scene::leave) {
    Layer* back = create_default_layer("Back");
    get_root_layer()->add_child(back);
    veil_ = add_sprite(this, back, "Veil", "White", "White", Point(-1, -1), Point(0, 0));
    // Starting at -1 and two units larger than the screen, the veil reaches one unit past each
    // edge.
    veil_->set_size(Size(screen_width + 2, screen_height + 2));
    tint(veil_, Color(4, 6, 20, 150));
    panel_ = add_sprite(this, back, "Panel", "Panel", "Panel", Point(screen_width / 2, screen_height / 2));

    Imageset* ui = Imageset_Manager::singleton()->get_imageset("UI");
    Layer* buttons = create_default_layer("Buttons");
    get_root_layer()->add_child(buttons);
    const struct {
        const char* name;
        float y;
        Button_Slot<Pause_Scene>* slot;
    } rows[] = {{"Resume", 226, &on_resume_}, {"Menu", 278, &on_leave_}};
    // Each button spans x 232 to 408 (232 + 176), the same as its label below. Moving a row means
    // moving its label too: both are 52 apart.
    for (const auto& row : rows) {
        Button* b = create_button(row.name, Size(176, 44));
        b->set_position(Point(232, row.y));
        b->set_image(&ui->get_image("ButtonNormal"), &ui->get_image("ButtonHover"), &ui->get_image("ButtonPushed"),
                     nullptr, &ui->get_image("ButtonDisabled"));
        b->set_slot(row.slot);
        buttons->add_child(b);
    }

    Layer* texts = create_default_layer("Texts");
    get_root_layer()->add_child(texts);
    add_label(this, texts, "Title", "Big", "Paused", Rect(0, 164, screen_width, 214), align_center,
              Color(200, 220, 255));
    add_label(this, texts, "ResumeText", "Small", "Resume", Rect(232, 237, 408, 261), align_center);
    add_label(this, texts, "MenuText", "Small", "Main menu", Rect(232, 289, 408, 313), align_center);
}

void Pause_Scene::enter() {
    Scene::enter();
    // The panel grows and fades in each time the game is paused.
    panel_->set_scale(Size(0.6f, 0.6f));
    // The last run left the scale at 1.0, so without the reset above only the first pause would
    // show the panel growing.
    panel_->run_action(new Action_Spawn(new Action_Scale_To(0.2f, 1.0f), new Action_Fade_In(0.2f), nullptr));
}

void Pause_Scene::draw() {
    below_->draw();
    Scene::draw();
}

void Pause_Scene::update(float seconds) {
    // The pop lands at the start of the next frame, so this scene can still finish its update.
    if (pad_pressed(GB_A) || pad_pressed(GB_START)) resume();
    Scene::update(seconds);
}

void Pause_Scene::on_key_down(Key_Code key) {
    if (key == KC_P || key == KC_ESCAPE) resume();
}

void Pause_Scene::resume() {
    screens_.jukebox().play_effect("click");
    screens_.resume_game();
}

void Pause_Scene::leave() {
    screens_.jukebox().play_effect("click");
    screens_.leave_game();
}

}  // namespace demo
