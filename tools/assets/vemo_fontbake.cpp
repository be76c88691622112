// vemo-fontbake: bakes a TrueType or OpenType font into an image font for the
// vemo engine: STEM.png (the letters), STEM.imageset (one image per letter)
// and NAME.font (the letters' code points and images), ready for a resource
// group's directory. Text is drawn byte by byte: code points 0 to 255.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Charset.h"
#include "Font_Baker.h"

namespace {

// Collects the command line into local variables, fills in the names left out, bakes the chosen
// characters with assets::bake_font and writes the result with assets::save_baked_font. The checks
// on size and names wait until all arguments are read, since they also cover defaults. The exit
// status is 0 for success or help, 2 for a bad command line and 1 when baking or saving throws.
const char* const usage =
    "usage: vemo-fontbake [options] <font.ttf or font.otf> <output folder>\n"
    "  --name NAME        the font's name (default: the font file's name)\n"
    "  --size PIXELS      the letters' pixel height (default 24)\n"
    "  --chars SET        ascii (default), latin1, or code points such as 32-126,160-255\n"
    "  --text TEXT        only the characters of TEXT (UTF-8), and the blank\n"
    "  --outline          a dark rim and a drop shadow around each letter\n"
    "  --imageset NAME    the letters' imageset (default: NAME_letters)\n"
    "  --file STEM        write STEM.png and STEM.imageset (default: NAME); the font is NAME.font\n"
    "  --atlas-width N    the sheet's width, a power of two (default: about square)\n";

// The usage text goes only with status 2, where the command line itself is wrong; main returns the
// result directly as its exit status.
int fail(const std::string& message, int status) {
    std::fprintf(stderr, "vemo-fontbake: %s\n", message.c_str());
    if (status == 2) std::fputs(usage, stderr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font_file, output, name, imageset, stem, chars = "ascii", text;
    float size = 24.0f;
    // Stays 0 unless --atlas-width is given, and 0 is what bake_font receives when the width is
    // left to it.
    int atlas_width = 0;
    bool outline = false, have_text = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--name" && has_value) {
            name = argv[++i];
        } else if (arg == "--size" && has_value) {
            size = std::strtof(argv[++i], nullptr);
        } else if (arg == "--chars" && has_value) {
            chars = argv[++i];
        } else if (arg == "--text" && has_value) {
            text = argv[++i];
            // A separate flag, so that --text with an empty value still takes the place of
            // --chars.
            have_text = true;
        } else if (arg == "--outline") {
            outline = true;
        } else if (arg == "--imageset" && has_value) {
            imageset = argv[++i];
        } else if (arg == "--file" && has_value) {
            stem = argv[++i];
        } else if (arg == "--atlas-width" && has_value) {
            atlas_width = std::atoi(argv[++i]);
            // A power of two has a single bit set, so clearing its lowest set bit leaves nothing:
            // 256 & 255 is 0, while 300 & 299 is 296. The test for 0 or less comes first because 0
            // would pass the bit test, and atoi gives 0 for text that is no number.
            if (atlas_width <= 0 || (atlas_width & (atlas_width - 1)) != 0)
                return fail("--atlas-width needs a power of two", 2);
        } else if (!arg.empty() && arg[0] == '-') {
            return fail("unknown option " + arg, 2);
        } else if (font_file.empty()) {
            font_file = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            return fail("one font file and one output folder, please", 2);
        }
    }
    if (font_file.empty() || output.empty()) return fail("a font file and an output folder are needed", 2);
    // Written as a negated range so that NaN fails as well. Text without a number has become 0 by
    // now and is refused here.
    if (!(size >= 1.0f && size <= 512.0f)) return fail("--size needs a pixel height from 1 to 512", 2);
    // The order matters, as the next two defaults build on name: fonts/Sans.ttf gives the name
    // Sans, the imageset Sans_letters and the file stem Sans.
    if (name.empty()) name = std::filesystem::path(font_file).stem().string();
    if (imageset.empty()) imageset = name + "_letters";
    if (stem.empty()) stem = name;
    // Tested after the defaults because a blank can also come from the font file's own name, as
    // with "My Font.ttf"; --name then gets round it.
    if (name.find_first_of(" \t") != std::string::npos || imageset.find_first_of(" \t") != std::string::npos)
        return fail("names cannot hold blanks (image references are words)", 2);
    try {
        // The space put in front makes sure the blank is among the characters, even if TEXT has
        // none. With --text given, the --chars set is not parsed at all.
        std::vector<int> codepoints = have_text ? assets::charset_of_text(" " + text) : assets::parse_charset(chars);
        const assets::Baked_Font font = assets::bake_font(font_file, size, codepoints, atlas_width, outline);
        // Comes after baking, so a font that cannot be baked leaves no new folder behind. A folder
        // that already exists is no error.
        std::filesystem::create_directories(output);
        assets::save_baked_font(output, name, imageset, stem, font);
        std::printf("vemo-fontbake: %zu letters, %d pixels a line, on a %d x %d sheet\n", font.images.size(),
                    font.line_height, font.atlas->width(), font.atlas->height());
        // These paths are put together here, not returned by save_baked_font, so a change to its
        // file naming must be repeated in this line.
        std::printf("  wrote %s/%s.png, %s/%s.imageset (imageset \"%s\"), %s/%s.font (font \"%s\")\n", output.c_str(),
                    stem.c_str(), output.c_str(), stem.c_str(), imageset.c_str(), output.c_str(), name.c_str(),
                    name.c_str());
        // Characters the font lacks are listed as decimal code points, but the run still counts as
        // a success and returns 0.
        if (!font.missing.empty()) {
            std::printf("  the font has no letter for %zu of the characters asked for:", font.missing.size());
            for (int c : font.missing) std::printf(" %d", c);
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        return fail(e.what(), 1);
    }
    return 0;
}
