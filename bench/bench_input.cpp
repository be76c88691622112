// The input manager's frame: 200 window messages (keys with their characters,
// pointer moves, clicks, the wheel) taken in, then one update that also polls
// four scripted pads. Reports the time per frame; the budget is 20 us.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "VemoButton.h"
#include "VemoDirector.h"
#include "VemoInputManager.h"
#include "VemoScene.h"
#include "VemoTesting.h"
#include "gamepad/Gamepad.h"

using namespace vemo;

namespace {

std::intptr_t point(int x, int y) { return static_cast<std::intptr_t>((y << 16) | (x & 0xFFFF)); }

// 200 messages, as a busy frame of a typing, clicking player brings them.
void feed(Input_Manager& input, int frame) {
    for (int i = 0; i < 25; ++i) {
        const int key = 'A' + (frame + i) % 26;
        input.take_message(0x0100, static_cast<std::uintptr_t>(key), 1);  // WM_KEYDOWN
        input.take_message(0x0102, static_cast<std::uintptr_t>(key + 32), 1);  // WM_CHAR
        input.take_message(0x0101, static_cast<std::uintptr_t>(key), static_cast<std::intptr_t>(0xC0000001u));
        input.take_message(0x0200, 0, point(i * 7, i * 5));  // WM_MOUSEMOVE
        input.take_message(0x0200, 0, point(i * 7 + 1, i * 5 + 1));
        input.take_message(0x0201, 1, point(i * 7, i * 5));  // WM_LBUTTONDOWN
        input.take_message(0x0202, 0, point(i * 7, i * 5));
        input.take_message(0x020A, static_cast<std::uintptr_t>(120u << 16), 0);  // WM_MOUSEWHEEL
    }
}

void pads_move(int frame) {
    for (int pad = 0; pad < 4; ++pad) {
        vemo::testing::press_gamepad_button(pad, GB_A, frame % 2 == 0);
        vemo::testing::move_gamepad_axis(pad, GA_LEFT_X, (frame % 20) / 10.0f - 1.0f);
    }
}

void BM_InputFrame(benchmark::State& state) {
    const bool forward = state.range(0) != 0;
    vemo_platform::gamepad::reset_scripted();
    for (int pad = 0; pad < 4; ++pad) vemo::testing::plug_gamepad(pad, "Bench pad");
    Director director;
    Scene scene("bench");
    for (int i = 0; i < 4; ++i) {
        Button* b = scene.create_button("b" + std::to_string(i), Size(80, 20));
        b->set_position(Point(i * 100.0f, 40));
        scene.get_root_layer()->add_child(b);
    }
    director.push_scene(&scene);
    director.draw_scene(0);
    Input_Manager input;
    input.set_forward_to_scene(forward);
    int frame = 0;
    for (auto _ : state) {
        pads_move(frame);  // eight calls on the script's side, counted in
        feed(input, frame);
        input.update();
        benchmark::DoNotOptimize(input.key_pressed(KC_A));
        ++frame;
    }
    state.counters["time_per_frame"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scene.get_root_layer()->remove_all_children();
    vemo_platform::gamepad::reset_scripted();
}

}  // namespace

// 0: state only; 1: the events also go to a scene with four buttons.
BENCHMARK(BM_InputFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
