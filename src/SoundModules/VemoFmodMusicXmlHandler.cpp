/*
 * Turns a music file into an Fmod_Music. Parsing happens inside the constructor and reports
 * elements through element_start; the result is handed on to the manager, so the destructor leaves
 * it alone. Each piece made also draws a number from a counter shared by all handlers.
 */
#include "VemoFmodMusicXmlHandler.h"

#include "VemoFmodMusic.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlFormat.h"
#include "VemoXmlParser.h"

namespace vemo {

namespace {
// Every name this reader knows, named once: the warnings about unknown
// names read the same list.
Xml_Format format(typeid(Fmod_Music_Xml_Handler), "music file");
}  // namespace

// Comes after format and before the attribute names, which are built from it in this order.
const std::string Fmod_Music_Xml_Handler::music_element_ = format.element("Music");
const std::string Fmod_Music_Xml_Handler::music_name_attribute = format.attribute("Name", {music_element_});
const std::string Fmod_Music_Xml_Handler::music_musicfile_attribute = format.attribute("Musicfile", {music_element_});

// Counts up across all music files: the first piece gets 0, the next 1, so pieces get different
// sample slots.
int Fmod_Music_Xml_Handler::next_number_ = 0;

Fmod_Music_Xml_Handler::Fmod_Music_Xml_Handler(const std::string& filename, const std::string& resource_group,
                                               Fmod_Music_Manager* manager)
    : music_(nullptr), manager_(manager), resource_group_(resource_group) {
    try {
        Root::singleton()->xml_parser()->parse_xml_file(*this, filename, resource_group);
    } catch (...) {
        // The destructor will not run after this throw, so the piece must be freed here.
        delete music_;
        music_ = nullptr;
        throw;
    }
}

Fmod_Music_Xml_Handler::~Fmod_Music_Xml_Handler() = default;

const std::string& Fmod_Music_Xml_Handler::get_object_name() const { return music_->get_name(); }

void Fmod_Music_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes) {
    if (element == music_element_) element_music_start(attributes);
}

void Fmod_Music_Xml_Handler::element_end(const std::string& element) {
    if (element == music_element_) element_music_end();
}

void Fmod_Music_Xml_Handler::element_music_start(const Xml_Attributes& attributes) {
    const std::string name = attributes.get_value_as_string(music_name_attribute, "");
    const std::string file = attributes.get_value_as_string(music_musicfile_attribute, "");
    // The last "Music" element wins; an earlier piece is nobody's, so it goes
    // (its number stays taken).
    delete music_;
    // Prevents a second delete in the constructor's catch block should new throw.
    music_ = nullptr;
    music_ = new Fmod_Music(name, file, resource_group_, next_number_++, manager_);
}

}  // namespace vemo
