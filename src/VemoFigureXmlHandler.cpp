/*
 * Builds a Figure from an XML file, all within the constructor. The parser calls back
 * element_start and element_end, which pick a step by element name. figure_ and animation_ carry
 * the context from one call to the next: a Figure must come before its Plate and Animation
 * elements, and a KeyFrame needs an open Animation. The finished figure is left to the caller,
 * since the destructor does not delete it.
 */
#include "VemoFigureXmlHandler.h"

#include "VemoAnimation.h"
#include "VemoException.h"
#include "VemoFigure.h"
#include "VemoRoot.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlFormat.h"
#include "VemoXmlParser.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoFigureXmlHandler";

// Every name this reader knows, named once: the warnings about unknown
// names read the same list.
Xml_Format format(typeid(Figure_Xml_Handler), "figure file");
}

// Statics in one source file are initialised from top to bottom. The format must come first, then
// the elements, then the attributes that take them; an attribute moved above its element would
// read a string not yet constructed.
const std::string Figure_Xml_Handler::figure_element_ = format.element("Figure");
const std::string Figure_Xml_Handler::plate_element_ = format.element("Plate");
const std::string Figure_Xml_Handler::animation_element_ = format.element("Animation");
const std::string Figure_Xml_Handler::keyframe_element_ = format.element("KeyFrame");
// Name is registered separately for Figure, Plate and Animation, because each registration lists
// the elements it is valid for.
const std::string Figure_Xml_Handler::figure_name_attribute = format.attribute("Name", {figure_element_});
const std::string Figure_Xml_Handler::figure_width_attribute = format.attribute("Width", {figure_element_});
const std::string Figure_Xml_Handler::figure_height_attribute = format.attribute("Height", {figure_element_});
const std::string Figure_Xml_Handler::plate_name_attribute = format.attribute("Name", {plate_element_});
const std::string Figure_Xml_Handler::plate_value_attribute = format.attribute("Value", {plate_element_});
const std::string Figure_Xml_Handler::animation_name_attribute = format.attribute("Name", {animation_element_});
const std::string Figure_Xml_Handler::animation_duration_attribute = format.attribute("Duration", {animation_element_});
const std::string Figure_Xml_Handler::animation_count_attribute = format.attribute("Count", {animation_element_});
const std::string Figure_Xml_Handler::keyframe_value_attribute = format.attribute("Value", {keyframe_element_});
const std::string Figure_Xml_Handler::keyframe_time_attribute = format.attribute("Time", {keyframe_element_});

// Both pointers must be null before parsing starts, as the callbacks test them and the catch block
// deletes figure_ even when no Figure was reached. The cleanup has to be here because a
// constructor that throws never gets its destructor run.
Figure_Xml_Handler::Figure_Xml_Handler(const std::string& filename, const std::string& resource_group)
    : figure_(nullptr), animation_(nullptr), resource_group_(resource_group) {
    try {
        Root::singleton()->xml_parser()->parse_xml_file(*this, filename, resource_group);
    } catch (...) {
        // A half-read figure never reaches the manager.
        delete figure_;
        figure_ = nullptr;
        throw;
    }
}

Figure_Xml_Handler::~Figure_Xml_Handler() {}

// Needs a figure, so it must not be called for a file without a Figure element.
const std::string& Figure_Xml_Handler::get_object_name() const { return figure_->get_name(); }

// An element with any other name matches no branch and is skipped without an error.
void Figure_Xml_Handler::element_start(const std::string& element, const Xml_Attributes& attributes) {
    if (element == figure_element_)
        element_figure_start(attributes);
    else if (element == plate_element_)
        element_plate_start(attributes);
    else if (element == animation_element_)
        element_animation_start(attributes);
    else if (element == keyframe_element_)
        element_keyframe_start(attributes);
}

void Figure_Xml_Handler::element_end(const std::string& element) {
    if (element == figure_element_)
        element_figure_end();
    else if (element == plate_element_)
        element_plate_end();
    else if (element == animation_element_)
        element_animation_end();
    else if (element == keyframe_element_)
        element_keyframe_end();
}

void Figure_Xml_Handler::element_figure_start(const Xml_Attributes& attributes) {
    const std::string name = attributes.get_value_as_string(figure_name_attribute, "");
    // The size is read as whole numbers and then widened, so a Width of 64 becomes 64.0 and a
    // missing one 0.
    const int width = attributes.get_value_as_integer(figure_width_attribute, 0);
    const int height = attributes.get_value_as_integer(figure_height_attribute, 0);
    // A second Figure element takes over; the first one would otherwise be lost.
    delete figure_;
    // Cleared before the new figure is made: if that throws, the constructor's catch block would
    // otherwise delete the old figure twice. animation_ pointed into the deleted figure, so it
    // goes too.
    figure_ = nullptr;
    animation_ = nullptr;
    figure_ = new Figure(name, static_cast<float>(width), static_cast<float>(height));
}

void Figure_Xml_Handler::element_plate_start(const Xml_Attributes& attributes) {
    if (!figure_) throw xml_error("Attempt to access null object.", __LINE__, source_file);
    const std::string name = attributes.get_value_as_string(plate_name_attribute, "");
    const std::string value = attributes.get_value_as_string(plate_value_attribute, "");
    // A repeated plate name throws in define_plate, which ends the reading instead of keeping
    // either value.
    figure_->define_plate(name, value);
}

void Figure_Xml_Handler::element_animation_start(const Xml_Attributes& attributes) {
    if (!figure_) throw xml_error("Attempt to access null object.", __LINE__, source_file);
    const std::string name = attributes.get_value_as_string(animation_name_attribute, "");
    const float duration = attributes.get_value_as_float(animation_duration_attribute, 0.0f);
    const int count = attributes.get_value_as_integer(animation_count_attribute, 0);
    // The figure owns the animation and the handler only borrows it for the key frames that
    // follow. A repeated name replaces the earlier animation along with its frames.
    animation_ = figure_->create_animation(name, duration, count);
}

void Figure_Xml_Handler::element_keyframe_start(const Xml_Attributes& attributes) {
    // Reached with null before the first Animation and again after each one closes.
    if (!animation_) throw xml_error("Attempt to access null object.", __LINE__, source_file);
    const std::string value = attributes.get_value_as_string(keyframe_value_attribute, "");
    const float time = attributes.get_value_as_float(keyframe_time_attribute, 0.0f);
    animation_->define_frame(time, value);
}

void Figure_Xml_Handler::element_figure_end() {}

void Figure_Xml_Handler::element_plate_end() {}

// Only the borrowed pointer is dropped, so a later KeyFrame outside an Animation throws instead of
// being added to the previous one.
void Figure_Xml_Handler::element_animation_end() { animation_ = nullptr; }

void Figure_Xml_Handler::element_keyframe_end() {}

}  // namespace vemo
