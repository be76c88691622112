#include "VemoImagesetManager.h"

#include <cstdio>

#include "VemoImageset.h"
#include "VemoImagesetXmlHandler.h"

namespace vemo {

Imageset_Manager::Imageset_Manager() {
    resource_type_ = "imageset";
    file_pattern_ = "*.imageset";
}

Imageset_Manager::~Imageset_Manager() {}

Imageset* Imageset_Manager::get_imageset(const std::string& name) {
    return static_cast<Imageset*>(get_resource(name));
}

Image* Imageset_Manager::string_to_image(const std::string& reference) {
    if (reference.empty()) return nullptr;
    // A reference that does not scan leaves the missing names empty, and the
    // lookups below report them.
    char imageset[128] = {0};
    char image[128] = {0};
    std::sscanf(reference.c_str(), " set:%127s image:%127s", imageset, image);
    return &get_imageset(imageset)->get_image(image);
}

Resource* Imageset_Manager::create_resource_impl(const std::string& filename,
                                                 const std::string& resource_group) {
    Imageset_Xml_Handler handler(filename, resource_group);
    return handler.has_object() ? &handler.get_object() : nullptr;
}

}  // namespace vemo
