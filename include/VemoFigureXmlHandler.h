/*
 * Turns the elements of a figure file into a Figure with its plates and animations. Parsing runs
 * inside the constructor and comes back through element_start and element_end, with figure_ and
 * animation_ keeping state between those callbacks. Afterwards the caller asks has_object() before
 * get_object(), which dereferences the pointer unchecked.
 */
#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"
#include "VemoXmlHandler.h"

namespace vemo {

// Reads a figure definition file in its constructor; get_object() is the
// figure built, which the caller then owns.
class VEMO_API Figure_Xml_Handler : public Xml_Handler {
public:
    // Callbacks made during construction reach this class's overrides, not those of a class
    // derived from it.
    Figure_Xml_Handler(const std::string& filename, const std::string& resource_group);
    virtual ~Figure_Xml_Handler();

    // Valid only when the file had a Figure element.
    Figure& get_object() const { return *figure_; }
    const std::string& get_object_name() const;
    bool has_object() const { return figure_ != nullptr; }

    // Attributes come only with the start call; the end call has just the name.
    virtual void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    virtual void element_end(const std::string& element) override;

    static const std::string figure_element_;
    static const std::string plate_element_;
    static const std::string animation_element_;
    static const std::string keyframe_element_;
    static const std::string figure_name_attribute;
    static const std::string figure_width_attribute;
    static const std::string figure_height_attribute;
    static const std::string plate_name_attribute;
    static const std::string plate_value_attribute;
    static const std::string animation_name_attribute;
    static const std::string animation_duration_attribute;
    static const std::string animation_count_attribute;
    static const std::string keyframe_value_attribute;
    static const std::string keyframe_time_attribute;

private:
    void element_figure_start(const Xml_Attributes& attributes);
    void element_plate_start(const Xml_Attributes& attributes);
    void element_animation_start(const Xml_Attributes& attributes);
    void element_keyframe_start(const Xml_Attributes& attributes);
    void element_figure_end();
    void element_plate_end();
    void element_animation_end();
    void element_keyframe_end();

    Figure* figure_;
    // A keyframe arrives in a callback of its own, so the animation it belongs to must be
    // remembered here.
    Animation* animation_;
    std::string resource_group_;
};

}  // namespace vemo
