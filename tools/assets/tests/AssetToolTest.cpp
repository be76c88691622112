// Tests of the asset tool: the writers it saves pictures, sounds and
// definition files with, and the consistency of the folder it makes for
// the demo (every reference resolves, every file decodes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <stb_image.h>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include "Canvas.h"
#include "Definitions.h"
#include "Font_Baker.h"
#include "Sound.h"

namespace fs = std::filesystem;
using namespace assets;

namespace {

// Creates the shared output folder on demand and never empties it, so a file from an earlier run
// stays until a writer replaces it. Each caller therefore uses a file name of its own.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(ASSET_TEST_OUTPUT_DIR);
    fs::create_directories(dir);
    return dir / name;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they read fields by offset.
std::vector<unsigned char> read_file(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first: 44 44 53 20 becomes 0x20534444. The top byte is cast before its
// shift because a value such as 0xFF moved up by 24 bits does not fit a signed int. Nothing checks
// the range, so at + 3 must lie inside b.
std::uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Decodes a whole Ogg Vorbis file to mono floats; false when it is not one.
bool decode_ogg(const fs::path& path, std::vector<float>& out, int& rate, int& channels) {
    OggVorbis_File vf;
    // When opening fails there is nothing to clear, which is why this return skips ov_clear while
    // the later ones call it.
    if (ov_fopen(path.c_str(), &vf) != 0) return false;
    // The info belongs to vf, so rate and channels are copied out before ov_clear releases it.
    vorbis_info* info = ov_info(&vf, -1);
    rate = static_cast<int>(info->rate);
    channels = info->channels;
    for (;;) {
        float** pcm;
        int section;
        // 1024 is only an upper limit: a call may give fewer samples, so the loop goes on until it
        // gets 0. The buffers behind pcm belong to vf and hold good only until the next read,
        // hence the copy into out within the same round.
        const long n = ov_read_float(&vf, &pcm, 1024, &section);
        // A negative count is an error in the stream, such as a gap or damaged data. The whole
        // file then counts as undecodable, though out keeps the samples read so far.
        if (n < 0) {
            ov_clear(&vf);
            return false;
        }
        if (n == 0) break;
        // Takes the first channel only. That is the whole sound of a mono file; callers that care
        // compare channels with 1.
        for (long i = 0; i < n; ++i) out.push_back(pcm[0][i]);
    }
    ov_clear(&vf);
    return true;
}

// The element returned is owned by doc, so doc must outlive each use of it. Null means either that
// the file did not load or that it has no root element.
TiXmlElement* load_root(TiXmlDocument& doc, const fs::path& path) {
    if (!doc.LoadFile(path.c_str())) return nullptr;
    return doc.RootElement();
}

}  // namespace

TEST(AssetCanvas, DdsIsUncompressedA8R8G8B8WithTheSameTexelsAsThePng) {
    // Width and height differ so that swapping them shows, and the three texels set have different
    // pure colours so that swapped channels show too.
    Canvas c(4, 2);
    c.at(0, 0) = rgba(1, 0, 0, 1);
    c.at(1, 0) = rgba(0, 1, 0, 0.5f);
    c.at(3, 1) = rgba(0, 0, 1, 1);
    const fs::path dds = scratch("tiny.dds"), png = scratch("tiny.png");
    ASSERT_TRUE(c.save_dds(dds.string()));
    ASSERT_TRUE(c.save_png(png.string()));

    const std::vector<unsigned char> b = read_file(dds);
    // 4 bytes of magic and 124 of header make 128, then 4 x 2 texels of 4 bytes add 32, so 160 in
    // all. This must be fatal, because the reads below rely on the length.
    ASSERT_EQ(b.size(), 128u + 4 * 2 * 4);
    EXPECT_EQ(u32(b, 0), 0x20534444u);  // "DDS "
    EXPECT_EQ(u32(b, 4), 124u);
    EXPECT_EQ(u32(b, 12), 2u);   // height
    EXPECT_EQ(u32(b, 16), 4u);   // width
    // The pitch is the length of a row in bytes: 4 texels x 4 bytes.
    EXPECT_EQ(u32(b, 20), 16u);  // pitch
    EXPECT_EQ(u32(b, 76), 32u);  // pixel format size
    // The flag for RGB data, 0x40, together with the one that says the alpha bits are valid, 0x1.
    EXPECT_EQ(u32(b, 80), 0x41u);
    EXPECT_EQ(u32(b, 84), 0u);   // no FourCC: not compressed
    EXPECT_EQ(u32(b, 88), 32u);
    // Red in bits 16 to 23 and alpha in the top byte mean that a texel lies in the file as B, G,
    // R, A, while a PNG stores R, G, B, A.
    EXPECT_EQ(u32(b, 92), 0x00FF0000u);
    EXPECT_EQ(u32(b, 104), 0xFF000000u);

    int w, h, n;
    // The final 4 asks for RGBA whatever the file holds; n gets the file's own channel count and
    // is not used. The buffer has to go back through stbi_image_free.
    unsigned char* rgba_bytes = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(rgba_bytes, nullptr);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    for (int i = 0; i < w * h; ++i) {
        // Each texel read as a little-endian 0xAARRGGBB equals the PNG's RGBA.
        const std::uint32_t texel = u32(b, 128 + 4 * i);
        const unsigned char* p = rgba_bytes + 4 * i;
        // The red texel is FF 00 00 FF in the PNG and must be 0xFFFF0000 here.
        EXPECT_EQ(texel, (std::uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2]) << "texel " << i;
    }
    // Fixed values as well, since the comparison above would pass if both writers made the same
    // mistake. Half alpha is 127.5 of 255 and has to come out as 128, so it is rounded up and not
    // cut off.
    EXPECT_EQ(u32(b, 128), 0xFFFF0000u);
    EXPECT_EQ(u32(b, 128 + 4) >> 24, 128u);
    stbi_image_free(rgba_bytes);
}

TEST(AssetCanvas, ShapesAreAntiAliasedAndClipped) {
    Canvas c(20, 20);
    // Only columns 0 to 9 may be painted, which cuts the circle around (10, 10) down its middle.
    c.set_clip(0, 0, 10, 20);
    c.fill(circle(10, 10, 5), solid(rgba(1, 1, 1)));
    c.reset_clip();
    // Measured from pixel centres, (7, 10) and (12, 10) are both about 2.5 from the circle's
    // centre, well within the radius of 5. Only the clip can make their results differ.
    EXPECT_FLOAT_EQ(c.at(7, 10).a, 1.0f);   // inside
    EXPECT_FLOAT_EQ(c.at(12, 10).a, 0.0f);  // inside the circle but clipped away
    EXPECT_FLOAT_EQ(c.at(2, 10).a, 0.0f);   // outside
    // The corners of this pixel are between about 4.1 and 5.4 away from the centre, so the rim of
    // radius 5 runs through it and it is partly covered.
    const float edge = c.at(5, 8).a;        // on the rim
    EXPECT_GT(edge, 0.0f);
    EXPECT_LT(edge, 1.0f);
}

TEST(AssetSound, OggRoundTripKeepsLengthAndPitch) {
    // Half a second of a 440 Hz sine at half the full level.
    Samples tone(sample_rate / 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 440.0f * i / sample_rate);
    const fs::path path = scratch("tone.ogg");
    ASSERT_TRUE(write_ogg(path.string(), tone, 0.3f));
    std::vector<float> back;
    int rate = 0, channels = 0;
    ASSERT_TRUE(decode_ogg(path, back, rate, channels));
    EXPECT_EQ(rate, sample_rate);
    EXPECT_EQ(channels, 1);
    // Vorbis codes in blocks, but the end position stored in the Ogg stream lets the decoder trim
    // the last one, so the length must match exactly.
    EXPECT_EQ(back.size(), tone.size());
    int crossings = 0;
    // The codec is lossy, so samples cannot be compared one by one. The sign changes are counted
    // instead: a sine crosses zero twice in each cycle, so 220 cycles in half a second give about
    // 440 crossings.
    for (size_t i = 1; i < back.size(); ++i) crossings += (back[i - 1] < 0) != (back[i] < 0);
    // 440 crossings / 2 / 0.5 s is 440 Hz. With these numbers the tolerance of 10 Hz is also a
    // tolerance of 10 crossings.
    EXPECT_NEAR(crossings / 2.0 / 0.5, 440.0, 10.0);  // cycles per second
}

TEST(AssetSound, EffectsAreShortAndAudibleAndMusicLoopsForSeconds) {
    // Both limits are inclusive and in seconds.
    struct Case {
        const char* name;
        Samples samples;
        float min_seconds, max_seconds;
    };
    const Case cases[] = {{"click", make_click(), 0.03f, 0.2f},       {"pickup", make_pickup(), 0.1f, 0.6f},
                          {"hit", make_hit(), 0.1f, 0.8f},            {"start", make_start(), 0.3f, 1.2f},
                          {"menu", make_menu_music(), 6.0f, 16.0f},   {"game", make_game_music(), 6.0f, 16.0f}};
    for (const Case& c : cases) {
        const float seconds = static_cast<float>(c.samples.size()) / sample_rate;
        EXPECT_GE(seconds, c.min_seconds) << c.name;
        EXPECT_LE(seconds, c.max_seconds) << c.name;
        // The largest distance from zero on either side, so a wave that swings mostly downwards is
        // measured as well.
        float peak = 0;
        for (float v : c.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.5f) << c.name;
        EXPECT_LE(peak, 1.0f) << c.name;  // never clips
    }
}

TEST(AssetFont, LettersAreAsWideAsTheirAdvanceAndDoNotOverlap) {
    const Baked_Font font = bake_font("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 18, 256, true);
    // Codes 32 to 126 are 95 characters. The loops below would prove little with fewer images.
    ASSERT_EQ(font.images.size(), 95u);  // printable ASCII
    std::map<int, Image_Def> by_code;
    // images and codepoints run in parallel, one code for each image. The map sorts by code, so
    // its first and last keys are the lowest and highest character baked.
    for (size_t i = 0; i < font.images.size(); ++i) by_code[font.codepoints[i]] = font.images[i];
    EXPECT_EQ(by_code.begin()->first, 32);
    EXPECT_EQ(by_code.rbegin()->first, 126);
    EXPECT_GT(by_code['M'].width, by_code['i'].width);
    EXPECT_EQ(font.em_width, by_code['M'].width);
    for (const auto& entry : by_code) {
        const Image_Def& a = entry.second;
        // All letters are as high as the line, whatever their ink, so only their widths vary.
        EXPECT_EQ(a.height, font.line_height);
        EXPECT_LE(a.x + a.width, font.atlas->width());
        EXPECT_LE(a.y + a.height, font.atlas->height());
        for (const auto& other : by_code) {
            // A letter would always overlap itself.
            if (other.first == entry.first) continue;
            const Image_Def& b = other.second;
            // The strict comparison asks for at least one free column or row between two images.
            // With a.x 0 and width 10, a neighbour at 10 touches and fails, while one at 11
            // passes.
            const bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
            EXPECT_TRUE(apart) << entry.first << " touches " << other.first;
        }
    }
    // The blank has no ink; a letter has opaque white in its body.
    const Image_Def& space = by_code[' '];
    // Alpha is summed over the whole cell. Exact comparison with zero works because nothing at all
    // may be painted there.
    float ink = 0;
    for (int y = space.y; y < space.y + space.height; ++y)
        for (int x = space.x; x < space.x + space.width; ++x) ink += font.atlas->at(x, y).a;
    EXPECT_EQ(ink, 0.0f);
    const Image_Def& l = by_code['l'];
    // One fully covered texel is enough, as the edges of the stem are only partly opaque. Red
    // above 0.99 shows that the ink is white and not just opaque.
    bool white = false;
    for (int y = l.y; y < l.y + l.height; ++y)
        for (int x = l.x; x < l.x + l.width; ++x) {
            const Rgba& p = font.atlas->at(x, y);
            white = white || (p.a > 0.99f && p.r > 0.99f);
        }
    EXPECT_TRUE(white);
}

TEST(AssetDefinitions, FilesUseTheEngineElementsAndEscapeValues) {
    const fs::path path = scratch("odd.imageset");
    // The name and file name hold &, quotes and angle brackets, which would break the XML if
    // written raw. The picture is never made, because only its name is written. The tile has four
    // different numbers so that swapped fields show.
    ASSERT_TRUE(write_imageset(path.string(), "A&B \"set\"", "a<b>.png", 64, 32, {{"Tile", 1, 2, 3, 4}}));
    TiXmlDocument doc;
    TiXmlElement* root = load_root(doc, path);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "Imageset");
    // TinyXML turns the entities back into characters, so equality with the input proves that the
    // escaping is complete and not doubled.
    EXPECT_STREQ(root->Attribute("Name"), "A&B \"set\"");
    EXPECT_STREQ(root->Attribute("Imagefile"), "a<b>.png");
    EXPECT_STREQ(root->Attribute("NativeHorzRes"), "64");
    EXPECT_STREQ(root->Attribute("NativeVertRes"), "32");
    TiXmlElement* image = root->FirstChildElement("Image");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->Attribute("XPos"), "1");
    EXPECT_STREQ(image->Attribute("YPos"), "2");
    EXPECT_STREQ(image->Attribute("Width"), "3");
    EXPECT_STREQ(image->Attribute("Height"), "4");

