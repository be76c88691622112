/*
 * Finds the smallest power-of-two sheet for a set of rectangles by trying candidates in order of
 * area. pack_rectangles sorts indices, not the rectangles, so the places stay in input order, and
 * hands each candidate sheet to shelf_pack until one succeeds. A failed attempt may leave some
 * places filled in; the successful one overwrites them all.
 */
#include "Atlas_Packer.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace assets {

// A power of two is returned unchanged: 64 gives 64, 65 gives 128. Anything up to 1 gives 1.
int next_power_of_two(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

namespace {

// Shelves, tallest rectangles first; false when the sheet is too small.
bool shelf_pack(const std::vector<Image_Def>& sizes, const std::vector<size_t>& order, int padding, int width,
                int height, std::vector<Image_Def>& places) {
    int x = padding, y = padding, shelf = 0;
    for (size_t i : order) {
        const Image_Def& r = sizes[i];
        // Starts a new shelf below the tallest rectangle of the current one. With padding 1 and
        // width 32, a 16 x 16 rectangle at 1, 1 moves x to 18; a second would need 18 + 16 + 1 =
        // 35, so it goes to 1, 18.
        if (x + r.width + padding > width) {
            x = padding;
            y += shelf + padding;
            shelf = 0;
        }
        if (x + r.width + padding > width || y + r.height + padding > height) return false;
        places[i] = Image_Def{r.name, x, y, r.width, r.height};
        x += r.width + padding;
        shelf = std::max(shelf, r.height);
    }
    return true;
}

}  // namespace

Packed_Sheet pack_rectangles(const std::vector<Image_Def>& sizes, int padding, int max_side) {
    if (padding < 0) throw std::runtime_error("the padding cannot be negative");
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first puts similar heights on the same shelf, which wastes less room. The stable
    // sort keeps equal sizes in input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return sizes[a].height != sizes[b].height ? sizes[a].height > sizes[b].height : sizes[a].width > sizes[b].width;
    });
    // Starting at 1 gives an empty input a 1 x 1 sheet.
    int widest = 1, tallest = 1;
    for (const Image_Def& r : sizes) {
        if (r.width < 0 || r.height < 0) throw std::runtime_error("a rectangle of negative size: " + r.name);
        widest = std::max(widest, r.width + 2 * padding);
        tallest = std::max(tallest, r.height + 2 * padding);
    }
    // Every power-of-two sheet large enough for the biggest rectangle, smallest first.
    std::vector<std::pair<int, int>> sheets;
    // When max_side is not a power of two, the largest one below it is the limit: 3000 allows
    // sides up to 2048. A rectangle too big for that leaves the list empty and ends in the throw
    // below.
    for (int w = next_power_of_two(widest); w <= max_side; w <<= 1)
        for (int h = next_power_of_two(tallest); h <= max_side; h <<= 1) sheets.emplace_back(w, h);
    std::sort(sheets.begin(), sheets.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        const long area_a = static_cast<long>(a.first) * a.second, area_b = static_cast<long>(b.first) * b.second;
        if (area_a != area_b) return area_a < area_b;
        // Among equal areas the squarer sheet is tried first: 64 x 64, then 128 x 32, then 32 x
        // 128.
        const int skew_a = std::abs(a.first - a.second), skew_b = std::abs(b.first - b.second);
        if (skew_a != skew_b) return skew_a < skew_b;
        return a.first > b.first;  // wide before tall: shelves fill rows
    });
    Packed_Sheet sheet;
    sheet.places.resize(sizes.size());
    for (const auto& s : sheets) {
        if (shelf_pack(sizes, order, padding, s.first, s.second, sheet.places)) {
            sheet.width = s.first;
            sheet.height = s.second;
            return sheet;
        }
    }
    throw std::runtime_error("the pictures do not fit on a sheet of " + std::to_string(max_side) + " x " +
                             std::to_string(max_side) + " pixels");
}

}  // namespace assets
