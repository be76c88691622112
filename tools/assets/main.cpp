// vemo_assets: makes every picture, letter, sound and definition file of the
// demo game from nothing but shapes, a Debian font and a synthesiser.
//
//   vemo_assets <output folder> [font.ttf]
//
// The folder receives vemo.cfg and one directory per resource group:
// boot (what the loading screen shows), menu and game.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "Art.h"
#include "Canvas.h"
#include "Definitions.h"
#include "Font_Baker.h"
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

void write_font_files(const fs::path& dir, const std::string& font_name, const std::string& imageset,
                      const std::string& stem, const Baked_Font& font) {
    check(font.atlas->save_png((dir / (stem + ".png")).string()), dir / (stem + ".png"));
    check(write_imageset((dir / (stem + ".imageset")).string(), imageset, stem + ".png", font.atlas->width(),
                         font.atlas->height(), font.images),
          dir / (stem + ".imageset"));
    std::vector<Letter_Def> letters;
    for (size_t i = 0; i < font.images.size(); ++i)
        letters.push_back({font.codepoints[i], image_reference(imageset, font.images[i].name)});
    check(write_font((dir / (font_name + ".font")).string(), font_name, font.em_width, font.line_height, letters),
          dir / (font_name + ".font"));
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [font.ttf]\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const std::string ttf = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    try {
        const fs::path boot = out / "boot", menu = out / "menu", game = out / "game";
        for (const fs::path& dir : {boot, menu, game}) fs::create_directories(dir);

        check(write_config((out / "vemo.cfg").string(), Config_Def{60, 640, 480, "{0,0,640,24}", true}),
              out / "vemo.cfg");

        // Boot: the loading screen's pictures, its font and the click.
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
        write_font_files(boot, "Small", "FontSmall", "font_small", bake_font(ttf, 18, 256, true));
        write_sound_files(boot, "click", make_click(), false);

        // Menu: the title font, the menu's decorations and music.
        Canvas sprites(256, 256);
        const std::vector<Image_Def> sprite_images = draw_sprites(sprites);
        check(sprites.save_png((menu / "sprites.png").string()), menu / "sprites.png");
        check(write_imageset((menu / "sprites.imageset").string(), "Sprites", "sprites.png", 256, 256, sprite_images),
              menu / "sprites.imageset");
        write_font_files(menu, "Big", "FontBig", "font_big", bake_font(ttf, 40, 512, true));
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
