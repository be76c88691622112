/*
 * Reads an imageset XML file into an Imageset in one pass that runs inside the constructor. The
 * parser calls back into element_start, where an Imageset element creates the object and each
 * Image element after it adds one rectangle. The parser comes from the Root singleton, so Root
 * must exist before a handler is built. The result stays in imageset_, and the code that fetches
 * it also takes over its ownership.
 */
#include "VemoImagesetXmlHandler.h"

#include "VemoException.h"
#include "VemoImageset.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlFormat.h"
#include "VemoXmlParser.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoImagesetXmlHandler";

// Every name this reader knows, named once: the warnings about unknown
// names read the same list.
Xml_Format format(typeid(Imageset_Xml_Handler), "imageset file");
}

// Statics in one source file are initialised in order of definition, so format has to stand above
// these constants, and the two element names above the attributes that refer to them.
const std::string Imageset_Xml_Handler::imageset_element_ = format.element("Imageset");
const std::string Imageset_Xml_Handler::image_element_ = format.element("Image");
const std::string Imageset_Xml_Handler::imageset_name_attribute = format.attribute("Name", {imageset_element_});
const std::string Imageset_Xml_Handler::imageset_imagefile_attribute =
    format.attribute("Imagefile", {imageset_element_});
const std::string Imageset_Xml_Handler::imageset_nativehorzres_attribute =
    format.attribute("NativeHorzRes", {imageset_element_});
const std::string Imageset_Xml_Handler::imageset_nativevertres_attribute =
    format.attribute("NativeVertRes", {imageset_element_});
// Same spelling as the Imageset's own name attribute, registered apart because it belongs to the
// Image element.
const std::string Imageset_Xml_Handler::image_name_attribute = format.attribute("Name", {image_element_});
const std::string Imageset_Xml_Handler::image_xpos_attribute = format.attribute("XPos", {image_element_});
const std::string Imageset_Xml_Handler::image_ypos_attribute = format.attribute("YPos", {image_element_});
const std::string Imageset_Xml_Handler::image_width_attribute = format.attribute("Width", {image_element_});
const std::string Imageset_Xml_Handler::image_height_attribute = format.attribute("Height", {image_element_});

Imageset_Xml_Handler::Imageset_Xml_Handler(const std::string& filename,
                                           const std::string& resource_group)
    : imageset_(nullptr), resource_group_(resource_group) {
    // A destructor does not run when its constructor throws, so a partly built imageset has to be
    // freed here.
    try {
        Root::singleton()->xml_parser()->parse_xml_file(*this, filename, resource_group);
    } catch (...) {
        // A half-read imageset never reaches the manager.
        delete imageset_;
        imageset_ = nullptr;
        throw;
    }
}

// Deletes nothing: Imageset_Manager passes the object's address on after the handler is gone.
Imageset_Xml_Handler::~Imageset_Xml_Handler() {}

// Valid only once an Imageset element has been read; imageset_ is null until then.
const std::string& Imageset_Xml_Handler::get_object_name() const { return imageset_->get_name(); }

void Imageset_Xml_Handler::element_start(const std::string& element,
                                         const Xml_Attributes& attributes) {
    if (element == image_element_)
        element_image_start(attributes);
    else if (element == imageset_element_)
        element_imageset_start(attributes);
}

void Imageset_Xml_Handler::element_end(const std::string& element) {
    if (element == imageset_element_) element_imageset_end();
}

void Imageset_Xml_Handler::element_imageset_start(const Xml_Attributes& attributes) {
    const std::string name = attributes.get_value_as_string(imageset_name_attribute, "");
    const std::string image_file = attributes.get_value_as_string(imageset_imagefile_attribute, "");
    const float native_height =
        static_cast<float>(attributes.get_value_as_integer(imageset_nativevertres_attribute, 0));
    const float native_width =
        static_cast<float>(attributes.get_value_as_integer(imageset_nativehorzres_attribute, 0));
    // A second Imageset element takes over; the first one would otherwise be lost.
    delete imageset_;
    // Cleared before the new object is built: if that throws, the constructor's catch block
    // deletes imageset_, and a stale pointer would be freed twice.
    imageset_ = nullptr;
    imageset_ = new Imageset(name, image_file, resource_group_, Size(native_width, native_height));
}

void Imageset_Xml_Handler::element_image_start(const Xml_Attributes& attributes) {
    // An Image ahead of the first Imageset has nothing to join.
    if (!imageset_) throw xml_error("Attempt to access null object.", __LINE__, source_file);
    const std::string name = attributes.get_value_as_string(image_name_attribute, "");
    const float x = static_cast<float>(attributes.get_value_as_integer(image_xpos_attribute, 0));
    const float y = static_cast<float>(attributes.get_value_as_integer(image_ypos_attribute, 0));
    const int width = attributes.get_value_as_integer(image_width_attribute, 0);
    const int height = attributes.get_value_as_integer(image_height_attribute, 0);
    // The file gives a position and a size, while Rect takes edges: XPos 10 with Width 32 runs
    // from 10 to 42.
    imageset_->define_image(name, Rect(x, y, x + static_cast<float>(width), y + static_cast<float>(height)));
}

void Imageset_Xml_Handler::element_imageset_end() {}

}  // namespace vemo
