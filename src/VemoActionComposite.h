#pragma once

#include <cstdarg>

#include "VemoActionInterval.h"

namespace vemo {

// Builds the inner action of a sequence or spawn from a null-ended list:
// the first action alone, or pairs nested on the left.
template <class Pair>
Action_Interval* build_pairs(Action* first, va_list list) {
    Action_Interval* inner = static_cast<Action_Interval*>(first);
    for (Action* next = va_arg(list, Action*); next != nullptr; next = va_arg(list, Action*)) {
        inner = new Pair(inner, static_cast<Action_Interval*>(next));
    }
    return inner;
}

}  // namespace vemo
