#pragma once

#include <string>

#include "VemoException.h"

namespace vemo_test {

// The message of the scene_error a call throws, or a marker when it throws none.
template <class F>
std::string scene_error_of(F f) {
    try {
        f();
    } catch (const vemo::scene_error& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace vemo_test
