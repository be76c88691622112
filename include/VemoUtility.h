#pragma once

#include "VemoExport.h"

#include <string>

namespace vemo_utility {

// String order of the engine's name tables: shorter first, then bytewise unsigned.
struct VEMO_API fast_less_compare {
    bool operator()(const std::string& a, const std::string& b) const {
        if (a.size() != b.size()) return a.size() < b.size();
        return a.compare(b) < 0;  // char_traits<char>::compare is unsigned
    }
};

}  // namespace vemo_utility
