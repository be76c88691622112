#pragma once

#include "VemoExport.h"

#include "VemoResource.h"

namespace vemo {

// A sound effect: a resource with its own volume factor (0..1) and pan term.
class VEMO_API Sound : public Resource {
public:
    Sound();
    virtual ~Sound();

    virtual double get_volume() const = 0;
    virtual void set_volume(double volume) = 0;
    virtual int get_pan() const = 0;
    virtual void set_pan(int pan) = 0;
};

}  // namespace vemo
