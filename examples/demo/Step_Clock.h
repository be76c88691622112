// A clock that moves only when told: headless runs step it by one frame
// interval per frame, so every run sees the same times and draws the same
// pictures, as fast as the machine allows.
#pragma once

#include <Vemo.h>

namespace demo {

class Step_Clock : public vemo::Clock {
public:
    unsigned long milliseconds() override {
        // A loop waiting for time to pass must not wait forever.
        if (++reads_since_advance_ > 50) advance(1);
        return now_;
    }
    void sleep(unsigned long ms) override { advance(ms); }
    void advance(unsigned long ms) {
        now_ += ms;
        reads_since_advance_ = 0;
    }

private:
    unsigned long now_ = 1000;
    unsigned long reads_since_advance_ = 0;
};

}  // namespace demo
