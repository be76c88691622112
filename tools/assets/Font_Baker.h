// Renders the printable ASCII letters of a TrueType font into an atlas of
// letter images, each as wide as the letter's advance, with an outline.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Definitions.h"

namespace assets {

struct Baked_Font {
    std::unique_ptr<Canvas> atlas;
    std::vector<Image_Def> images;   // one per letter, named "L<code>"
    std::vector<int> codepoints;     // in the order of images
    int line_height = 0;
    int em_width = 0;
};

// Throws std::runtime_error when the font file cannot be read.
Baked_Font bake_font(const std::string& ttf_path, float pixel_height, int atlas_width, bool outline);

}  // namespace assets
