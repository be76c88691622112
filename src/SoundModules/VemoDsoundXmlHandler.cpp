/*
 * Reads a sound file and builds the DSound it describes. The constructor runs the whole parse,
 * which calls back into element_start, so the object is ready when construction ends. The manager
 * then takes it from the handler, which does not delete it.
 */
#include "VemoDsoundXmlHandler.h"

#include "VemoDsound.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlFormat.h"
#include "VemoXmlParser.h"

namespace vemo {

namespace {
// Every name this reader knows, named once: the warnings about unknown
// names read the same list.
Xml_Format format(typeid(DSound_Xml_Handler), "sound file");
}  // namespace

// Must be defined after format and before the attributes, whose initialisers read it.
const std::string DSound_Xml_Handler::sound_element_ = format.element("Sound");
const std::string DSound_Xml_Handler::sound_name_attribute = format.attribute("Name", {sound_element_});
const std::string DSound_Xml_Handler::sound_soundfile_attribute = format.attribute("Soundfile", {sound_element_});

DSound_Xml_Handler::DSound_Xml_Handler(const std::string& filename, const std::string& resource_group,
                                       DSound_Manager* manager)
    : sound_(nullptr), manager_(manager), resource_group_(resource_group) {
    try {
        Root::singleton()->xml_parser()->parse_xml_file(*this, filename, resource_group);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the sound built so far is freed
        // here.
        delete sound_;
        sound_ = nullptr;
        throw;
    }
}

DSound_Xml_Handler::~DSound_Xml_Handler() = default;

// Needs a parsed "Sound" element; without one sound_ is null.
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
    // Cleared first so that, if new throws, the constructor's catch block does not delete the old
    // sound twice.
    sound_ = nullptr;
    sound_ = new DSound(name, file, resource_group_, manager_);
}

}  // namespace vemo
