/*
 * Turns the XML elements of one definition file into an Imageset, with all the parsing done during
 * construction. A caller then tests has_object() before taking the reference from get_object(),
 * which dereferences the pointer unchecked.
 */
#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoXmlHandler.h"

namespace vemo {

// Reads an imageset definition file in its constructor; get_object() is the
// imageset built, which the caller then owns.
class VEMO_API Imageset_Xml_Handler : public Xml_Handler {
public:
    Imageset_Xml_Handler(const std::string& filename, const std::string& resource_group);
    virtual ~Imageset_Xml_Handler();

    // Valid only when the file had an Imageset element.
    Imageset& get_object() const { return *imageset_; }
    const std::string& get_object_name() const;
    bool has_object() const { return imageset_ != nullptr; }

    // Runs while the constructor is still executing, so virtual dispatch stops at this class: an
    // override in a derived class would not be reached.
    virtual void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    virtual void element_end(const std::string& element) override;

    static const std::string imageset_element_;
    static const std::string image_element_;
    static const std::string imageset_name_attribute;
    static const std::string imageset_imagefile_attribute;
    static const std::string imageset_nativehorzres_attribute;
    static const std::string imageset_nativevertres_attribute;
    static const std::string image_name_attribute;
    static const std::string image_xpos_attribute;
    static const std::string image_ypos_attribute;
    static const std::string image_width_attribute;
    static const std::string image_height_attribute;

private:
    void element_imageset_start(const Xml_Attributes& attributes);
    void element_image_start(const Xml_Attributes& attributes);
    void element_imageset_end();

    // Must be null whenever no imageset was built, since has_object() tells the two cases apart by
    // this pointer alone.
    Imageset* imageset_;
    std::string resource_group_;
};

}  // namespace vemo
