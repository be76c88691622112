#include "VemoConfigXmlHandler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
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

// The window's kind, scaling and full screen key; a version without them
// leaves them unread (docs/file-formats.md).
const std::string Config_Xml_Handler::window_attribute_ = format.attribute("Window", {vemo_render_element_});
const std::string Config_Xml_Handler::resizable_attribute_ = format.attribute("Resizable", {vemo_render_element_});
const std::string Config_Xml_Handler::min_width_attribute_ = format.attribute("MinWidth", {vemo_render_element_});
const std::string Config_Xml_Handler::min_height_attribute_ = format.attribute("MinHeight", {vemo_render_element_});
const std::string Config_Xml_Handler::scale_attribute_ = format.attribute("Scale", {vemo_render_element_});
const std::string Config_Xml_Handler::bar_color_attribute_ = format.attribute("BarColor", {vemo_render_element_});
const std::string Config_Xml_Handler::alt_enter_attribute_ = format.attribute("AltEnter", {vemo_render_element_});

namespace {
// A minimum of 0 means none; past the largest game size it is clamped, with a
// warning. Text that is no whole number is no minimum, with a warning: the
// window attributes never stop a game from starting.
unsigned int minimum(const Xml_Attributes& attributes, const std::string& name) {
    const std::string text = attributes.get_value_as_string(name, "0");
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') {
        Log::warn("configuration file: " + name + " \"" + text + "\" is not a whole number; no minimum");
        return 0;
    }
    if (value < 0) {
        Log::warn("configuration file: " + name + " " + text + " is below 0; no minimum");
        return 0;
    }
    if (errno == ERANGE || value > static_cast<long long>(Window_Settings::max_game_size)) {
        Log::warn("configuration file: " + name + " " + text + " is clamped to " +
                  std::to_string(Window_Settings::max_game_size));
        return Window_Settings::max_game_size;
    }
    return static_cast<unsigned int>(value);
}

// As every flag of the file: only the exact text "true" is true. Anything but
// "true" or "false" is also named in a warning.
bool flag(const Xml_Attributes& attributes, const std::string& name, bool default_value) {
    if (!attributes.exists(name)) return default_value;
    const std::string text = attributes.get_value_as_string(name, "");
    if (text != "true" && text != "false") {
        Log::warn("configuration file: " + name + " \"" + text + "\" is neither true nor false; false is used");
    }
    return text == "true";
}

void read_window_settings(const Xml_Attributes& attributes, Window_Settings& settings) {
    Window_Settings s;
    // A name this version does not know keeps the default: the file may come from a later one.
    const std::string kind = attributes.get_value_as_string(Config_Xml_Handler::window_attribute_, "popup");
    try {
        s.kind = Window_Settings::window_kind_from_name(kind);
    } catch (const render_error& e) {
        Log::warn(std::string("configuration file: ") + e.what() + "; a popup window is used");
    }
    const std::string scale = attributes.get_value_as_string(Config_Xml_Handler::scale_attribute_, "none");
    try {
        s.scale_mode = Window_Settings::scale_mode_from_name(scale);
    } catch (const render_error& e) {
        Log::warn(std::string("configuration file: ") + e.what() + "; the picture is not scaled");
    }
    s.resizable = flag(attributes, Config_Xml_Handler::resizable_attribute_, false);
    s.min_width = minimum(attributes, Config_Xml_Handler::min_width_attribute_);
    s.min_height = minimum(attributes, Config_Xml_Handler::min_height_attribute_);
    const std::string bar = attributes.get_value_as_string(Config_Xml_Handler::bar_color_attribute_, "FF000000");
    // One to eight hex digits and nothing else: strtoul alone would take a sign,
    // spaces, and more digits that read differently where unsigned long has 32 bits.
    const auto hex_digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const bool hex = !bar.empty() && bar.size() <= 8 && std::all_of(bar.begin(), bar.end(), hex_digit);
    if (!hex) {
        Log::warn("configuration file: BarColor \"" + bar + "\" is not a hexadecimal AARRGGBB colour; black is used");
    } else {
        s.bar_color = std::strtoul(bar.c_str(), nullptr, 16) | 0xFF000000ul;
    }
    s.alt_enter_toggles_fullscreen = flag(attributes, Config_Xml_Handler::alt_enter_attribute_, true);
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
