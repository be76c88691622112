// Built against an installed vemo, by pkg-config and by find_package.
#include <Vemo.h>
#include <win32/WinUser.h>

#include <cstdio>

class Stop_After : public vemo::Frame_Listener {
public:
    bool frame_ended(const vemo::Frame_Event&) override { return ++frames_ < 3; }
    int frames_ = 0;
};

int main() {
    for (int round = 0; round < 2; ++round) {
        vemo::Root root;
        root.set_config_options("Fps", "100");
        Stop_After stop;
        root.add_frame_listener(&stop);
        root.start_rendering();
        if (stop.frames_ != 3 || root.fps() != 100) return 1;
    }
    // Input the Win32 way works from the installed headers too.
    vemo_platform::POINT p{0, 0};
    vemo_platform::GetCursorPos(&p);
    if (vemo_platform::GetAsyncKeyState(0x41) != 0) return 1;
    std::puts("consumer ok");
    return vemo::Root::singleton() == nullptr ? 0 : 1;
}
