// vemo-atlas's work: a folder of PNG pictures packed onto one power-of-two
// sheet, written as a PNG and an imageset, and optionally a figure whose
// animations are the numbered pictures (walk1.png, walk2.png ...).
#pragma once

#include <string>
#include <vector>

namespace assets {

struct Atlas_Options {
    std::string imageset;    // the imageset's name
    std::string file_stem;   // stem.png and stem.imageset
    int padding = 1;         // clear pixels around each picture
    int max_side = 4096;     // the largest sheet side
    std::string figure;      // also write figure.figure; empty: no figure
    float frames_per_second = 10.0f;
    int figure_width = 0;    // 0: the widest picture
    int figure_height = 0;   // 0: the tallest picture
};

struct Atlas_Result {
    int width = 0, height = 0;
    std::vector<std::string> images;      // names, in the order packed
    std::vector<std::string> animations;  // names, when a figure was written
    std::vector<std::string> written;     // the files written
};

// Reads every *.png of input (not its subdirectories) and writes into output.
// Throws std::runtime_error naming the file for anything it cannot read,
// fit or write.
Atlas_Result build_atlas(const std::string& input, const std::string& output, const Atlas_Options& options);

}  // namespace assets
