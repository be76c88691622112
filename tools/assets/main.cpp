// vemo_assets: makes the pictures, sounds and definition files of the demo
// game from nothing but shapes and a synthesiser.
//
//   vemo_assets <output folder> <sprite frames folder>
//
// The folder receives vemo.cfg and one directory per resource group:
// boot (what the loading screen shows), menu and game. The sprites are
// written one picture per frame into the frames folder; the build then packs
// them with vemo-atlas into menu/ (imageset "Sprites") and bakes the two
// fonts with vemo-fontbake, as a game would with the installed tools.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Art.h"
#include "Canvas.h"
#include "Definitions.h"
#include <cstdint>
#include <stb_image_write.h>
#include "Sound.h"

namespace fs = std::filesystem;
using namespace assets;

namespace {

void check(bool ok, const fs::path& path) {
    if (!ok) throw std::runtime_error("cannot write " + path.string());
}

// A figure with one plate per image and, optionally, one animation through them.
Figure_Def strip_figure(const std::string& name, const std::string& imageset, const std::string& image_prefix,
                        int frames, int width, int height, const std::string& animation, float duration) {
    Figure_Def f{name, width, height, {}, {}};
    for (int i = 1; i <= frames; ++i) {
        const std::string plate = frames == 1 ? image_prefix : image_prefix + std::to_string(i);
        f.plates.emplace_back(plate, image_reference(imageset, plate));
    }
    if (!animation.empty()) {
        Animation_Def a{animation, duration, {}};
        for (int i = 0; i < frames; ++i) a.frames.push_back({f.plates[i].first, duration * i / frames});
        f.animations.push_back(a);
    }
    return f;
}

Figure_Def single_figure(const std::string& name, const std::string& imageset, const std::string& image, int width,
                         int height) {
    return Figure_Def{name, width, height, {{image, image_reference(imageset, image)}}, {}};
}

void write_figure_file(const fs::path& dir, const Figure_Def& figure) {
    const fs::path path = dir / (figure.name + ".figure");
    check(write_figure(path.string(), figure), path);
}

// Each named area of the canvas as a picture of its own, named after it.
void write_frames(const fs::path& dir, const Canvas& canvas, const std::vector<Image_Def>& images) {
    const std::vector<std::uint8_t> bytes = canvas.to_bytes();
    for (const Image_Def& image : images) {
        std::vector<std::uint8_t> crop(static_cast<size_t>(image.width) * image.height * 4);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width * 4; ++x)
                crop[(static_cast<size_t>(y) * image.width) * 4 + x] =
                    bytes[(static_cast<size_t>(image.y + y) * canvas.width() + image.x) * 4 + x];
        const fs::path path = dir / (image.name + ".png");
        check(stbi_write_png(path.string().c_str(), image.width, image.height, 4, crop.data(), image.width * 4) != 0,
              path);
    }
}

void write_sound_files(const fs::path& dir, const std::string& name, const Samples& samples, bool music) {
    const std::string ogg = name + ".ogg";
    check(write_ogg((dir / ogg).string(), samples, music ? 0.1f : 0.3f), dir / ogg);
    if (music)
        check(write_music((dir / (name + ".music")).string(), name, ogg), dir / (name + ".music"));
    else
        check(write_sound((dir / (name + ".sound")).string(), name, ogg), dir / (name + ".sound"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <sprite frames folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path frames = argv[2];
    try {
        const fs::path boot = out / "boot", menu = out / "menu", game = out / "game";
        for (const fs::path& dir : {boot, menu, game, frames}) fs::create_directories(dir);

        check(write_config((out / "vemo.cfg").string(), Config_Def{60, 640, 480, "{0,0,640,24}", true}),
              out / "vemo.cfg");

        // Boot: the loading screen's pictures and the click (its font comes from vemo-fontbake).
        Canvas ui(512, 256);
        const std::vector<Image_Def> ui_images = draw_ui(ui);
        check(ui.save_png((boot / "ui.png").string()), boot / "ui.png");
        check(write_imageset((boot / "ui.imageset").string(), "UI", "ui.png", 512, 256, ui_images), boot / "ui.imageset");
        Canvas sky(256, 256);
        draw_sky(sky);
        check(sky.save_dds((boot / "sky.dds").string()), boot / "sky.dds");
        // The named images keep a pixel off the edges that filtering would wrap round.
        check(write_imageset((boot / "sky.imageset").string(), "Sky", "sky.dds", 256, 256, {{"Sky", 1, 1, 254, 254}}),
              boot / "sky.imageset");
        write_figure_file(boot, single_figure("Sky", "Sky", "Sky", 642, 482));
        write_figure_file(boot, single_figure("ProgressFrame", "UI", "ProgressFrame", 240, 20));
        write_figure_file(boot, single_figure("ProgressFill", "UI", "ProgressFill", 232, 12));
        write_figure_file(boot, single_figure("Panel", "UI", "Panel", 256, 160));
        write_figure_file(boot, single_figure("White", "UI", "White", 4, 4));
        write_sound_files(boot, "click", make_click(), false);

        // Menu: the sprites' frames (packed by vemo-atlas), the menu's decorations and music.
        Canvas sprites(256, 256);
        write_frames(frames, sprites, draw_sprites(sprites));
        write_figure_file(menu, single_figure("Planet", "Sprites", "Planet", 64, 64));
        write_figure_file(menu, single_figure("Twinkle", "Sprites", "Twinkle", 16, 16));
        write_figure_file(menu, strip_figure("Ship", "Sprites", "Ship", 4, 64, 48, "fly", 0.4f));
        write_sound_files(menu, "start", make_start(), false);
        write_sound_files(menu, "menu", make_menu_music(), true);

        // Game: the moon, the things that fall, their sounds and the game's music.
        Canvas ground(512, 128);
        draw_ground(ground);
        check(ground.save_png((game / "ground.png").string()), game / "ground.png");
        check(write_imageset((game / "ground.imageset").string(), "Ground", "ground.png", 512, 128, {{"Ground", 0, 1, 512, 126}}),
              game / "ground.imageset");
        write_figure_file(game, single_figure("Ground", "Ground", "Ground", 642, 160));
        write_figure_file(game, strip_figure("Star", "Sprites", "Star", 8, 32, 32, "spin", 0.8f));
        write_figure_file(game, strip_figure("Meteor", "Sprites", "Meteor", 2, 40, 40, "", 0));
        write_figure_file(game, strip_figure("Burst", "Sprites", "Burst", 4, 32, 32, "pop", 0.24f));
        write_figure_file(game, single_figure("Heart", "Sprites", "Heart", 24, 24));
        write_sound_files(game, "pickup", make_pickup(), false);
        write_sound_files(game, "hit", make_hit(), false);
        write_sound_files(game, "game", make_game_music(), true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vemo_assets: %s\n", e.what());
        return 1;
    }
    std::printf("vemo_assets: wrote the demo's assets to %s\n", out.string().c_str());
    return 0;
}
