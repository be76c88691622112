#include "VemoRoot.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "VemoClock.h"
#include "VemoDirector.h"
#include "VemoException.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoRoot";

template <class T>
void delete_and_clear(T*& p) {
    delete p;
    p = nullptr;
}
}  // namespace

Root::Root(const std::string& config_file)
    : initialised_(false),
      queue_end_rendering_(false),
      next_frame_number_(0),
      frame_interval_(0),
      start_time_(Clock::current()->milliseconds()),
      render_window_(nullptr),
      render_system_(nullptr),
      xml_parser_(nullptr),
      resource_provider_(nullptr),
      sound_manager_(nullptr),
      music_manager_(nullptr),
      imageset_manager_(nullptr),
      figure_manager_(nullptr),
      font_manager_(nullptr),
      director_(nullptr),
      mouse_cursor_(nullptr),
      resource_group_manager_(nullptr),
      config_file_(config_file),
      last_frame_time_(0) {
    // "Fps" reads "30" but does not limit frames until it is set.
    config_options_["Fps"] = Config_Option("Fps", "30");

    // Managers, in construction order: parser module, resource provider,
    // render system, sound manager, music manager, imageset, figure and font
    // managers, resource group manager, director, mouse cursor.
    director_ = new Director;
}

Root::~Root() {
    destroy();
    for (auto& entry : event_time_history_) entry.reset();
    frame_listeners_.clear();
    config_options_.clear();
    config_file_.clear();
}

Render_Window* Root::initialise(const std::string& /*title*/) {
    start_time_ = Clock::current()->milliseconds();
    initialised_ = true;
    return render_window_;
}

void Root::destroy() {
    // Tear-down order: director, mouse cursor, imageset, figure and font managers,
    // resource group manager, render system, render window, sound and music
    // managers, parser module, resource provider.
    delete_and_clear(director_);
    render_window_ = nullptr;
    render_system_ = nullptr;
    sound_manager_ = nullptr;
    music_manager_ = nullptr;
    xml_parser_ = nullptr;
    resource_provider_ = nullptr;
    imageset_manager_ = nullptr;
    figure_manager_ = nullptr;
    font_manager_ = nullptr;
    director_ = nullptr;
    mouse_cursor_ = nullptr;
    resource_group_manager_ = nullptr;
}

void Root::add_frame_listener(Frame_Listener* listener) { frame_listeners_.push_back(listener); }

void Root::remove_frame_listener(Frame_Listener* listener) {
    auto it = std::find(frame_listeners_.begin(), frame_listeners_.end(), listener);
    if (it != frame_listeners_.end()) frame_listeners_.erase(it);
}

int Root::fps() {
    if (frame_interval_ == 0) return 0;
    return static_cast<int>(1000.0 / frame_interval_);
}

void Root::set_fps(int fps) { set_frame_interval_from_fps(fps); }

void Root::set_frame_interval_from_fps(int fps) {
    frame_interval_ = fps > 0 ? static_cast<unsigned long>(1000.0 / fps) : 0;
}

void Root::set_config_options(const std::string& name, const std::string& value) {
    auto it = config_options_.find(name);
    if (it == config_options_.end()) {
        throw root_error(name + " " + value + ": name not exsit", __LINE__, source_file);
    }
    it->second.value = value;
    if (name == "Fps") {
        // A value that does not begin with an integer means no frame limit.
        int n = 0;
        if (std::sscanf(value.c_str(), "%d", &n) != 1) n = 0;
        set_frame_interval_from_fps(n);
    }
}

void Root::save_config() {}

void Root::restore_config() {}

unsigned long Root::now() const {
    return static_cast<std::uint32_t>(Clock::current()->milliseconds() - start_time_);
}

void Root::start_rendering() {
    queue_end_rendering_ = false;
    for (;;) {
        const bool had_messages = false;
        if (!had_messages) {
            render_one_frame();
        }
        if (queue_end_rendering_) return;
    }
}

void Root::render_one_frame() {
    Clock* clock = Clock::current();
    // No frame ever starts in the same millisecond as the previous one.
    unsigned long current = now();
    while (static_cast<std::uint32_t>(current - last_frame_time_) < 1) current = now();

    const unsigned long elapsed = static_cast<std::uint32_t>(current - last_frame_time_);
    if (elapsed >= frame_interval_) {
        last_frame_time_ = now();
        ++next_frame_number_;
        fire_frame_started();
        fire_frame_render_targets();
        fire_frame_ended();
        return;
    }
    // Sleep while more than 3 ms remain; spin through the last 3 ms for accuracy.
    if (frame_interval_ != 0 && elapsed + 3 < frame_interval_) clock->sleep(1);
}

unsigned long Root::calculate_event_time(unsigned long now_ms, Frame_Event_Time_Type kind) {
    std::optional<unsigned long>& last = event_time_history_[kind];
    if (!last) {
        last = now_ms;
        return 0;
    }
    const unsigned long result = static_cast<std::uint32_t>(now_ms - *last);
    last = now_ms;
    return result;
}

void Root::populate_frame_event(Frame_Event_Time_Type kind, Frame_Event& event) {
    const unsigned long now_ms = now();
    event.time_since_last_event = calculate_event_time(now_ms, FRAME_ANY);
    event.time_since_last_frame = calculate_event_time(now_ms, kind);
}

// Listeners are walked over a copy, so a listener may add or remove listeners.
void Root::fire_frame_started() {
    Frame_Event event;
    populate_frame_event(FRAME_STARTED, event);
    const std::vector<Frame_Listener*> listeners = frame_listeners_;
    for (Frame_Listener* l : listeners) {
        if (!l->frame_started(event)) queue_end_rendering_ = true;
    }
}

void Root::fire_frame_render_targets() {
    Frame_Event event;
    populate_frame_event(FRAME_RENDER_TARGETS, event);
    if (director_ != nullptr) director_->draw_scene(event.time_since_last_frame * 0.001f);
    const std::vector<Frame_Listener*> listeners = frame_listeners_;
    for (Frame_Listener* l : listeners) {
        if (!l->frame_render_targets(event)) queue_end_rendering_ = true;
    }
}

void Root::fire_frame_ended() {
    Frame_Event event;
    populate_frame_event(FRAME_ENDED, event);
    const std::vector<Frame_Listener*> listeners = frame_listeners_;
    for (Frame_Listener* l : listeners) {
        if (!l->frame_ended(event)) queue_end_rendering_ = true;
    }
}

}  // namespace vemo
