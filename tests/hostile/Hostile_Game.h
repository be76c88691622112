// A headless game that reads one file as a game meets it: a file in a
// resource group, loaded through the public managers and drawn. Used by the
// hostile-file replay (tests/data/hostile) and by the fuzz targets (fuzz/).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vemo {
class Root;
}

namespace vemo_hostile {

class Hostile_Game {
public:
    // The readers, by name:
    //   config      the configuration file, read by Root::restore_config
    //   imageset    a definition file in a resource group, initialised, loaded
    //   figure      and drawn where it draws (an imageset's images, a font's
    //   font        text); the group also holds "texture.png" (2 x 2) and
    //   sound       "base.imageset" (imageset Base, images a and b) for the
    //   music       file to refer to
    //   texture     an image file, the texture of an imageset, drawn once
    //   sound_file  a sound effect named by a sound definition, loaded
    //   music_file  a music file named by a music definition, loaded
    //   font_file   a TrueType or OpenType file named by an outline font
    //               definition, loaded and drawn with
    static const std::vector<std::string>& readers();

    // A Root, initialised with the headless video and null audio backends
    // (unless the environment chose others), and an empty scratch directory.
    Hostile_Game();
    ~Hostile_Game();
    Hostile_Game(const Hostile_Game&) = delete;
    Hostile_Game& operator=(const Hostile_Game&) = delete;

    // Reads bytes as the named reader would. Returns when the file loads;
    // otherwise whatever the engine throws passes through. The group is
    // destroyed again on every path out.
    void read(const std::string& reader, const std::string& bytes);

private:
    void read_in_group(const std::string& reader, const std::string& bytes);
    void draw(const std::string& reader, const std::string& bytes);

    vemo::Root* root_ = nullptr;
    std::filesystem::path dir_;
};

}  // namespace vemo_hostile
