/*
 * Holds the key frames of an animation in a map ordered by time, so that a player can search them
 * by time or walk them by index. Times are float keys and match only when exactly equal.
 */
#include "VemoAnimation.h"

#include <iterator>

#include "VemoException.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoAnimation";
}

Animation::Animation(const std::string& name, float duration, int /*count*/)
    : name_(name), duration_(duration) {}

Animation::~Animation() {}

void Animation::define_frame(float time, const std::string& value) {
    // A second frame at the same time is refused; undefine the old one first to replace it.
    if (frames_.count(time))
        throw scene_error(name_ + " define_frame is defined ", __LINE__, source_file);
    frames_.emplace(time, Animation_Key_Frame(this, value, time));
}

void Animation::undefine_frame(float time) { frames_.erase(time); }

void Animation::undefine_all_frame() { frames_.clear(); }

bool Animation::is_frame_defined(float time) const { return frames_.count(time) != 0; }

const Animation_Key_Frame& Animation::get_frame(float time) const {
    auto it = frames_.find(time);
    if (it == frames_.end())
        throw scene_error(name_ + " key frame not exisit", __LINE__, source_file);
    return it->second;
}

// The argument's type picks the overload: 1 is an index, 1.0f a time.
const Animation_Key_Frame& Animation::get_frame(int index) const {
    // The cast turns a negative index into a huge one, so one comparison covers both ends.
    if (static_cast<unsigned int>(index) >= frames_.size())
        throw scene_error(name_ + "out of bounds!", __LINE__, source_file);
    return std::next(frames_.begin(), index)->second;
}

}  // namespace vemo
