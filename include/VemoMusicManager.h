#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoResourceManager.h"

namespace vemo {

// The manager of music pieces, with a master volume over all of them.
class VEMO_API Music_Manager : public Resource_Manager {
public:
    Music_Manager();
    virtual ~Music_Manager();

    // Throws the resource manager's error for an unknown name.
    virtual Music* get_music(const std::string& name) = 0;
    virtual void stop_all_music() = 0;
    virtual double get_master_volume() const = 0;
    virtual void set_master_volume(double volume) = 0;
    virtual int get_max_volume() const = 0;
    virtual void set_max_volume(int volume) = 0;
};

}  // namespace vemo