    const fs::path cfg = scratch("vemo.cfg");
    // The caption looks like a list of numbers but has to pass through as plain text, and the flag
    // has to be written as a word, not as 0.
    ASSERT_TRUE(write_config(cfg.string(), Config_Def{50, 320, 200, "{0,0,320,20}", false}));
    TiXmlDocument cdoc;
    TiXmlElement* croot = load_root(cdoc, cfg);
    ASSERT_NE(croot, nullptr);
    EXPECT_STREQ(croot->Value(), "VemoConfig");
    EXPECT_STREQ(croot->FirstChildElement("Root")->Attribute("Fps"), "50");
    TiXmlElement* render = croot->FirstChildElement("Render");
    EXPECT_STREQ(render->Attribute("Width"), "320");
    EXPECT_STREQ(render->Attribute("Height"), "200");
    EXPECT_STREQ(render->Attribute("Caption"), "{0,0,320,20}");
    EXPECT_STREQ(render->Attribute("Hidemouse"), "false");
}

// The folder the build made for the demo: every file it names exists and
// decodes, every reference resolves, every image lies inside its texture.
class Demo_Assets : public ::testing::Test {
protected:
    fs::path root_ = ASSET_DEMO_DIR;

    // ext includes the dot, as path::extension does. Subfolders are searched too, in no fixed
    // order. A missing folder throws, so the test first asserts that the config file is there.
    std::vector<fs::path> files(const std::string& ext) {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.path().extension() == ext) out.push_back(e.path());
        return out;
    }
};

