#include "VemoDsoundXmlHandler.h"

#include "VemoDsound.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlParser.h"

namespace vemo {

const std::string DSound_Xml_Handler::sound_element_ = "Sound";
const std::string DSound_Xml_Handler::sound_name_attribute = "Name";
const std::string DSound_Xml_Handler::sound_soundfile_attribute = "Soundfile";

DSound_Xml_Handler::DSound_Xml_Handler(const std::string& filename, const std::string& resource_group,
                                       DSound_Manager* manager)
    : sound_(nullptr), manager_(manager), resource_group_(resource_group) {
    try {
        Root::singleton()->xml_parser()->parse_xml_file(*this, filename, resource_group);
    } catch (...) {
        delete sound_;
        sound_ = nullptr;
        throw;
    }
}

DSound_Xml_Handler::~DSound_Xml_Handler() = default;

const std::string& DSound_Xml_Handler::get_object_name() const { return sound_->get_name(); }

void DSound_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes) {
    if (element == sound_element_) element_sound_start(attributes);
}

void DSound_Xml_Handler::element_end(const std::string& element) {
    if (element == sound_element_) element_sound_end();
}

void DSound_Xml_Handler::element_sound_start(const Xml_Attributes& attributes) {
    const std::string name = attributes.get_value_as_string(sound_name_attribute, "");
    const std::string file = attributes.get_value_as_string(sound_soundfile_attribute, "");
    // The last "Sound" element wins; an earlier one is nobody's, so it goes.
    delete sound_;
    sound_ = nullptr;
    sound_ = new DSound(name, file, resource_group_, manager_);
}

}  // namespace vemo
