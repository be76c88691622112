#pragma once

#include "VemoExport.h"

#include "VemoResource.h"

namespace vemo {

// A piece of music: a resource that plays, pauses, stops and fades.
class VEMO_API Music : public Resource {
public:
    Music();
    virtual ~Music();

    // The integer arguments are not used by the engine's pieces.
    virtual void play_music(int unused, bool loop) = 0;
    virtual void stop_music() = 0;
    virtual void pause_music() = 0;
    virtual void resume_music() = 0;
    // A fade moves the volume by step at each update of the manager.
    virtual void fade_in(int unused, double step, bool loop) = 0;
    virtual void fade_out(bool stop, double step) = 0;
    virtual double get_volume() const = 0;
    virtual void set_volume(double volume) = 0;
    virtual bool is_playing() = 0;
};

}  // namespace vemo
