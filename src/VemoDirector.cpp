/*
 * Runs one scene at a time and keeps suspended scenes on a stack. The push, replace and pop calls
 * only store the wanted scene and two flags, and the first two also notify it; set_next_scene
 * makes the switch at the start of the next unpaused draw_scene. A scene may therefore ask for a
 * change during its own update and still finish that frame. Scenes are held as plain pointers and
 * never deleted here.
 */
#include "VemoDirector.h"

#include "VemoException.h"
#include "VemoScene.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoDirector";
}

Director::Director()
    : paused_(false),
      enter_next_scene_(false),
      exit_running_scene_(false),
      running_scene_(nullptr),
      next_scene_(nullptr) {}

Director::~Director() { scenes_.clear(); }

void Director::push_scene(Scene* scene) {
    // The first push finds no running scene, so the stack stays empty and pop_scene would throw.
    if (running_scene_ != nullptr) scenes_.push_back(running_scene_);
    next_scene_ = scene;
    enter_next_scene_ = true;
    exit_running_scene_ = false;
    scene->event_director(true);
}

void Director::replace_scene(Scene* scene) {
    if (running_scene_ == nullptr) throw scene_error(" no running_scene_", __LINE__, source_file);
    next_scene_ = scene;
    enter_next_scene_ = true;
    exit_running_scene_ = true;
    scene->event_director(false);
}

void Director::pop_scene() {
    if (scenes_.empty()) throw scene_error("no scene in stack", __LINE__, source_file);
    next_scene_ = scenes_.back();
    scenes_.pop_back();
    // The suspended scene was never exited, so it is not entered again.
    enter_next_scene_ = false;
    exit_running_scene_ = true;
}

void Director::set_next_scene() {
    if (running_scene_ != nullptr && exit_running_scene_) {
        running_scene_->exit();
        running_scene_->event_director(false);
    }
    running_scene_ = next_scene_;
    next_scene_ = nullptr;
    if (enter_next_scene_) running_scene_->enter();
}

void Director::draw_scene(float seconds) {
    if (paused_) return;
    if (next_scene_ != nullptr) set_next_scene();
    if (running_scene_ != nullptr) {
        running_scene_->update(seconds);
        running_scene_->draw();
    }
}

}  // namespace vemo
