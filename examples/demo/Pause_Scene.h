// The pause screen, pushed over the game: the game stays in view, frozen
// (the director updates only the running scene), under a dimmed veil, a
// panel and two buttons.
#pragma once

#include <Vemo.h>

#include "Demo_Kit.h"

namespace demo {

class Screens;

class Pause_Scene : public vemo::Scene {
public:
    Pause_Scene(Screens& screens, vemo::Scene* below);

    void enter() override;
    // Draws the frozen game first, then the pause screen over it.
    void draw() override;
    // A pad's A (the first button, Resume) or Start resumes.
    void update(float seconds) override;
    void on_key_down(vemo::Key_Code key) override;

private:
    void resume();
    void leave();

    Screens& screens_;
    vemo::Scene* below_;
    vemo::Sprite* veil_;
    vemo::Sprite* panel_;
    Button_Slot<Pause_Scene> on_resume_;
    Button_Slot<Pause_Scene> on_leave_;
};

}  // namespace demo
