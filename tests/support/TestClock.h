// A clock tests drive by hand: time moves only when a test (or a sleep) moves it.
#pragma once

#include <vector>

#include "VemoClock.h"

namespace vemo_test {

class Test_Clock : public vemo::Clock {
public:
    Test_Clock() { vemo::Clock::set_current(this); }
    ~Test_Clock() override { vemo::Clock::set_current(nullptr); }

    // Each reading advances the clock by this much afterwards (0: frozen),
    // so code that spins on the clock still makes progress.
    unsigned long step_per_read = 0;
    unsigned long time = 0;
    std::vector<unsigned long> sleeps;

    unsigned long milliseconds() override {
        const unsigned long now = time;
        time += step_per_read;
        return now;
    }
    void sleep(unsigned long ms) override {
        sleeps.push_back(ms);
        time += ms;
    }
};

}  // namespace vemo_test
