#include "Jukebox.h"

namespace demo {

using namespace vemo;

Music* Jukebox::music(const std::string& name) { return Root::singleton()->music_manager()->get_music(name); }

void Jukebox::play_effect(const std::string& sound) {
    // The manager owns the instance; auto-release frees its channel when done.
    Root::singleton()->sound_manager()->sound_instance(sound)->play(false, true);
}

void Jukebox::fade_to(const std::string& name) {
    if (name == current_) return;
    fade_out();
    Music* next = music(name);
    // A fade-in starts from the piece's current volume.
    next->set_volume(0.0);
    next->fade_in(0, fade_step, true);
    current_ = name;
}

void Jukebox::fade_out() {
    if (current_.empty()) return;
    music(current_)->fade_out(true, fade_step);
    current_.clear();
}

void Jukebox::pause_music() {
    if (!current_.empty()) music(current_)->pause_music();
}

void Jukebox::resume_music() {
    if (!current_.empty()) music(current_)->resume_music();
}

void Jukebox::set_sound_on(bool on) {
    sound_on_ = on;
    Root::singleton()->sound_manager()->set_volume(on ? 1.0 : 0.0);
    Root::singleton()->music_manager()->set_master_volume(on ? 1.0 : 0.0);
}

bool Jukebox::frame_started(const Frame_Event&) {
    // Fades advance once per call to the FMOD manager's update.
    static_cast<Fmod_Music_Manager*>(Root::singleton()->music_manager())->update();
    return true;
}

}  // namespace demo
