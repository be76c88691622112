#pragma once

#include "VemoExport.h"

namespace vemo {

// One playing copy of a sound, kept in a channel slot of its manager, which owns it.
class VEMO_API Sound_Instance {
public:
    Sound_Instance();
    Sound_Instance(const Sound_Instance&) = delete;
    Sound_Instance& operator=(const Sound_Instance&) = delete;
    virtual ~Sound_Instance();

    // True once the instance is finished and its slot may be reused.
    virtual bool is_released() = 0;
    // Stops and rewinds; automatic release no longer applies.
    virtual void stop() = 0;
    virtual void release() = 0;
    virtual void play(bool loop, bool auto_release) = 0;
    virtual bool is_playing() = 0;
    virtual double get_volume() = 0;
    virtual void set_volume(double volume) = 0;
    virtual int get_pan() = 0;
    virtual void set_pan(int pan) = 0;
};

}  // namespace vemo
