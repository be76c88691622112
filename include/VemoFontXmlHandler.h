#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoXmlHandler.h"

namespace vemo {

// Reads a font definition file in its constructor; get_object() is the font
// built, which the caller then owns.
class VEMO_API Font_Xml_Handler : public Xml_Handler {
public:
    Font_Xml_Handler(const std::string& filename, const std::string& resource_group);
    virtual ~Font_Xml_Handler();

    // Valid only when a font was created.
    Font& get_object() const { return *font_; }
    const std::string& get_object_name() const;
    bool has_object() const { return font_ != nullptr; }

    virtual void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    virtual void element_end(const std::string& element) override;

    static const std::string font_element_;
    static const std::string letter_element_;
    static const std::string font_name_attribute;
    static const std::string font_type_attribute;
    static const std::string font_width_attribute;
    static const std::string font_height_attribute;
    static const std::string letter_codepoint_attribute;
    static const std::string letter_value_attribute;
    // Outline fonts (Type "Outline"): the font file beside the definition
    // file, its size in pixels, an outline width, and Fallback elements.
    static const std::string fallback_element_;
    static const std::string font_file_attribute;
    static const std::string font_size_attribute;
    static const std::string font_outline_attribute;

private:
    void element_font_start(const Xml_Attributes& attributes);
    void element_letter_start(const Xml_Attributes& attributes);
    void element_font_end();
    void element_letter_end();
    void element_fallback_start(const Xml_Attributes& attributes);

    Font* font_;
    std::string type_;
    std::string resource_group_;
    std::string filename_;
};

}  // namespace vemo
