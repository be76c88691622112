/*
 * Builds a font from a definition file while the XML parser reports its elements. The constructor
 * runs the whole parse, so the font is complete when it returns. A Font element creates an
 * Image_Font or an Outline_Font according to its Type, and the Letter and Fallback elements after
 * it add to that font. type_ remembers which kind was made, and the casts further down rely on it.
 * If anything throws during the parse, the font is deleted and the exception goes on to the
 * caller.
 */
#include "VemoFontXmlHandler.h"

#include "VemoException.h"
#include "VemoImageFont.h"
#include "VemoOutlineFont.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlFormat.h"
#include "VemoXmlParser.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoFontXmlHandler";

// Every name this reader knows, named once: the warnings about unknown
// names read the same list.
Xml_Format format(typeid(Font_Xml_Handler), "font file");
}

// These are initialised from top to bottom, so format must stand above them and an element's name
// above the attributes that list it. That is why fallback_element_ comes before
// font_file_attribute.
const std::string Font_Xml_Handler::font_element_ = format.element("Font");
const std::string Font_Xml_Handler::letter_element_ = format.element("Letter");
const std::string Font_Xml_Handler::font_name_attribute = format.attribute("Name", {font_element_});
const std::string Font_Xml_Handler::font_type_attribute = format.attribute("Type", {font_element_});
const std::string Font_Xml_Handler::font_width_attribute = format.attribute("Width", {font_element_});
const std::string Font_Xml_Handler::font_height_attribute = format.attribute("Height", {font_element_});
const std::string Font_Xml_Handler::letter_codepoint_attribute = format.attribute("Codepoint", {letter_element_});
const std::string Font_Xml_Handler::letter_value_attribute = format.attribute("Value", {letter_element_});
const std::string Font_Xml_Handler::fallback_element_ = format.element("Fallback");
const std::string Font_Xml_Handler::font_file_attribute = format.attribute("File", {font_element_, fallback_element_});
const std::string Font_Xml_Handler::font_size_attribute = format.attribute("Size", {font_element_});
const std::string Font_Xml_Handler::font_outline_attribute = format.attribute("Outline", {font_element_});

namespace {
// A file named in a definition file is found beside it.
std::string beside(const std::string& definition, const std::string& file) {
    // Either kind of slash counts: "fonts/menu.font" and "menu.ttf" give "fonts/menu.ttf". A
    // definition without a folder leaves the file name as it is.
    const std::size_t slash = definition.find_last_of("/\\");
    return slash == std::string::npos ? file : definition.substr(0, slash + 1) + file;
}
}  // namespace

Font_Xml_Handler::Font_Xml_Handler(const std::string& filename, const std::string& resource_group)
    : font_(nullptr), resource_group_(resource_group), filename_(filename) {
    try {
        Root::singleton()->xml_parser()->parse_xml_file(*this, filename, resource_group);
    } catch (...) {
        // A half-read font never reaches the manager.
        delete font_;
        font_ = nullptr;
        throw;
    }
}

// font_ is not deleted here: after a successful parse it belongs to whoever created the handler,
// as in Font_Manager::create_resource_impl().
Font_Xml_Handler::~Font_Xml_Handler() {}

// Needs a font: a file whose Font element is absent or of an unknown Type leaves font_ null.
const std::string& Font_Xml_Handler::get_object_name() const { return font_->get_name(); }

// Elements with other names are passed over without an error.
void Font_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes) {
    if (element == font_element_)
        element_font_start(attributes);
    else if (element == letter_element_)
        element_letter_start(attributes);
    else if (element == fallback_element_)
        element_fallback_start(attributes);
}

void Font_Xml_Handler::element_end(const std::string& element) {
    if (element == font_element_)
        element_font_end();
    else if (element == letter_element_)
        element_letter_end();
}

void Font_Xml_Handler::element_font_start(const Xml_Attributes& attributes) {
    type_ = attributes.get_value_as_string(font_type_attribute, "");
    const std::string name = attributes.get_value_as_string(font_name_attribute, "");
    const int width = attributes.get_value_as_integer(font_width_attribute, 0);
    const int height = attributes.get_value_as_integer(font_height_attribute, 0);
    if (type_ == "Pixmap") {
        // A second Font element takes over; the first one would otherwise be lost.
        delete font_;
        // Cleared before the new font is made: should its constructor throw, the constructor's
        // catch block would otherwise delete the old font a second time.
        font_ = nullptr;
        font_ = new Image_Font(name, width, height);
    } else if (type_ == "Outline") {
        const std::string file = attributes.get_value_as_string(font_file_attribute, "");
        const int size = attributes.get_value_as_integer(font_size_attribute, 0);
        const int outline = attributes.get_value_as_integer(font_outline_attribute, 0);
        // Checked before the old font is deleted and before any path is built, since beside()
        // would turn an empty name into the bare folder.
        if (file.empty()) throw xml_error("Outline font \"" + name + "\" names no File", __LINE__, source_file);
        delete font_;
        font_ = nullptr;
        auto* font = new Outline_Font(name, beside(filename_, file), resource_group_, size, outline);
        // Stored before set_line_height() is called, so the catch block frees the font if that
        // call throws.
        font_ = font;
        font->set_line_height(height);
    }
}

void Font_Xml_Handler::element_fallback_start(const Xml_Attributes& attributes) {
    // Fallbacks belong to an outline font; elsewhere they mean nothing.
    if (type_ != "Outline" || !font_) return;
    const std::string file = attributes.get_value_as_string(font_file_attribute, "");
    if (file.empty()) throw xml_error("Fallback of font \"" + font_->get_name() + "\" names no File", __LINE__, source_file);
    static_cast<Outline_Font*>(font_)->add_fallback(beside(filename_, file), resource_group_);
}

void Font_Xml_Handler::element_letter_start(const Xml_Attributes& attributes) {
    // A Letter ahead of any font is an error, while a Letter inside an outline font is ignored.
    if (!font_) throw xml_error("Attempt to access null object.", __LINE__, source_file);
    if (type_ != "Pixmap") return;
    const int codepoint = attributes.get_value_as_integer(letter_codepoint_attribute, 0);
    const std::string value = attributes.get_value_as_string(letter_value_attribute, "");
    // Only the low byte is kept, as letters are looked up by char: 65 and 321 (256 + 65) both
    // define 'A'.
    static_cast<Image_Font*>(font_)->define_letter(static_cast<char>(codepoint & 0xFF), value);
}

void Font_Xml_Handler::element_font_end() {}

void Font_Xml_Handler::element_letter_end() {}

}  // namespace vemo
