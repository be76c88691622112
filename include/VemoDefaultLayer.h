#pragma once

#include "VemoExport.h"

#include "VemoLayer.h"

namespace vemo {

// The plain layer a scene makes for "Default_Layer" and "Root_Layer".
class VEMO_API Default_Layer : public Layer {
public:
    Default_Layer(const std::string& name, Scene* creator);
    virtual ~Default_Layer();
};

}  // namespace vemo
