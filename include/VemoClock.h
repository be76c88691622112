#pragma once

#include "VemoExport.h"

namespace vemo {

// The process clock and the short sleep the frame loop paces itself with.
// The system clock is monotonic; a test may install a clock of its own.
class VEMO_API Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the process started, as an unsigned 32-bit count.
    virtual unsigned long milliseconds() = 0;
    virtual void sleep(unsigned long milliseconds) = 0;

    // The clock in use; never null.
    static Clock* current();
    // Installs a clock (not owned); null restores the system clock.
    static void set_current(Clock* clock);
};

}  // namespace vemo
