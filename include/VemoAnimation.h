#pragma once

#include "VemoExport.h"

#include <map>
#include <string>

#include "VemoAnimationKeyFrame.h"
#include "VemoPrerequisites.h"

namespace vemo {

// A named, timed list of key frames, each naming the plate of its figure that
// is shown from the frame's time on.
class VEMO_API Animation {
public:
    typedef std::map<float, Animation_Key_Frame> Frame_Map;

    // count is accepted for the file format's sake and not kept.
    Animation(const std::string& name, float duration, int count);
    Animation(const Animation&) = default;
    Animation& operator=(const Animation&) = default;
    virtual ~Animation();

    const std::string& get_name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    float get_duration() const { return duration_; }
    void set_duration(float duration) { duration_ = duration; }
    int get_frame_count() const { return static_cast<int>(frames_.size()); }

    // A frame already at exactly that time throws scene_error.
    void define_frame(float time, const std::string& value);
    void undefine_frame(float time);
    void undefine_all_frame();
    bool is_frame_defined(float time) const;
    const Animation_Key_Frame& get_frame(float time) const;
    // In ascending time, from 0.
    const Animation_Key_Frame& get_frame(int index) const;

    // The frames in ascending time, for players.
    const Frame_Map& frames() const { return frames_; }

private:
    Frame_Map frames_;
    std::string name_;
    float duration_;
};

}  // namespace vemo