TEST_F(Demo_Assets, EveryReferenceResolvesAndEveryFileDecodes) {
    ASSERT_TRUE(fs::exists(root_ / "vemo.cfg"));
    // imageset name -> image names
    std::map<std::string, std::set<std::string>> images;
    // Imagesets come first: figures and fonts refer to their images by name, and these names are
    // gathered here.
    for (const fs::path& path : files(".imageset")) {
        TiXmlDocument doc;
        TiXmlElement* set = load_root(doc, path);
        ASSERT_NE(set, nullptr) << path;
        const std::string name = set->Attribute("Name");
        EXPECT_EQ(images.count(name), 0u) << "two imagesets named " << name;
        // The picture's name is relative to the folder of the imageset, not to the root or the
        // working directory.
        const fs::path picture = path.parent_path() / set->Attribute("Imagefile");
        int w = 0, h = 0;
        // stb_image does not read DDS, so the size comes straight from the header: height at byte
        // 12, width at byte 16.
        if (picture.extension() == ".dds") {
            const std::vector<unsigned char> b = read_file(picture);
            ASSERT_GE(b.size(), 128u) << picture;
            h = static_cast<int>(u32(b, 12));
            w = static_cast<int>(u32(b, 16));
            // The size fits only uncompressed texels of 4 bytes without mipmaps: 64 x 32 would
            // make 128 + 8192 = 8320 bytes.
            EXPECT_EQ(b.size(), 128u + static_cast<size_t>(w) * h * 4) << picture;
        } else {
            int n;
            // Takes the size from the picture's header without decoding the pixels.
            ASSERT_TRUE(stbi_info(picture.c_str(), &w, &h, &n)) << picture;
        }
        // Compared as text, so the attribute must be the plain decimal number, without leading
        // zeros or a fraction.
        EXPECT_EQ(std::to_string(w), set->Attribute("NativeHorzRes")) << path;
        EXPECT_EQ(std::to_string(h), set->Attribute("NativeVertRes")) << path;
        // w & (w - 1) clears the lowest set bit, which leaves 0 for a power of two: 256 & 255 is
        // 0, but 300 & 299 is 296.
        EXPECT_EQ(w & (w - 1), 0) << picture << " width is not a power of two";
        EXPECT_EQ(h & (h - 1), 0) << picture << " height is not a power of two";
        // The engine gives each imageset this image for the whole texture, so references to it
        // resolve though no file lists it. Adding it first also makes a listed image of that name
        // fail as a duplicate.
        images[name].insert("full_image");
        for (TiXmlElement* image = set->FirstChildElement("Image"); image; image = image->NextSiblingElement("Image")) {
            EXPECT_TRUE(images[name].insert(image->Attribute("Name")).second) << image->Attribute("Name");
            // The right edge may equal the width: x 60 and width 4 just fit into 64.
            EXPECT_LE(std::stoi(image->Attribute("XPos")) + std::stoi(image->Attribute("Width")), w);
            EXPECT_LE(std::stoi(image->Attribute("YPos")) + std::stoi(image->Attribute("Height")), h);
        }
    }
    // Takes references of the form "set:NAME image:NAME". Names end at a blank, and 127 characters
    // leave room for the terminator. It reads images by reference, so it may be used only once the
    // loop above has filled the map.
    auto resolves = [&](const std::string& reference) {
        char set[128], image[128];
        if (std::sscanf(reference.c_str(), " set:%127s image:%127s", set, image) != 2) return false;
        // The set is looked up with count first, since images[set] alone would add an empty entry
        // for an unknown name.
        return images.count(set) && images[set].count(image);
    };
    for (const fs::path& path : files(".figure")) {
        TiXmlDocument doc;
        TiXmlElement* figure = load_root(doc, path);
        ASSERT_NE(figure, nullptr) << path;
        EXPECT_STREQ(figure->Value(), "Figure");
        // Filled before the animations are read, because key frames name plates of their own
        // figure and not images.
        std::set<std::string> plates;
        for (TiXmlElement* p = figure->FirstChildElement("Plate"); p; p = p->NextSiblingElement("Plate")) {
            EXPECT_TRUE(resolves(p->Attribute("Value"))) << path << ": " << p->Attribute("Value");
            plates.insert(p->Attribute("Name"));
        }
        for (TiXmlElement* a = figure->FirstChildElement("Animation"); a; a = a->NextSiblingElement("Animation")) {
            const double duration = std::stod(a->Attribute("Duration"));
            for (TiXmlElement* k = a->FirstChildElement("KeyFrame"); k; k = k->NextSiblingElement("KeyFrame")) {
                EXPECT_TRUE(plates.count(k->Attribute("Value"))) << path << ": " << k->Attribute("Value");
                // A frame must begin before the animation ends. Three frames at 0, 0.2 and 0.4 fit
                // a duration of 0.6; a fourth at 0.6 would fail.
                EXPECT_LT(std::stod(k->Attribute("Time")), duration);
            }
        }
    }
    for (const fs::path& path : files(".font")) {
        TiXmlDocument doc;
        TiXmlElement* font = load_root(doc, path);
        ASSERT_NE(font, nullptr) << path;
        EXPECT_STREQ(font->Attribute("Type"), "Pixmap");
        int letters = 0;
        // The count goes up in the loop header, so a letter with a bad reference is still counted
        // and gives one failure, not two.
        for (TiXmlElement* l = font->FirstChildElement("Letter"); l; l = l->NextSiblingElement("Letter"), ++letters)
            EXPECT_TRUE(resolves(l->Attribute("Value"))) << path << ": " << l->Attribute("Value");
        EXPECT_EQ(letters, 95) << path;
    }
    // Counts both kinds of file. Without the total, a folder with no audio would pass, because the
    // loops would simply have nothing to check.
    int audio = 0;
    for (const char* ext : {".sound", ".music"}) {
        for (const fs::path& path : files(ext)) {
            TiXmlDocument doc;
            TiXmlElement* e = load_root(doc, path);
            ASSERT_NE(e, nullptr) << path;
            // The extension decides both the root element and the attribute that names the data
            // file.
            const bool music = std::string(ext) == ".music";
            EXPECT_STREQ(e->Value(), music ? "Music" : "Sound");
            const fs::path data = path.parent_path() / e->Attribute(music ? "Musicfile" : "Soundfile");
            std::vector<float> samples;
            int rate = 0, channels = 0;
            EXPECT_TRUE(decode_ogg(data, samples, rate, channels)) << data;
            EXPECT_GT(samples.size(), 0u) << data;
            ++audio;
        }
    }
    EXPECT_EQ(audio, 6);  // click, start, pickup, hit and the two pieces of music
}
