// vemo-atlas: packs a folder of PNG pictures onto one power-of-two sheet for
// the vemo engine: NAME.png and NAME.imageset (one image per picture, named
// after its file), and with --figure a figure whose plates are the pictures
// and whose animations are the numbered ones (walk1.png, walk2.png ... make
// the animation "walk").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Atlas_Builder.h"

namespace {

// Reads the command line in one pass into an Atlas_Options, an input folder and an output folder,
// then hands them to assets::build_atlas and prints what its result reports. Names left out are
// filled in after the pass, because they derive from the input folder, which may come after the
// options. The exit status is 0 for success or help, 2 for a bad command line and 1 when the build
// throws.
const char* const usage =
    "usage: vemo-atlas [options] <folder of PNG pictures> <output folder>\n"
    "  --name NAME        the imageset's name (default: the input folder's name)\n"
    "  --file STEM        write STEM.png and STEM.imageset (default: NAME)\n"
    "  --padding N        clear pixels around each picture (default 1)\n"
    "  --max-size N       the largest sheet side in pixels (default 4096)\n"
    "  --figure NAME      also write NAME.figure: a plate per picture, an animation\n"
    "                     per run of numbered pictures (walk1.png, walk2.png ...)\n"
    "  --fps N            frames per second of those animations (default 10)\n"
    "  --figure-size WxH  the figure's size (default: the largest picture's)\n";

// Hands status back so that main can report and leave in one return statement. Only status 2 adds
// the usage text; a failed build prints its message alone.
int fail(const std::string& message, int status) {
    std::fprintf(stderr, "vemo-atlas: %s\n", message.c_str());
    if (status == 2) std::fputs(usage, stderr);
    return status;
}

// Accepts a whole decimal number from 0 to 1048576 and leaves out untouched otherwise. No digits
// leaves end at text, and trailing characters, as in "12px", leave it short of the terminator. A
// number too large for long comes back clamped to its limits, so the range test refuses it too.
bool to_int(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 1 << 20) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    assets::Atlas_Options options;
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last fails its own branch and drops to the
        // leading dash test, which reports it as unknown.
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--name" && has_value) {
            options.imageset = argv[++i];
        } else if (arg == "--file" && has_value) {
            options.file_stem = argv[++i];
        } else if (arg == "--padding" && has_value) {
            if (!to_int(argv[++i], options.padding)) return fail("--padding needs a whole number", 2);
        } else if (arg == "--max-size" && has_value) {
            // to_int lets 0 through, which suits padding but not a sheet side, hence the extra
            // test.
            if (!to_int(argv[++i], options.max_side) || options.max_side < 1) return fail("--max-size needs a whole number", 2);
        } else if (arg == "--figure" && has_value) {
            options.figure = argv[++i];
        } else if (arg == "--fps" && has_value) {
            options.frames_per_second = std::strtof(argv[++i], nullptr);
            // Text that is no number reads as 0 and is refused; the negated comparison also
            // catches NaN.
            if (!(options.frames_per_second > 0.0f)) return fail("--fps needs a number above 0", 2);
        } else if (arg == "--figure-size" && has_value) {
            if (std::sscanf(argv[++i], "%dx%d", &options.figure_width, &options.figure_height) != 2 ||
                options.figure_width <= 0 || options.figure_height <= 0)
                return fail("--figure-size needs WIDTHxHEIGHT, such as 64x48", 2);
        } else if (!arg.empty() && arg[0] == '-') {
            return fail("unknown option " + arg, 2);
        } else if (input.empty()) {
            input = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            return fail("one input folder and one output folder, please", 2);
        }
    }
    if (input.empty() || output.empty()) return fail("an input folder and an output folder are needed", 2);
    if (options.imageset.empty()) {
        std::filesystem::path p(input);
        // A trailing slash leaves the path without a filename, so the parent is used: "art/icons/"
        // and "art/icons" both give "icons".
        options.imageset = (p.has_filename() ? p : p.parent_path()).filename().string();
    }
    // Has to follow the imageset default, so that a run without --name and --file uses the
    // folder's name for both.
    if (options.file_stem.empty()) options.file_stem = options.imageset;
    try {
        const assets::Atlas_Result r = assets::build_atlas(input, output, options);
        std::printf("vemo-atlas: %zu pictures on a %d x %d sheet\n", r.images.size(), r.width, r.height);
        for (const std::string& f : r.written) std::printf("  wrote %s\n", f.c_str());
        if (!options.figure.empty()) {
            std::printf("  figure \"%s\": %zu animations", options.figure.c_str(), r.animations.size());
            for (const std::string& a : r.animations) std::printf(" %s", a.c_str());
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
    return 0;
}
