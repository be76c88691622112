// Numbered frames of an animation in picture names: walk1, walk_2, walk-03.
#pragma once

#include <string>

namespace assets {

struct Frame_Name {
    std::string animation;  // the name without its number and separator ("walk")
    int number = -1;        // -1: the name ends in no number
};

Frame_Name split_frame_name(const std::string& name);

}  // namespace assets
