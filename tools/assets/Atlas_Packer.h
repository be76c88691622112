// Places rectangles on one sheet whose sides are powers of two, the smallest
// one (by area, then the squarer) where a shelf packing fits them all.
#pragma once

#include <string>
#include <vector>

#include "Definitions.h"

namespace assets {

struct Packed_Sheet {
    int width = 0;
    int height = 0;
    std::vector<Image_Def> places;  // in the order of the input, named as given
};

// Each rectangle keeps `padding` clear pixels to every neighbour and to the
// sheet's edges (textures wrap round, so the edges need it too). Throws
// std::runtime_error when they do not fit on a sheet of max_side x max_side.
Packed_Sheet pack_rectangles(const std::vector<Image_Def>& sizes, int padding, int max_side);

int next_power_of_two(int v);

}  // namespace assets
