#include "VemoFontManager.h"

#include "VemoFont.h"
#include "VemoFontXmlHandler.h"

namespace vemo {

Font_Manager::Font_Manager() {
    resource_type_ = "font";
    file_pattern_ = "*.font";
}

Font_Manager::~Font_Manager() {}

Font* Font_Manager::get_font(const std::string& name) { return static_cast<Font*>(get_resource(name)); }

Resource* Font_Manager::create_resource_impl(const std::string& filename,
                                             const std::string& resource_group) {
    Font_Xml_Handler handler(filename, resource_group);
    return handler.has_object() ? &handler.get_object() : nullptr;
}

}  // namespace vemo
