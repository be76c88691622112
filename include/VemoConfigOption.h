#pragma once

#include "VemoExport.h"

#include <map>
#include <string>

namespace vemo {

// One named setting; the value is always text.
struct VEMO_API Config_Option {
    std::string name;
    std::string value;

    Config_Option() = default;
    Config_Option(const std::string& n, const std::string& v) : name(n), value(v) {}
};

using Config_Option_Map = std::map<std::string, Config_Option>;

}  // namespace vemo
