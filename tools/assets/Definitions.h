// The definition files of the demo's resources: imagesets, figures, fonts,
// sounds, music and the configuration file, written as XML.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace assets {

// A rectangle in pixels of the picture the imageset names, with x and y at its top left corner.
struct Image_Def {
    std::string name;
    int x, y, width, height;
};

struct Key_Frame_Def {
    std::string plate;
    float time;
};

struct Animation_Def {
    std::string name;
    float duration;
    std::vector<Key_Frame_Def> frames;
};

struct Figure_Def {
    std::string name;
    int width, height;
    std::vector<std::pair<std::string, std::string>> plates;  // plate name, image reference
    std::vector<Animation_Def> animations;
};

struct Letter_Def {
    int codepoint;
    std::string image_reference;
};

// Callers fill this by position, as in {60, 640, 480, ...}, so swapping two of the integers still
// compiles but changes their meaning.
struct Config_Def {
    int fps;
    int width, height;
    std::string caption;  // "{left,top,right,bottom}"
    bool hide_mouse;
};

// "set:<imageset> image:<image>"
std::string image_reference(const std::string& imageset, const std::string& image);

// Like the writers below, replaces an existing file and returns false when it cannot be opened or
// written; a failed write may leave a partial file.
bool write_imageset(const std::string& path, const std::string& name, const std::string& image_file,
                    int native_width, int native_height, const std::vector<Image_Def>& images);
bool write_figure(const std::string& path, const Figure_Def& figure);
bool write_font(const std::string& path, const std::string& name, int width, int height,
                const std::vector<Letter_Def>& letters);
bool write_sound(const std::string& path, const std::string& name, const std::string& sound_file);
bool write_music(const std::string& path, const std::string& name, const std::string& music_file);
bool write_config(const std::string& path, const Config_Def& config);

}  // namespace assets
