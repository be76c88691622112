#include "VemoClock.h"

#include "win32/WinTime.h"

namespace vemo {

namespace {

class System_Clock : public Clock {
public:
    unsigned long milliseconds() override { return vemo_platform::timeGetTime(); }
    void sleep(unsigned long ms) override { vemo_platform::Sleep(static_cast<vemo_platform::DWORD>(ms)); }
};

System_Clock system_clock;
Clock* current_clock = &system_clock;

}  // namespace

Clock* Clock::current() { return current_clock; }

void Clock::set_current(Clock* clock) { current_clock = clock ? clock : &system_clock; }

}  // namespace vemo
