// Built against an installed vemo, by pkg-config and by find_package (and, for
// Windows, against vemo.dll): a game's own program sees the library's one Root.
#include <Vemo.h>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <win32/WinUser.h>
using vemo_platform::GetAsyncKeyState;
using vemo_platform::GetCursorPos;
using vemo_platform::POINT;
#endif

class Stop_After : public vemo::Frame_Listener {
public:
    bool frame_ended(const vemo::Frame_Event&) override { return ++frames_ < 3; }
    int frames_ = 0;
};

int main() {
    for (int round = 0; round < 2; ++round) {
        vemo::Root root;
        // The singletons live in the library; the game's copies of the
        // accessors must return the same objects the library made.
        if (vemo::Root::singleton() != &root || vemo::Director::singleton() == nullptr ||
            vemo::Mouse_Cursor::singleton() == nullptr || vemo::Resource_Group_Manager::singleton() == nullptr ||
            vemo::Imageset_Manager::singleton() == nullptr || vemo::Figure_Manager::singleton() == nullptr ||
            vemo::Font_Manager::singleton() == nullptr) {
            std::puts("consumer: the library's singletons are not the game's");
            return 1;
        }
        root.set_config_options("Fps", "100");
        Stop_After stop;
        root.add_frame_listener(&stop);
        root.start_rendering();
        if (stop.frames_ != 3 || root.fps() != 100) return 1;
    }
    // Input the Win32 way works from the installed headers too.
    POINT p{0, 0};
    GetCursorPos(&p);
    if (GetAsyncKeyState(0x41) != 0) return 1;
    std::puts("consumer ok");
    return vemo::Root::singleton() == nullptr ? 0 : 1;
}
