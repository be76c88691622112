#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"

namespace vemo {

// One key frame of an animation: the plate shown from `time` seconds on.
class VEMO_API Animation_Key_Frame {
public:
    Animation_Key_Frame();
    Animation_Key_Frame(Animation* animation, const std::string& value, float time);

    float get_time() const { return time_; }
    // Does not move the frame within its animation.
    void set_time(float time) { time_ = time; }
    std::string get_value() const { return value_; }
    void set_value(const std::string& value) { value_ = value; }
    const Animation* get_animation() const { return animation_; }

private:
    float time_;
    std::string value_;
    Animation* animation_;
};

}  // namespace vemo
