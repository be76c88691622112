#include "VemoDsoundManager.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "VemoClock.h"
#include "VemoDsound.h"
#include "VemoDsoundInstance.h"
#include "VemoDsoundXmlHandler.h"
#include "VemoException.h"
#include "VemoRenderWindow.h"
#include "VemoRoot.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

// The class gives the value; this is the one definition a game links to when
// it takes the constant's address or binds it to a reference (std::min).
const int DSound_Manager::MAX_CHANNELS;

namespace {
const char* const source_file = "src/SoundModules/VemoDsoundManager";

// Opens mixer 0, finds its wave-output volume control and reads or writes
// the control's one uniform value.
void access_wave_volume(DWORD* read, const DWORD* write) {
    HMIXER mixer = nullptr;
    mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER);
    HMIXEROBJ object = reinterpret_cast<HMIXEROBJ>(mixer);

    MIXERLINE line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    mixerGetLineInfo(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE);

    MIXERCONTROL control{};
    MIXERLINECONTROLS controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    mixerGetLineControls(object, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE);

    MIXERCONTROLDETAILS_UNSIGNED value{write ? *write : 0};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = 0;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    if (write) {
        mixerSetControlDetails(object, &details, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
    } else {
        mixerGetControlDetails(object, &details, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
        *read = value.dwValue;
    }
    mixerClose(mixer);
}
}  // namespace

DSound_Manager::DSound_Manager()
    : volume_(1.0),
      pan_(0),
      last_sweep_(0),
      cooperative_level_set_(false),
      library_(nullptr),
      direct_sound_(nullptr) {
    resource_type_ = "sound";
    file_pattern_ = "*.sound";
    config_options_["Value"] = Config_Option("Value", "1.0");
    config_options_["Enable"] = Config_Option("Enable", "true");
    for (Sound_Instance*& channel : channels_) channel = nullptr;

    library_ = LoadLibrary("dsound.dll");
    // Through void (*)(): a cast that states the function type is known.
    auto create = reinterpret_cast<LPDIRECTSOUNDCREATE>(
        reinterpret_cast<void (*)()>(GetProcAddress(library_, "DirectSoundCreate")));
    if (create) create(nullptr, &direct_sound_, nullptr);
}

DSound_Manager::~DSound_Manager() {
    release_channels();
    // The sounds' buffers are released while their library is still loaded:
    // freeing "dsound.dll" first would leave them pointing at unmapped code.
    Resource_Manager::unload_all_resource();
    if (direct_sound_) direct_sound_->Release();
    direct_sound_ = nullptr;
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
}

Resource* DSound_Manager::create_resource_impl(const std::string& filename, const std::string& group) {
    DSound_Xml_Handler handler(filename, group, this);
    return handler.has_object() ? &handler.get_object() : nullptr;
}

Sound_Instance* DSound_Manager::sound_instance(const std::string& name) {
    if (!cooperative_level_set_) {
        cooperative_level_set_ = true;
        // Without a render window the level is asked for a null window, which
        // DirectSound refuses; playing does not depend on it.
        HWND window = nullptr;
        Root* root = Root::singleton();
        if (root && root->render_window()) {
            window = window_from_handle(root->render_window()->window_handle());
        }
        if (direct_sound_) direct_sound_->SetCooperativeLevel(window, DSSCL_NORMAL);
    }
    DSound* sound = static_cast<DSound*>(get_resource(name));
    const int i = find_free_channel();
    if (i < MAX_CHANNELS) {
        Sound_Instance* instance = new DSound_Instance(this, sound);
        channels_[i] = instance;
        return instance;
    }
    throw sound_error("no free channel", __LINE__, source_file);
}

void DSound_Manager::release_channels() {
    for (Sound_Instance*& channel : channels_) {
        delete channel;
        channel = nullptr;
    }
}

void DSound_Manager::release_free_channels() {
    for (Sound_Instance*& channel : channels_) {
        if (channel && channel->is_released()) {
            delete channel;
            channel = nullptr;
        }
    }
}

int DSound_Manager::find_free_channel() {
    const unsigned long now = Clock::current()->milliseconds();
    if (static_cast<std::uint32_t>(now - last_sweep_) > 1000) {
        release_free_channels();
        last_sweep_ = now;
    }
    for (int i = 0; i < MAX_CHANNELS; ++i) {
        if (!channels_[i]) return i;
        if (channels_[i]->is_released()) {
            delete channels_[i];
            channels_[i] = nullptr;
            return i;
        }
    }
    return MAX_CHANNELS;
}

void DSound_Manager::set_volume(double volume) {
    volume_ = volume;
    for (Sound_Instance* channel : channels_) {
        if (channel) static_cast<DSound_Instance*>(channel)->apply_volume();
    }
}

int DSound_Manager::volume_to_db(double volume) {
    const double level = 9.0 * volume + 1.0;
    // Silence for zero, negative or undefined factors, where the logarithm has no value.
    if (!(level > 0.0)) return -10000;
    double r = std::trunc((std::log10(level) - 1.0) * 2333.0);
    if (r > std::numeric_limits<int>::max()) r = std::numeric_limits<int>::max();
    const int db = static_cast<int>(r);
    return db < -2000 ? -10000 : db;
}

double DSound_Manager::get_master_volume() {
    DWORD value = 0;
    access_wave_volume(&value, nullptr);
    return value / 65535.0;
}

void DSound_Manager::set_master_volume(double volume) {
    double scaled = std::trunc(volume * 65535.0);
    // The control holds 0..65535; anything outside is clamped rather than wrapped.
    if (!(scaled > 0.0)) scaled = 0.0;
    if (scaled > 65535.0) scaled = 65535.0;
    const DWORD value = static_cast<DWORD>(scaled);
    access_wave_volume(nullptr, &value);
}

void DSound_Manager::set_config_options(const std::string& name, const std::string& value) {
    auto it = config_options_.find(name);
    if (it == config_options_.end()) {
        throw render_error("set_config_option -- name not exsit", __LINE__, source_file);
    }
    it->second.value = value;
    if (name == "Value") {
        float v = 0.0f;
        // A value that is not a number leaves the volume as it was.
        if (std::sscanf(value.c_str(), "%f", &v) == 1) volume_ = v;
    }
}

}  // namespace vemo
