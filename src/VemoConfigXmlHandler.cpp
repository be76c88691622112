#include "VemoConfigXmlHandler.h"

#include "VemoException.h"
#include "VemoRenderSystem.h"
#include "VemoRoot.h"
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
    Render_System* render_system = Root::singleton()->render_system();
    if (render_system == nullptr) return;
    for (const auto& option : options) {
        render_system->set_config_options(*option.first, attributes.get_value_as_string(*option.first, option.second));
    }
}

void Config_Xml_Handler::handle_sound_element(const Xml_Attributes& /*attributes*/) {}

void Config_Xml_Handler::handle_music_element(const Xml_Attributes& /*attributes*/) {}

}  // namespace vemo
