// The title screen: a drifting sky with a planet and a passing ship, the
// title, Play and Quit buttons and a check button that turns sound on and off.
#pragma once

#include <Vemo.h>

#include "Demo_Kit.h"

namespace demo {

class Screens;

class Menu_Scene : public vemo::Scene {
public:
    explicit Menu_Scene(Screens& screens);

    void enter() override;
    void update(float seconds) override;
    void on_key_down(vemo::Key_Code key) override;

private:
    void play();
    void quit();
    void ship_turns(vemo::Entity* ship, unsigned int heading);
    void decorate(vemo::Layer* layer);

    Screens& screens_;
    vemo::Button* play_;
    vemo::Button* quit_;
    vemo::CheckButton* sound_;
    vemo::Label* title_;
    bool sound_shown_ = true;
    Button_Slot<Menu_Scene> on_play_;
    Button_Slot<Menu_Scene> on_quit_;
    Action_Slot<Menu_Scene> on_ship_turns_;
};

}  // namespace demo
