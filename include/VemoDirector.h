#pragma once

#include "VemoExport.h"

#include <deque>

#include "VemoPrerequisites.h"
#include "VemoSingleton.h"

namespace vemo {

// Decides which scene runs. Switches happen at the start of the next unpaused
// frame, never inside push, replace or pop. Never creates or deletes scenes.
class VEMO_API Director : public Singleton<Director> {
public:
    Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;
    // Forgets every scene without telling it.
    virtual ~Director();

    static Director* singleton() { return Singleton<Director>::singleton(); }

    // Suspends the running scene on the stack; the scene runs from the next frame.
    void push_scene(Scene* scene);
    // Discards the running scene at the next frame.
    void replace_scene(Scene* scene);
    // Returns to the most recently suspended scene at the next frame.
    void pop_scene();
    // Performs a pending switch, then updates and draws the running scene.
    void draw_scene(float seconds);
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    Scene* get_run_scene() { return running_scene_; }
    Scene* get_next_scene() { return next_scene_; }

private:
    void set_next_scene();

    bool paused_;
    bool enter_next_scene_;
    bool exit_running_scene_;
    Scene* running_scene_;
    Scene* next_scene_;
    std::deque<Scene*> scenes_;
};

}  // namespace vemo
