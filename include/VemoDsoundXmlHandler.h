#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoXmlHandler.h"

namespace vemo {

class DSound;
class DSound_Manager;

// Reads a sound definition file ("*.sound"): a "Sound" element naming the
// sound ("Name") and its Ogg Vorbis file ("Soundfile").
class VEMO_API DSound_Xml_Handler : public Xml_Handler {
public:
    static const std::string sound_element_;
    static const std::string sound_name_attribute;
    static const std::string sound_soundfile_attribute;

    // Parses the file at once through Root's parser module.
    DSound_Xml_Handler(const std::string& filename, const std::string& resource_group, DSound_Manager* manager);
    virtual ~DSound_Xml_Handler();

    // The sound built; only when has_object(). The caller takes it over.
    DSound& get_object() const { return *sound_; }
    bool has_object() const { return sound_ != nullptr; }
    const std::string& get_object_name() const;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    void element_end(const std::string& element) override;

private:
    void element_sound_start(const Xml_Attributes& attributes);
    void element_sound_end() {}

    DSound* sound_;
    DSound_Manager* manager_;
    std::string resource_group_;
};

}  // namespace vemo
