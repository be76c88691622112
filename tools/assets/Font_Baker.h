// Renders letters of a TrueType or OpenType font into an atlas of letter
// images, each as wide as the letter's advance, optionally with an outline.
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
    std::vector<int> missing;        // asked for, but the font has no such letter
};

// The printable ASCII letters. Throws std::runtime_error when the font file
// cannot be read.
Baked_Font bake_font(const std::string& ttf_path, float pixel_height, int atlas_width, bool outline);
// The given code points (0..255), in their order; an atlas_width of 0 picks
// a power of two that makes the atlas about square.
Baked_Font bake_font(const std::string& ttf_path, float pixel_height, const std::vector<int>& codepoints,
                     int atlas_width, bool outline);

// Writes stem.png, stem.imageset (the imageset named imageset) and
// font_name.font into dir; throws std::runtime_error when a file cannot be written.
void save_baked_font(const std::string& dir, const std::string& font_name, const std::string& imageset,
                     const std::string& stem, const Baked_Font& font);

}  // namespace assets
