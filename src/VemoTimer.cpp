#include "VemoTimer.h"

#include <cstdint>

#include "VemoClock.h"

namespace vemo {

Timer::Timer() : start_(Clock::current()->milliseconds()) {}

void Timer::reset() { start_ = Clock::current()->milliseconds(); }

unsigned long Timer::get_milli_seconds() {
    // Elapsed as an unsigned 32-bit difference, so a wrapped clock still measures.
    return static_cast<std::uint32_t>(Clock::current()->milliseconds() - start_);
}

unsigned long Timer::get_micro_seconds() {
    return static_cast<unsigned long>(get_milli_seconds() * 1000.0);
}

}  // namespace vemo
