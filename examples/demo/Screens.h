// The demo's screens and the moves between them. Every switch goes through
// the director: the loading screen is replaced by the menu, the menu by the
// game, the pause screen is pushed over the game and popped off it again.
#pragma once

#include <memory>

#include "Jukebox.h"

namespace demo {

class Loading_Scene;
class Menu_Scene;
class Game_Scene;
class Pause_Scene;

class Screens {
public:
    Screens();
    ~Screens();

    // Builds the loading screen and starts it; the others are built once
    // their resources are loaded.
    void start();
    void loading_finished();
    void show_menu();
    void start_game();
    void pause_game();
    void resume_game();
    void leave_game();
    void quit();

    Jukebox& jukebox() { return jukebox_; }
    Game_Scene* game() { return game_.get(); }

private:
    Jukebox jukebox_;
    std::unique_ptr<Loading_Scene> loading_;
    std::unique_ptr<Menu_Scene> menu_;
    std::unique_ptr<Game_Scene> game_;
    std::unique_ptr<Pause_Scene> pause_;
};

}  // namespace demo
