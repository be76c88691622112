#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoException.h"

namespace vemo {

// What the input manager throws for a key code, mouse button, pad or axis out
// of range, or a mappings file it cannot read.
class VEMO_API input_error : public base_error {
public:
    input_error(const std::string& message, int line, const char* file) : base_error(message, line, file) {}
};

}  // namespace vemo
