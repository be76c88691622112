// The player's input, read the Win32 way and handed to the running scene.
//
// The engine never translates input itself. The demo reads it as a Windows
// game would: a message hook on the engine's window (the window procedure is
// subclassed) catches mouse buttons and key presses, GetAsyncKeyState tells
// whether the arrow keys are held, and GetCursorPos with ScreenToClient
// gives the pointer's position in the window. Each frame the input gathered
// goes to the director's running scene through its handle_ operations, and
// the pointer moves the engine's drawn mouse cursor.
#pragma once

#include <Vemo.h>

#include <cstdint>
#include <vector>

namespace demo {

class Input : public vemo::Frame_Listener, public vemo::Window_Event_Listener {
public:
    explicit Input(vemo::Render_Window* window);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool frame_started(const vemo::Frame_Event& event) override;

    // Closing the window ends the game.
    void window_moved(vemo::Render_Window*) override {}
    void window_activation_changed(vemo::Render_Window*) override {}
    void window_resized(vemo::Render_Window*) override {}
    void window_closed(vemo::Render_Window*) override;

    // The message hook files what it sees here, for the next frame.
    void take(unsigned int message, std::uintptr_t wparam, std::intptr_t lparam);

private:
    struct Message {
        unsigned int message;
        std::uintptr_t wparam;
        std::intptr_t lparam;
    };
    void poll_pointer(vemo::Scene* scene);
    void poll_arrows(vemo::Scene* scene);

    std::uintptr_t window_;            // the engine's window handle
    std::uintptr_t previous_procedure_;  // the engine's window procedure, which the hook calls on
    std::vector<Message> queue_;
    float pointer_x_ = -1, pointer_y_ = -1;
    bool arrows_down_[4] = {false, false, false, false};
};

}  // namespace demo
