/*
 * Supplies time and sleep through a replaceable clock, with the system's as the default.
 */
#include "VemoClock.h"

#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {

class System_Clock : public Clock {
public:
    unsigned long milliseconds() override { return timeGetTime(); }
    void sleep(unsigned long ms) override { Sleep(static_cast<DWORD>(ms)); }
};

System_Clock system_clock;
Clock* current_clock = &system_clock;

}  // namespace

Clock* Clock::current() { return current_clock; }

// Null brings back the system clock. The caller keeps ownership of its own clock.
void Clock::set_current(Clock* clock) { current_clock = clock ? clock : &system_clock; }

}  // namespace vemo
