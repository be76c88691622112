#include "Session.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

// Below the engine: the sound mixer (the engine's own on every platform) and,
// through the harness, what the device says of its GPU executor. Input and
// screenshots go through the engine's testing API (VemoTesting.h).
#include <audio_out/AudioOutput.h>

#include "Harness.h"

namespace demo {

using namespace vemo;
namespace fs = std::filesystem;

namespace {
const int sample_rate = 44100;
}

void Session::prepare_recording() { vemo_platform::audio_set_manual(true); }

Session::Session(const Options& options, const Script& script, Render_Window* window, bool record_sound)
    : script_(script),
      out_(options.out),
      window_(window),
      last_frame_(options.frames > 0 ? options.frames : script.last_frame() + 60),
      record_sound_(record_sound) {
    fs::create_directories(out_);
    if (record_sound_ && !vemo_platform::audio_record_to((fs::path(out_) / "sound.wav").string()))
        throw std::runtime_error("cannot write " + (fs::path(out_) / "sound.wav").string());
}

void Session::inject(const Script_Event& e) {
    if (e.kind == Script_Event::move) {
        pointer_x_ = e.x;
        pointer_y_ = e.y;
    }
    const int x = static_cast<int>(pointer_x_), y = static_cast<int>(pointer_y_);
    switch (e.kind) {
        case Script_Event::move:
            testing::move_pointer(window_, x, y);
            break;
        case Script_Event::down:
        case Script_Event::up:
            testing::press_button(window_, MB_Left, e.kind == Script_Event::down, x, y);
            break;
        case Script_Event::hold:
        case Script_Event::release:
            testing::press_key(window_, static_cast<Key_Code>(e.key), e.kind == Script_Event::hold);
            break;
        case Script_Event::pad_plug:
            testing::plug_gamepad(0, "Session pad");
            break;
        case Script_Event::pad_unplug:
            testing::unplug_gamepad(0);
            break;
        case Script_Event::pad_hold:
        case Script_Event::pad_release:
            testing::press_gamepad_button(0, static_cast<Gamepad_Button>(e.key), e.kind == Script_Event::pad_hold);
            break;
        case Script_Event::pad_stick:
            testing::move_gamepad_axis(0, GA_LEFT_X, e.x);
            testing::move_gamepad_axis(0, GA_LEFT_Y, e.y);
            break;
        case Script_Event::shot:
            break;
    }
}

bool Session::frame_started(const Frame_Event&) {
    // What the player does during this frame reaches the game through the
    // window's messages, which the frame loop pumps before the next frame.
    // Every run starts with the pointer at the window's top-left corner, where
    // a fresh headless desktop has it. A centred window (Windows) may have had
    // the pointer over it when it appeared, and a pointer warped outside it
    // tells the window nothing: place it in the window.
    if (frame_ == 0) {
        testing::move_pointer_on_desktop(0, 0);
        testing::move_pointer(window_, 0, 0);
    }
    draw_calls_at_start_ = harness::gpu_draw_calls(Root::singleton()->render_system()->device());
    const std::vector<Script_Event>& events = script_.events();
    for (; next_event_ < events.size() && events[next_event_].frame <= frame_; ++next_event_)
        if (events[next_event_].frame == frame_) inject(events[next_event_]);
    return true;
}

void Session::pull_sound(unsigned long milliseconds) {
    sound_ms_ += milliseconds;
    const unsigned long long due = sound_ms_ * sample_rate / 1000;
    if (due <= sound_frames_) return;
    std::vector<std::int16_t> buffer((due - sound_frames_) * 2);
    vemo_platform::audio_pull(buffer.data(), static_cast<int>(due - sound_frames_));
    sound_frames_ = due;
}

bool Session::frame_ended(const Frame_Event& event) {
    if (record_sound_) pull_sound(event.time_since_last_frame);
    for (const Script_Event& e : script_.at(frame_)) {
        if (e.kind != Script_Event::shot) continue;
        const std::string path = (fs::path(out_) / (e.name + ".png")).string();
        testing::save_screenshot(path);
        ++shots_;
        // The saving handed the frame's last draws over: all of them are counted.
        const long long draw_calls = harness::gpu_draw_calls(Root::singleton()->render_system()->device());
        if (draw_calls >= 0 && draw_calls_at_start_ >= 0) {
            std::printf("demo: %s took %lld draw calls on the GPU\n", (e.name + ".png").c_str(),
                        draw_calls - draw_calls_at_start_);
        }
    }
    ++frame_;
    return frame_ < last_frame_;
}

void Session::finish() {
    if (record_sound_) vemo_platform::audio_record_to("");
    std::printf("demo: played %d frames; %d screenshot%s%s in %s\n", frame_, shots_, shots_ == 1 ? "" : "s",
                record_sound_ ? " and sound.wav" : "", fs::absolute(out_).string().c_str());
}

}  // namespace demo
