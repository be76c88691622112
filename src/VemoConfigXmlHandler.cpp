#include "VemoConfigXmlHandler.h"

#include <cstdlib>
#include <string>

#include "VemoException.h"
#include "VemoLog.h"
#include "VemoRenderSystem.h"
#include "VemoRoot.h"
#include "VemoWindowSettings.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlFormat.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoConfigXmlHandler";

// Every name this reader knows, named once: the warnings about unknown
// names read the same list. Any other element is the reader's own error.
Xml_Format format(typeid(Config_Xml_Handler), "configuration file", true);
}  // namespace

const std::string Config_Xml_Handler::vemo_config_element_ = format.element("VemoConfig");
const std::string Config_Xml_Handler::vemo_root_element_ = format.element("Root");
const std::string Config_Xml_Handler::vemo_render_element_ = format.element("Render");
const std::string Config_Xml_Handler::vemo_sound_element_ = format.element("Sound");
const std::string Config_Xml_Handler::vemo_music_element_ = format.element("Music");
const std::string Config_Xml_Handler::fps_attribute_ = format.attribute("Fps", {vemo_root_element_});
const std::string Config_Xml_Handler::width_attribute_ = format.attribute("Width", {vemo_render_element_});
const std::string Config_Xml_Handler::height_attribute_ = format.attribute("Height", {vemo_render_element_});
const std::string Config_Xml_Handler::deactivated_attribute_ = format.attribute("Deactivated", {vemo_render_element_});
const std::string Config_Xml_Handler::hidemouse_attribute_ = format.attribute("Hidemouse", {vemo_render_element_});
const std::string Config_Xml_Handler::zbuffer_attribute_ = format.attribute("Zbuffer", {vemo_render_element_});
const std::string Config_Xml_Handler::texturefilter_attribute_ =
    format.attribute("TextureFilter", {vemo_render_element_});
const std::string Config_Xml_Handler::caption_attribute_ = format.attribute("Caption", {vemo_render_element_});
const std::string Config_Xml_Handler::value_attribute_ =
    format.attribute("Value", {vemo_sound_element_, vemo_music_element_});
const std::string Config_Xml_Handler::enable_attribute_ =
    format.attribute("Enable", {vemo_sound_element_, vemo_music_element_});

namespace {
// The window's kind, scaling and full screen key; a version without them
// leaves them unread (docs/file-formats.md).
const std::string window_attribute = format.attribute("Window", {Config_Xml_Handler::vemo_render_element_});
const std::string resizable_attribute = format.attribute("Resizable", {Config_Xml_Handler::vemo_render_element_});
const std::string min_width_attribute = format.attribute("MinWidth", {Config_Xml_Handler::vemo_render_element_});
const std::string min_height_attribute = format.attribute("MinHeight", {Config_Xml_Handler::vemo_render_element_});
const std::string scale_attribute = format.attribute("Scale", {Config_Xml_Handler::vemo_render_element_});
const std::string bar_color_attribute = format.attribute("BarColor", {Config_Xml_Handler::vemo_render_element_});
const std::string alt_enter_attribute = format.attribute("AltEnter", {Config_Xml_Handler::vemo_render_element_});

// A minimum of 0 means none; past the largest game size it is clamped, with a warning.
unsigned int minimum(const Xml_Attributes& attributes, const std::string& name) {
    const int value = attributes.get_value_as_integer(name, 0);
    if (value < 0) {
        Log::warn("configuration file: " + name + " " + std::to_string(value) + " is below 0; no minimum");
        return 0;
    }
    if (static_cast<unsigned int>(value) > Window_Settings::max_game_size) {
        Log::warn("configuration file: " + name + " " + std::to_string(value) + " is clamped to " +
                  std::to_string(Window_Settings::max_game_size));
        return Window_Settings::max_game_size;
    }
    return static_cast<unsigned int>(value);
}

void read_window_settings(const Xml_Attributes& attributes, Window_Settings& settings) {
    Window_Settings s;
    // A name this version does not know keeps the default: the file may come from a later one.
    const std::string kind = attributes.get_value_as_string(window_attribute, "popup");
    try {
        s.kind = Window_Settings::window_kind_from_name(kind);
    } catch (const render_error& e) {
        Log::warn(std::string("configuration file: ") + e.what() + "; a popup window is used");
    }
    const std::string scale = attributes.get_value_as_string(scale_attribute, "none");
    try {
        s.scale_mode = Window_Settings::scale_mode_from_name(scale);
    } catch (const render_error& e) {
        Log::warn(std::string("configuration file: ") + e.what() + "; the picture is not scaled");
    }
    s.resizable = attributes.get_value_as_bool(resizable_attribute, false);
    s.min_width = minimum(attributes, min_width_attribute);
    s.min_height = minimum(attributes, min_height_attribute);
    const std::string bar = attributes.get_value_as_string(bar_color_attribute, "FF000000");
    char* end = nullptr;
    const unsigned long color = std::strtoul(bar.c_str(), &end, 16);
    if (bar.empty() || !end || *end != '\0') {
        Log::warn("configuration file: BarColor \"" + bar + "\" is not a hexadecimal AARRGGBB colour; black is used");
    } else {
        s.bar_color = color | 0xFF000000ul;
    }
    s.alt_enter_toggles_fullscreen = attributes.get_value_as_bool(alt_enter_attribute, true);
    settings = s;
}
}  // namespace

Config_Xml_Handler::~Config_Xml_Handler() = default;

void Config_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes) {
    if (element == vemo_config_element_) return;
    if (element == vemo_root_element_) {
        handle_root_element(attributes);
    } else if (element == vemo_render_element_) {
        handle_render_element(attributes);
    } else if (element == vemo_sound_element_) {
        handle_sound_element(attributes);
    } else if (element == vemo_music_element_) {
        handle_music_element(attributes);
    } else {
        throw xml_error(element + " is element is not define in vemo config.", __LINE__, source_file);
    }
}

void Config_Xml_Handler::handle_root_element(const Xml_Attributes& attributes) {
    Root::singleton()->set_config_options(fps_attribute_, attributes.get_value_as_string(fps_attribute_, "30"));
}

void Config_Xml_Handler::handle_render_element(const Xml_Attributes& attributes) {
    // A missing attribute takes its default, which replaces the earlier value.
    // Without a render system (a game may remove it) there is nothing to set.
    const std::pair<const std::string*, const char*> options[] = {
        {&width_attribute_, "800"},        {&height_attribute_, "600"},
        {&deactivated_attribute_, "false"}, {&hidemouse_attribute_, "false"},
        {&zbuffer_attribute_, "true"},      {&texturefilter_attribute_, "true"},
        {&caption_attribute_, "{0,0,0,30"},
    };
    read_window_settings(attributes, Root::singleton()->window_settings());
    Render_System* render_system = Root::singleton()->render_system();
    if (render_system == nullptr) return;
    for (const auto& option : options) {
        render_system->set_config_options(*option.first, attributes.get_value_as_string(*option.first, option.second));
    }
}

void Config_Xml_Handler::handle_sound_element(const Xml_Attributes& /*attributes*/) {}

void Config_Xml_Handler::handle_music_element(const Xml_Attributes& /*attributes*/) {}

}  // namespace vemo
