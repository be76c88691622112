#pragma once

#include "VemoExport.h"

namespace vemo {

// Elapsed time since construction or the last reset, in whole milliseconds.
class VEMO_API Timer {
public:
    Timer();
    void reset();
    unsigned long get_milli_seconds();
    // The elapsed milliseconds times 1000: millisecond granularity.
    unsigned long get_micro_seconds();

private:
    unsigned long start_;
};

}  // namespace vemo
