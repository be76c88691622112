#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoResourceManager.h"

namespace vemo {

// The manager of sound effects: plays them on channel instances it owns, with
// its own volume and pan, and reaches the system's master volume.
class VEMO_API Sound_Manager : public Resource_Manager {
public:
    Sound_Manager();
    virtual ~Sound_Manager();

    // A new instance of the named sound in a free channel, not yet playing.
    virtual Sound_Instance* sound_instance(const std::string& name) = 0;
    // Deletes every channel's instance, whatever its state.
    virtual void release_channels() = 0;
    virtual double get_volume() const = 0;
    virtual void set_volume(double volume) = 0;
    virtual double get_pan() const = 0;
    virtual void set_pan(int pan) = 0;
    virtual double get_master_volume() = 0;
    virtual void set_master_volume(double volume) = 0;
};

}  // namespace vemo
