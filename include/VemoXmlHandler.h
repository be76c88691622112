#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"

namespace vemo {

// Receives a parsed document from the parser module: one call per element
// start, per run of character data and per element end, in document order.
// Every callback does nothing by default; a reader overrides what it needs.
class VEMO_API Xml_Handler {
public:
    Xml_Handler() = default;
    virtual ~Xml_Handler();

    // The block lives only for the call; copy it to keep the attributes.
    virtual void element_start(const std::string& element, const Xml_Attributes& attributes);
    virtual void element_end(const std::string& element);
    virtual void text(const std::string& text);
};

}  // namespace vemo
