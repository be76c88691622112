#include "Screens.h"

#include "Game_Scene.h"
#include "Loading_Scene.h"
#include "Menu_Scene.h"
#include "Pause_Scene.h"

namespace demo {

using namespace vemo;

Screens::Screens() = default;

Screens::~Screens() = default;

void Screens::start() {
    loading_ = std::make_unique<Loading_Scene>(*this, std::vector<std::string>{"Menu", "Game"});
    Director::singleton()->push_scene(loading_.get());
}

void Screens::loading_finished() {
    menu_ = std::make_unique<Menu_Scene>(*this);
    game_ = std::make_unique<Game_Scene>(*this);
    pause_ = std::make_unique<Pause_Scene>(*this, game_.get());
    show_menu();
}

void Screens::show_menu() { Director::singleton()->replace_scene(menu_.get()); }

void Screens::start_game() {
    jukebox_.fade_to("game");
    Director::singleton()->replace_scene(game_.get());
}

void Screens::pause_game() {
    jukebox_.play_effect("click");
    jukebox_.pause_music();
    Director::singleton()->push_scene(pause_.get());
}

void Screens::resume_game() {
    jukebox_.resume_music();
    Director::singleton()->pop_scene();
}

void Screens::leave_game() {
    // Back off the pause screen to the game, and straight on to the menu:
    // both switches land at the start of the next frame, so the game is not
    // shown again.
    jukebox_.resume_music();
    Director::singleton()->pop_scene();
    Director::singleton()->replace_scene(menu_.get());
}

void Screens::quit() { Root::singleton()->queue_end_rendering(); }

}  // namespace demo
