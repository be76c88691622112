// The loading screen: loads the menu's and the game's resource groups one
// resource per frame and shows how far it got with a bar and a label.
#pragma once

#include <Vemo.h>

#include <string>
#include <vector>

#include "Demo_Kit.h"

namespace demo {

class Screens;

class Loading_Scene : public vemo::Scene {
public:
    Loading_Scene(Screens& screens, const std::vector<std::string>& groups);

    // One loading step per frame, before the scene's actions and layers.
    void update(float seconds) override;

private:
    void finished(vemo::Entity*, unsigned int);
    void show_progress();

    Screens& screens_;
    std::vector<std::string> groups_;
    size_t group_ = 0;
    int steps_done_ = 0;
    int steps_total_ = 0;
    bool loading_ = true;
    vemo::Sprite* fill_;
    vemo::Label* status_;
    vemo::Label* percent_;
    Action_Slot<Loading_Scene> on_finished_;
};

}  // namespace demo
