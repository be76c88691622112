/*
 * Turns a folder of PNG files into one sheet image, an imageset file and, when a figure name is
 * given, a figure file. Pictures are decoded to RGBA in sorted path order, their sizes go through
 * pack_rectangles, and their pixels are copied to the places it returns. The picture list, the
 * size list and the returned places share one index, so none of them may be reordered or filtered
 * on its own. Problems are reported by throwing std::runtime_error.
 */
#include "Atlas_Builder.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>

#include <stb_image.h>
#include <stb_image_write.h>

#include "Atlas_Packer.h"
#include "Definitions.h"
#include "Frame_Name.h"

namespace assets {

namespace fs = std::filesystem;

namespace {

struct Picture {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Lowercases the extension so that .PNG counts too. The cast to unsigned char matters because
// std::tolower is undefined for negative char values.
bool is_png(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

Picture load(const fs::path& path) {
    Picture p;
    p.name = path.stem().string();
    int channels = 0;
    // Asking for 4 channels makes stb_image deliver RGBA whatever the file holds, which the 4
    // bytes per pixel below and in the row copies depend on. channels only receives the file's own
    // count.
    unsigned char* data = stbi_load(path.string().c_str(), &p.width, &p.height, &channels, 4);
    if (data == nullptr) throw std::runtime_error("cannot read the picture " + path.string() + ": " + stbi_failure_reason());
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

// Pictures named like walk1, walk2 ... become the animation "walk".
std::map<std::string, std::map<int, std::string>> animations_of(const std::vector<Picture>& pictures) {
    std::map<std::string, std::map<int, std::string>> out;
    for (const Picture& p : pictures) {
        const Frame_Name f = split_frame_name(p.name);
        // A negative number marks a picture that belongs to no animation.
        if (f.number < 0) continue;
        // emplace refuses a key that is already there, so a repeated frame number stops the build
        // instead of dropping a picture. The int key sorts by value, putting frame 10 after frame
        // 2.
        if (!out[f.animation].emplace(f.number, p.name).second)
            throw std::runtime_error("two pictures are frame " + std::to_string(f.number) + " of \"" + f.animation + "\"");
    }
    return out;
}

}  // namespace

Atlas_Result build_atlas(const std::string& input, const std::string& output, const Atlas_Options& options) {
    if (options.imageset.empty() || options.file_stem.empty()) throw std::runtime_error("the imageset needs a name");
    // The negated comparison refuses NaN as well as zero and negative rates.
    if (!(options.frames_per_second > 0.0f)) throw std::runtime_error("the frame rate must be above 0");
    std::error_code ec;
    if (!fs::is_directory(input, ec)) throw std::runtime_error("no such folder: " + input);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(input, ec))
        if (entry.is_regular_file() && is_png(entry.path())) files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the same folder give the same sheet, since the
    // packer keeps this order for pictures of equal size.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no PNG pictures in " + input);

    std::vector<Picture> pictures;
    std::vector<Image_Def> sizes;
    for (const fs::path& f : files) {
        pictures.push_back(load(f));
        const Picture& p = pictures.back();
        // Different paths can share a stem, such as a.png and a.PNG where the file system tells
        // case apart.
        for (const Image_Def& other : sizes)
            if (other.name == p.name) throw std::runtime_error("two pictures are named " + p.name);
        if (p.name.find_first_of(" \t\r\n") != std::string::npos)
            throw std::runtime_error("a picture's name cannot hold blanks (image references are words): " + f.string());
        sizes.push_back(Image_Def{p.name, 0, 0, p.width, p.height});
    }
    const Packed_Sheet sheet = pack_rectangles(sizes, options.padding, options.max_side);

    // Zero bytes are transparent black, so padding and unused areas stay clear.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        const Image_Def& at = sheet.places[i];
        // Copied row by row because sheet and picture can differ in row length. On a sheet 64
        // wide, a picture at x 3, y 2 starts at pixel 2 * 64 + 3 = 131, which is byte 524.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&rgba[(static_cast<size_t>(at.y + y) * sheet.width + at.x) * 4],
                        &p.rgba[static_cast<size_t>(y) * p.width * 4], static_cast<size_t>(p.width) * 4);
    }

    fs::create_directories(output, ec);
    const fs::path png = fs::path(output) / (options.file_stem + ".png");
    const fs::path imageset = fs::path(output) / (options.file_stem + ".imageset");
    if (!stbi_write_png(png.string().c_str(), sheet.width, sheet.height, 4, rgba.data(), sheet.width * 4))
        throw std::runtime_error("cannot write " + png.string());
    if (!write_imageset(imageset.string(), options.imageset, png.filename().string(), sheet.width, sheet.height,
                        sheet.places))
        throw std::runtime_error("cannot write " + imageset.string());

    Atlas_Result result;
    result.width = sheet.width;
    result.height = sheet.height;
    for (const Image_Def& d : sheet.places) result.images.push_back(d.name);
    result.written = {png.string(), imageset.string()};
    if (options.figure.empty()) return result;

    Figure_Def figure{options.figure, options.figure_width, options.figure_height, {}, {}};
    for (const Picture& p : pictures) {
        // Width and height are decided separately, so one can be fixed while the other follows the
        // pictures.
        if (options.figure_width == 0) figure.width = std::max(figure.width, p.width);
        if (options.figure_height == 0) figure.height = std::max(figure.height, p.height);
        figure.plates.emplace_back(p.name, image_reference(options.imageset, p.name));
    }
    for (const auto& animation : animations_of(pictures)) {
        // Start times follow a frame's position, not its number, so gaps in the numbering add no
        // pause. At 10 frames per second, frames 1, 2 and 5 start at 0, 0.1 and 0.2, and the
        // length is 0.3.
        const float step = 1.0f / options.frames_per_second;
        Animation_Def a{animation.first, step * animation.second.size(), {}};
        int i = 0;
        for (const auto& frame : animation.second) a.frames.push_back({frame.second, step * i++});
        figure.animations.push_back(a);
        result.animations.push_back(animation.first);
    }
    const fs::path figure_file = fs::path(output) / (options.figure + ".figure");
    if (!write_figure(figure_file.string(), figure)) throw std::runtime_error("cannot write " + figure_file.string());
    result.written.push_back(figure_file.string());
    return result;
}

}  // namespace assets
