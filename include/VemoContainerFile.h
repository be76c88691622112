#pragma once

#include "VemoExport.h"

namespace vemo {

class Raw_Data_Container;

// A read cursor over a container (not owned).
class VEMO_API Container_File {
public:
    explicit Container_File(Raw_Data_Container* container) : position(0), container(container) {}

    int position;
    Raw_Data_Container* container;
};

}  // namespace vemo
