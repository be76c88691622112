#include "Menu_Scene.h"

#include <cmath>
#include <string>

#include "Input.h"
#include "Screens.h"

namespace demo {

using namespace vemo;

namespace {

const float pi = 3.14159265f;

// The four looks of a button, from the UI imageset.
void dress_button(Button* button) {
    Imageset* ui = Imageset_Manager::singleton()->get_imageset("UI");
    button->set_image(&ui->get_image("ButtonNormal"), &ui->get_image("ButtonHover"), &ui->get_image("ButtonPushed"),
                      nullptr, &ui->get_image("ButtonDisabled"));
}

}  // namespace

Menu_Scene::Menu_Scene(Screens& screens)
    : Scene("Menu"),
      screens_(screens),
      on_play_(this, &Menu_Scene::play),
      on_quit_(this, &Menu_Scene::quit),
      on_ship_turns_(this, &Menu_Scene::ship_turns) {
    // Layers draw in the order they are added: sky, then the buttons, then
    // the texts on top of the buttons.
    Layer* sky = create_default_layer("Sky");
    get_root_layer()->add_child(sky);
    decorate(sky);

    Layer* buttons = create_default_layer("Buttons");
    get_root_layer()->add_child(buttons);
    play_ = static_cast<Button*>(create_button("Play", Size(176, 44)));
    play_->set_position(Point(232, 210));
    dress_button(play_);
    play_->set_slot(&on_play_);
    buttons->add_child(play_);

    sound_ = create_check_button("Sound", Size(28, 28));
    sound_->set_position(Point(262, 272));
    Imageset* ui = Imageset_Manager::singleton()->get_imageset("UI");
    sound_->set_image(&ui->get_image("CheckOffNormal"), &ui->get_image("CheckOffHover"),
                      &ui->get_image("CheckOffPushed"), nullptr, &ui->get_image("CheckOffDisabled"));
    sound_->set_checked_image(&ui->get_image("CheckOnNormal"), &ui->get_image("CheckOnHover"),
                              &ui->get_image("CheckOnPushed"), nullptr, &ui->get_image("CheckOnDisabled"));
    sound_->set_checked(true);
    buttons->add_child(sound_);

    quit_ = create_button("Quit", Size(176, 44));
    quit_->set_position(Point(232, 318));
    dress_button(quit_);
    quit_->set_slot(&on_quit_);
    buttons->add_child(quit_);

    Layer* texts = create_default_layer("Texts");
    get_root_layer()->add_child(texts);
    title_ = add_label(this, texts, "Title", "Big", "Comet Catcher", Rect(0, 90, screen_width, 140), align_center,
                       Color(255, 230, 140));
    add_label(this, texts, "PlayText", "Small", "Play", Rect(232, 221, 408, 245), align_center);
    add_label(this, texts, "SoundText", "Small", "Sound", Rect(298, 275, 400, 299), align_left);
    add_label(this, texts, "QuitText", "Small", "Quit", Rect(232, 329, 408, 353), align_center);
    add_label(this, texts, "Hint", "Small", "Catch stars, dodge rocks. Mouse or arrows steer, P pauses.",
              Rect(0, 440, screen_width, 464), align_center, Color(170, 180, 230));
    add_title_bar(this, texts, "Comet Catcher - a vemo demo");

    // The scene's camera: the engine's default view, one unit per pixel.
    texts->attach_entity(create_camera("Camera"));
}

void Menu_Scene::decorate(Layer* layer) {
    add_sprite(this, layer, "Sky", "Sky", "Sky", Point(-1, -1), Point(0, 0));

    // Twinkling stars: each fades out and in forever, at its own pace, turning as it goes.
    const Point twinkles[] = {{60, 70},   {150, 180}, {585, 60},  {470, 210}, {90, 300},
                              {560, 330}, {330, 40},  {210, 390}, {420, 400}, {30, 420}};
    int i = 0;
    for (const Point& p : twinkles) {
        Sprite* t = add_sprite(this, layer, "Twinkle" + std::to_string(i), "Twinkle", "Twinkle", p);
        const float pace = 0.6f + 0.15f * (i % 5);
        t->run_action(new Action_Repeat_Forever(new Action_Spawn(
            new Action_Sequence(new Action_Delay(0.1f * i), new Action_Fade_Out(pace), new Action_Fade_In(pace), nullptr),
            new Action_Rorate_By(2 * pace + 0.1f * i, pi), nullptr)));
        ++i;
    }

    // The planet bobs up and down and breathes a little.
    Sprite* planet = add_sprite(this, layer, "Planet", "Planet", "Planet", Point(530, 150));
    planet->run_action(new Action_Repeat_Forever(new Action_Spawn(
        new Action_Sequence(new Action_Move_By(2.0f, Point(0, -10)), new Action_Move_By(2.0f, Point(0, 10)), nullptr),
        new Action_Sequence(new Action_Scale_To(2.0f, 1.08f), new Action_Scale_To(2.0f, 1.0f), nullptr), nullptr)));

    // A ship flies across, turns round and flies back, forever.
    Sprite* ship = add_sprite(this, layer, "Ship", "Ship", "Ship1", Point(-60, 190));
    ship->play_animation("fly", false, true);
    ship->run_action(new Action_Repeat_Forever(new Action_Sequence(
        new Action_Func(&on_ship_turns_, 0), new Action_Place(Point(-60, 190)), new Action_Move_To(5.0f, Point(700, 170)),
        new Action_Delay(1.0f), new Action_Func(&on_ship_turns_, 1), new Action_Move_To(5.0f, Point(-60, 400)),
        new Action_Delay(1.0f), nullptr)));
}

void Menu_Scene::ship_turns(Entity* ship, unsigned int heading) {
    // Flying left shows the picture mirrored, tilted into the turn.
    ship->set_flip(Size(heading == 1 ? 1.0f : 0.0f, 0.0f));
    ship->set_rotation(heading == 1 ? 0.05f : -0.05f);
}

void Menu_Scene::enter() {
    Scene::enter();
    screens_.jukebox().fade_to("menu");
    // The title fades in each time the menu comes back.
    title_->run_action(new Action_Fade_In(1.0f));
}

void Menu_Scene::update(float seconds) {
    // A pad's A selects Play, the first button; Start does the same.
    if (pad_pressed(GB_A) || pad_pressed(GB_START)) play();
    // A check button toggles itself when pressed; the menu applies the new state.
    if (sound_->get_checked() != sound_shown_) {
        sound_shown_ = sound_->get_checked();
        screens_.jukebox().set_sound_on(sound_shown_);
        screens_.jukebox().play_effect("click");
    }
    Scene::update(seconds);
}

void Menu_Scene::on_key_down(Key_Code key) {
    if (key == KC_RETURN || key == KC_SPACE) play();
    if (key == KC_ESCAPE) quit();
}

void Menu_Scene::play() {
    screens_.jukebox().play_effect("click");
    screens_.start_game();
}

void Menu_Scene::quit() {
    screens_.jukebox().play_effect("click");
    screens_.quit();
}

}  // namespace demo
