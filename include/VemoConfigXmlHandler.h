#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoXmlHandler.h"

namespace vemo {

// Reads the configuration file: "Root" sets Root's options, "Render" the
// render system's; "VemoConfig", "Sound" and "Music" are accepted and ignored.
// Elements are matched by name wherever they stand; any other name throws.
class VEMO_API Config_Xml_Handler : public Xml_Handler {
public:
    Config_Xml_Handler() = default;
    ~Config_Xml_Handler() override;

    void element_start(const std::string& element, const Xml_Attributes& attributes) override;

    static const std::string vemo_config_element_;
    static const std::string vemo_root_element_;
    static const std::string vemo_render_element_;
    static const std::string vemo_sound_element_;
    static const std::string vemo_music_element_;
    static const std::string fps_attribute_;
    static const std::string width_attribute_;
    static const std::string height_attribute_;
    static const std::string deactivated_attribute_;
    static const std::string hidemouse_attribute_;
    static const std::string zbuffer_attribute_;
    static const std::string texturefilter_attribute_;
    static const std::string caption_attribute_;
    static const std::string value_attribute_;
    static const std::string enable_attribute_;
    // Render's window attributes: Root::window_settings() (docs/windows.md).
    static const std::string window_attribute_;
    static const std::string resizable_attribute_;
    static const std::string min_width_attribute_;
    static const std::string min_height_attribute_;
    static const std::string scale_attribute_;
    static const std::string bar_color_attribute_;
    static const std::string alt_enter_attribute_;

private:
    void handle_root_element(const Xml_Attributes& attributes);
    void handle_render_element(const Xml_Attributes& attributes);
    void handle_sound_element(const Xml_Attributes& attributes);
    void handle_music_element(const Xml_Attributes& attributes);
};

}  // namespace vemo
