// vemo-atlas: the packing, the frame names, and the tool end to end: what it
// writes loads in the engine without a warning and draws the source pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include <Vemo.h>

#include "Atlas_Packer.h"
#include "Frame_Name.h"
#include "ToolRun.h"
#include "d3d9/D3D9.h"

namespace fs = std::filesystem;
using namespace assets;

namespace {

// Everything under the named folder is deleted first. The tool reads a whole input folder and the
// engine loads a whole output folder, so leftovers of an earlier run would change the result.
fs::path fresh_dir(const std::string& name) {
    const fs::path dir = fs::path(ASSET_TEST_OUTPUT_DIR) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The colour is one word with red in its lowest byte: on a little-endian machine 0xFF0000FF lies
// in memory as FF 00 00 FF, opaque red. The assertion leaves only this helper; the calling test
// runs on with the failure recorded.
void write_png(const fs::path& path, int w, int h, std::uint32_t abgr) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h, abgr);  // bytes R, G, B, A in memory
    ASSERT_TRUE(stbi_write_png(path.string().c_str(), w, h, 4, pixels.data(), w * 4));
}

// True when the gap is smaller than the padding in both directions at once. With a at 0, width 16
// and padding 1, b at 16 is too close and b at 17 is not. With padding 0, pictures may touch.
bool overlaps_with_padding(const Image_Def& a, const Image_Def& b, int padding) {
    return a.x < b.x + b.width + padding && b.x < a.x + a.width + padding && a.y < b.y + b.height + padding &&
           b.y < a.y + a.height + padding;
}

}  // namespace

TEST(AtlasPacker, SheetsArePowersOfTwoAndKeepPaddingEverywhere) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> sizes;
        int padding;
        int width, height;  // the smallest sheet that fits
    };
    // Padding lies around the outside too: 64 + 2 x 1 is 66, so 128 is needed. Four squares of 16
    // need 2 x 16 + 3 = 35 each way, so 64 x 64, which has the same area as a strip of 128 x 32.
    // Four unpadded frames of 64 x 48 would fill 256 x 64, again the area of the 128 x 128
    // expected.
    const Case cases[] = {
        {"one picture, no padding", {{64, 64}}, 0, 64, 64},
        {"padding pushes a full-size picture to the next power", {{64, 64}}, 1, 128, 128},
        {"an odd picture is rounded up", {{100, 60}}, 1, 128, 64},
        {"four squares: the squarer sheet of equal area", {{16, 16}, {16, 16}, {16, 16}, {16, 16}}, 1, 64, 64},
        {"a strip of frames: 4 x 65 + 1 pixels are more than 256", {{64, 48}, {64, 48}, {64, 48}, {64, 48}}, 1, 256, 128},
        {"the same without padding: two rows of two, the squarer sheet", {{64, 48}, {64, 48}, {64, 48}, {64, 48}}, 0, 128, 128},
        {"mixed sizes", {{200, 10}, {30, 120}, {30, 30}, {5, 5}, {90, 90}}, 2, 256, 256},
    };
    for (const Case& c : cases) {
        std::vector<Image_Def> input;
        // The numbered names tie each place to its input. The positions passed in are zero; the
        // packer has to find them.
        for (size_t i = 0; i < c.sizes.size(); ++i)
            input.push_back(Image_Def{"p" + std::to_string(i), 0, 0, c.sizes[i].first, c.sizes[i].second});
        const Packed_Sheet sheet = pack_rectangles(input, c.padding, 4096);
        EXPECT_EQ(sheet.width, c.width) << c.what;
        EXPECT_EQ(sheet.height, c.height) << c.what;
        // Fatal, since the loop below indexes places by the input's index.
        ASSERT_EQ(sheet.places.size(), input.size());
        for (size_t i = 0; i < input.size(); ++i) {
            // Places come back in the order of the input, whatever order they were packed in, and
            // with names and sizes unchanged.
            const Image_Def& p = sheet.places[i];
            EXPECT_EQ(p.name, input[i].name);
            EXPECT_EQ(p.width, input[i].width);
            EXPECT_EQ(p.height, input[i].height);
            // The border of the sheet needs the same padding as the gaps between pictures.
            EXPECT_GE(p.x, c.padding) << c.what;
            EXPECT_GE(p.y, c.padding) << c.what;
            EXPECT_LE(p.x + p.width + c.padding, sheet.width) << c.what;
            EXPECT_LE(p.y + p.height + c.padding, sheet.height) << c.what;
            // Comparing only with earlier places tests each pair once and never a picture with
            // itself.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(overlaps_with_padding(p, sheet.places[j], c.padding)) << c.what << ": " << i << ", " << j;
        }
    }
    // A picture wider than the limit of 4096 and a negative size both have to throw instead of
    // giving an unusable sheet.
    EXPECT_THROW(pack_rectangles({Image_Def{"big", 0, 0, 5000, 10}}, 1, 4096), std::runtime_error);
    EXPECT_THROW(pack_rectangles({Image_Def{"odd", 0, 0, -1, 10}}, 1, 4096), std::runtime_error);
}

