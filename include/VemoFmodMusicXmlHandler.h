#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoXmlHandler.h"

namespace vemo {

class Fmod_Music;
class Fmod_Music_Manager;

// Reads a music definition file ("*.music"): a "Music" element naming the
// piece ("Name") and its music file ("Musicfile"). Every piece read in the
// process takes the next number of one counter.
class VEMO_API Fmod_Music_Xml_Handler : public Xml_Handler {
public:
    static const std::string music_element_;
    static const std::string music_name_attribute;
    static const std::string music_musicfile_attribute;

    // Parses the file at once through Root's parser module.
    Fmod_Music_Xml_Handler(const std::string& filename, const std::string& resource_group,
                           Fmod_Music_Manager* manager);
    virtual ~Fmod_Music_Xml_Handler();

    // The piece built; only when has_object(). The caller takes it over.
    Fmod_Music& get_object() const { return *music_; }
    bool has_object() const { return music_ != nullptr; }
    const std::string& get_object_name() const;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;
    void element_end(const std::string& element) override;

private:
    void element_music_start(const Xml_Attributes& attributes);
    void element_music_end() {}

    static int next_number_;

    Fmod_Music* music_;
    Fmod_Music_Manager* manager_;
    std::string resource_group_;
};

}  // namespace vemo
