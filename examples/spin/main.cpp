// The smallest vemo program: a Root, a frame rate and a listener that stops it.
#include <Vemo.h>

#include <cstdio>

namespace {
class Counter : public vemo::Frame_Listener {
public:
    explicit Counter(int frames) : left_(frames) {}
    bool frame_ended(const vemo::Frame_Event& e) override {
        std::printf("frame %lu: %lu ms since the last one\n",
                    vemo::Root::singleton()->get_next_frame_number(), e.time_since_last_frame);
        return --left_ > 0;
    }

private:
    int left_;
};
}  // namespace

int main() {
    vemo::Root root;
    root.set_config_options("Fps", "60");
    Counter counter(10);
    root.add_frame_listener(&counter);
    root.start_rendering();
    std::printf("ran at %d fps\n", root.fps());
    return 0;
}
