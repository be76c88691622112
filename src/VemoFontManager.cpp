/*
 * Keeps fonts by name within resource groups, both those read from *.font files through
 * Font_Xml_Handler and those handed over ready-made with add_font().
 */
#include "VemoFontManager.h"

#include "VemoException.h"
#include "VemoFont.h"
#include "VemoFontXmlHandler.h"

namespace vemo {

Font_Manager::Font_Manager() {
    resource_type_ = "font";
    file_pattern_ = "*.font";
}

Font_Manager::~Font_Manager() {}

Font* Font_Manager::get_font(const std::string& name) { return static_cast<Font*>(get_resource(name)); }

namespace {
const char* const source_file = "src/VemoFontManager";
}

void Font_Manager::add_font(Font& font, const std::string& resource_group) {
    auto group = groups_.find(resource_group);
    // Both checks come before any change, so a throw leaves the tables as they were.
    if (group == groups_.end())
        throw resource_error(resource_group + " resource group is not declared", __LINE__, source_file);
    if (resources_.count(font.get_name()))
        throw resource_error(font.get_name() + " font name is taken", __LINE__, source_file);
    resources_[font.get_name()] = &font;
    group->second[font.get_name()] = &font;
    added_.insert(&font);
}

void Font_Manager::remove_font(Font& font) {
    // Fonts that did not come through add_font() are left alone, and a second removal does
    // nothing.
    if (!added_.erase(&font)) return;
    for (auto& group : groups_) {
        auto it = group.second.find(font.get_name());
        // The pointer is compared too, so another font listed under the same name stays.
        if (it != group.second.end() && it->second == &font) group.second.erase(it);
    }
    auto it = resources_.find(font.get_name());
    if (it != resources_.end() && it->second == &font) resources_.erase(it);
}

Resource* Font_Manager::create_resource_impl(const std::string& filename,
                                             const std::string& resource_group) {
    Font_Xml_Handler handler(filename, resource_group);
    // The handler's destructor does not delete the font, so the pointer outlives this local
    // handler.
    return handler.has_object() ? &handler.get_object() : nullptr;
}

}  // namespace vemo