TEST(AtlasFrameNames, TrailingNumbersMakeFramesOfAnAnimation) {
    struct Case {
        const char* name;
        const char* animation;
        int number;
    };
    // One separator before the number is dropped, and so are leading zeros: walk_02 is frame 2 of
    // walk. Other separators stay, as in ship_a. A number of -1 means no frame: the name has no
    // trailing digits, is nothing but digits and would leave no animation name, or ends in too
    // many digits, as the ten here.
    const Case cases[] = {{"walk1", "walk", 1},      {"walk_02", "walk", 2}, {"run-10", "run", 10},
                          {"stand", "stand", -1},    {"2024", "2024", -1},   {"ship_a3", "ship_a", 3},
                          {"x1234567890", "x1234567890", -1}};
    for (const Case& c : cases) {
        const Frame_Name f = split_frame_name(c.name);
        EXPECT_EQ(f.animation, c.animation) << c.name;
        EXPECT_EQ(f.number, c.number) << c.name;
    }
}

TEST(AtlasTool, WhatItWritesLoadsWithoutWarningsAndDrawsTheSourcePixels) {
    const fs::path in = fresh_dir("atlas_in"), out = fresh_dir("atlas_out");
    // Frames in the order of their numbers, not of their names: walk10 comes last.
    write_png(in / "walk1.png", 20, 30, 0xFF0000FFu);   // red
    write_png(in / "walk2.png", 20, 30, 0xFF00FF00u);   // green
    write_png(in / "walk10.png", 20, 30, 0xFFFF0000u);  // blue
    // Four pixels wider than the walk frames, so the size of the figure shows whether the largest
    // picture sets it.
    write_png(in / "stand.png", 24, 30, 0xFFFFFFFFu);
    // Must be passed over: the tool has to report 4 pictures, not 5 or an error. The temporary
    // stream closes at the end of the statement, so the file is complete before the tool starts.
    std::ofstream(in / "notes.txt") << "not a picture";
    const assets_test::Tool_Run run =
        assets_test::run_tool(VEMO_ATLAS_TOOL, "--name Hero --figure hero --fps 5 " +
                                                   assets_test::quoted(in.string()) + " " + assets_test::quoted(out.string()));
    // Fatal, because loading the output makes no sense after a failed run.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("4 pictures"), std::string::npos) << run.output;

    std::vector<std::string> warnings;
    // Set before the engine starts so that warnings from startup count too. The sink holds a
    // reference to warnings and must be removed before that vector goes away.
    vemo::Log::set_sink([&](vemo::Log::Level l, const std::string& m) {
        if (l == vemo::Log::level_warn) warnings.push_back(m);
    });
    {
        // The config file does not exist, and even that must not cause a warning. The inner block
        // destroys the root while the sink is still set, so warnings at shutdown are caught as
        // well.
        vemo::Root root("no-such.cfg");
        root.initialise("atlas");
        auto* groups = vemo::Resource_Group_Manager::singleton();
        // The group is declared, initialised and loaded in this order before anything is looked up
        // in it.
        groups->declare_resource_group("G", out.string());
        groups->initialise_resource_group("G");
        groups->load_resource_group("G");

        vemo::Figure* hero = vemo::Figure_Manager::singleton()->get_figure("hero");
        // The widest and the highest picture count: 24 from stand, 30 from all four.
        EXPECT_EQ(hero->get_figure_size().width, 24.0f);
        EXPECT_EQ(hero->get_figure_size().height, 30.0f);
        EXPECT_EQ(hero->get_plate_count(), 4);
        vemo::Animation* walk = hero->get_animation("walk");
        // Fatal, as the frames are fetched by index below.
        ASSERT_EQ(walk->get_frame_count(), 3);
        // Three frames at 5 a second last 3 / 5 = 0.6 s, and the third starts after 2 / 5 = 0.4 s.
        EXPECT_FLOAT_EQ(walk->get_duration(), 0.6f);
        EXPECT_EQ(walk->get_frame(0).get_value(), "walk1");
        EXPECT_EQ(walk->get_frame(1).get_value(), "walk2");
        EXPECT_EQ(walk->get_frame(2).get_value(), "walk10");
        EXPECT_FLOAT_EQ(walk->get_frame(2).get_time(), 0.4f);

        // Each plate draws its own picture's colour, from the middle to a pixel off its edges
        // (the edge pixels themselves lie on the quad's border).
        const std::pair<const char*, std::uint32_t> plates[] = {
            {"walk1", 0xFFFF0000u}, {"walk2", 0xFF00FF00u}, {"walk10", 0xFF0000FFu}, {"stand", 0xFFFFFFFFu}};
        // The colours here are 0xAARRGGBB as in the back buffer, while write_png took red in the
        // lowest byte. So walk1 was written as 0xFF0000FF and is expected as 0xFFFF0000.
        for (const auto& plate : plates) {
            vemo::Image* image = vemo::Imageset_Manager::singleton()->string_to_image(hero->get_plate(plate.first));
            ASSERT_TRUE(root.render_system()->begin_scene());
            // Clearing for each plate keeps the one before from passing the test in its place.
            root.render_system()->clear(0);
            image->draw(vemo::Point(100, 100));
            root.render_system()->end_scene();
            vemo_platform::D3D9Frame frame;
            ASSERT_TRUE(vemo_platform::D3D9_GetBackBuffer(root.render_system()->device(), &frame));
            // The pitch is used in pixels, not bytes. Alpha is forced to opaque so that only the
            // colour is compared.
            auto at = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y) * frame.pitch + x] | 0xFF000000u; };
            // The picture's corner is at (100, 100), so this is the middle of a walk frame of 20 x
            // 30.
            EXPECT_EQ(at(110, 115), plate.second) << plate.first;
            EXPECT_EQ(at(101, 101), plate.second) << plate.first;
            // For a width of 20 this is x 118, one short of the last column 119. The next check,
            // at 122, must still be black, so nothing is drawn to the right of the picture.
            EXPECT_EQ(at(100 + static_cast<int>(image->get_width()) - 2, 128), plate.second) << plate.first;
            EXPECT_EQ(at(100 + static_cast<int>(image->get_width()) + 2, 115), 0xFF000000u) << plate.first;
        }
    }
    // The sink refers to the local vector, so it has to go before the test returns.
    vemo::Log::set_sink(nullptr);
    // The message is built only on failure, so front() is never called on an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST(AtlasTool, BadInputGetsAClearMessage) {
    const fs::path empty = fresh_dir("atlas_empty"), broken = fresh_dir("atlas_broken"), out = fresh_dir("atlas_bad_out");
    // The extension makes it a picture for the tool, and only decoding shows that it is not one.
    // The message has to name the file.
    std::ofstream(broken / "bad.png") << "not a png";
    // Status 1 means that the input could not be used, 2 that the command line itself was wrong.
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {assets_test::quoted(empty.string()) + " " + assets_test::quoted(out.string()), 1, "no PNG pictures"},
        {assets_test::quoted(broken.string()) + " " + assets_test::quoted(out.string()), 1, "bad.png"},
        {"/no/such/folder " + assets_test::quoted(out.string()), 1, "no such folder"},
        {"--sparkle " + assets_test::quoted(empty.string()) + " x", 2, "unknown option --sparkle"},
        {assets_test::quoted(empty.string()), 2, "usage:"},
    };
    for (const Case& c : cases) {
        const assets_test::Tool_Run run = assets_test::run_tool(VEMO_ATLAS_TOOL, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        // Only part of the output has to match, so the wording around the message is free to
        // change.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }
}
