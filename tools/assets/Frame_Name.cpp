#include "Frame_Name.h"

#include <cctype>
#include <cstdlib>

namespace assets {

Frame_Name split_frame_name(const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    Frame_Name out;
    // A name of digits alone, or without digits, is no frame of an animation.
    if (digits == name.size() || digits == 0 || name.size() - digits > 9) {
        out.animation = name;
        return out;
    }
    out.number = std::atoi(name.c_str() + digits);
    size_t end = digits;
    if (end > 1 && (name[end - 1] == '_' || name[end - 1] == '-' || name[end - 1] == ' ')) --end;
    out.animation = name.substr(0, end);
    return out;
}

}  // namespace assets
