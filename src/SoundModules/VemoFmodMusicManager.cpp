/*
 * Starts FMOD, holds the music pieces and carries the settings they share. A piece works out its
 * channel volume from the master and maximum volume kept here, and set_master_volume pushes a
 * change to the loaded ones. Fades advance only through update, which passes the call on to each
 * piece.
 */
#include "VemoFmodMusicManager.h"

#include <cstdio>

#include "VemoException.h"
#include "VemoFmodMusic.h"
#include "VemoFmodMusicXmlHandler.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {
const char* const source_file = "src/SoundModules/VemoFmodMusicManager";
}  // namespace

Fmod_Music_Manager::Fmod_Music_Manager() : master_volume_(1.0), max_volume_(255), owns_fmod_(true) {
    resource_type_ = "music";
    file_pattern_ = "*.music";
    config_options_["Value"] = Config_Option("Value", "1.0");
    config_options_["Enable"] = Config_Option("Enable", "true");
    // Asks for a 44100 Hz mix with 32 software channels.
    FSOUND_Init(44100, 32, 0);
}

// A copy uses the FMOD already running and must not close it, so owns_fmod_ is false.
Fmod_Music_Manager::Fmod_Music_Manager(const Fmod_Music_Manager& other)
    : Music_Manager(other),
      config_options_(other.config_options_),
      master_volume_(other.master_volume_),
      max_volume_(other.max_volume_),
      owns_fmod_(false) {}

// owns_fmod_ is not copied: whether this object closes FMOD depends on how it was built.
Fmod_Music_Manager& Fmod_Music_Manager::operator=(const Fmod_Music_Manager& other) {
    if (this == &other) return *this;
    Music_Manager::operator=(other);
    config_options_ = other.config_options_;
    master_volume_ = other.master_volume_;
    max_volume_ = other.max_volume_;
    return *this;
}

Fmod_Music_Manager::~Fmod_Music_Manager() {
    if (!owns_fmod_) return;
    // The pieces free their samples before FMOD goes, which would free them all.
    unload_all_resource();
    FSOUND_Close();
}

Resource* Fmod_Music_Manager::create_resource_impl(const std::string& filename, const std::string& group) {
    Fmod_Music_Xml_Handler handler(filename, group, this);
    // The handler does not delete the piece, so the pointer stays valid after the handler goes.
    return handler.has_object() ? &handler.get_object() : nullptr;
}

Music* Fmod_Music_Manager::get_music(const std::string& name) { return static_cast<Music*>(get_resource(name)); }

void Fmod_Music_Manager::stop_all_music() {
    // Pieces without a sample or a channel ignore the call.
    for (auto& entry : resources_) static_cast<Music*>(entry.second)->stop_music();
}

void Fmod_Music_Manager::set_master_volume(double volume) {
    master_volume_ = volume;
    for (auto& entry : resources_) {
        Fmod_Music* piece = static_cast<Fmod_Music*>(entry.second);
        if (piece->is_loaded()) {
            // set_volume with the piece's own volume applies the new product.
            piece->set_volume(piece->get_volume());
        }
    }
}

void Fmod_Music_Manager::update() {
    for (auto& entry : resources_) static_cast<Fmod_Music*>(entry.second)->update();
}

void Fmod_Music_Manager::set_config_options(const std::string& name, const std::string& value) {
    auto it = config_options_.find(name);
    if (it == config_options_.end()) {
        throw render_error("set_config_option -- name not exsit", __LINE__, source_file);
    }
    // Reached only for a known name; the text is stored even when it is not a number.
    it->second.value = value;
    if (name == "Value") {
        float v = 0.0f;
        // A value that is not a number leaves the master volume as it was.
        if (std::sscanf(value.c_str(), "%f", &v) == 1) master_volume_ = v;
    }
}

}  // namespace vemo
