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

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

Image* Imageset_Manager::string_to_image(const std::string& reference) {
    if (reference.empty()) return nullptr;
    // Read as sscanf(" set:%127s image:%127s") reads it, without its cost (a
    // sprite looks its plate up whenever the plate changes). A reference that
    // does not scan leaves the missing names empty, and the lookups below
    // report them.
    const char* p = reference.c_str();
    auto skip = [&] {
        while (is_space(*p)) ++p;
    };
    auto literal = [&](const char* text) {
        for (; *text; ++text, ++p) {
            if (*p != *text) return false;
        }
        return true;
    };
    auto word = [&](std::string* out) {
        skip();
        const char* begin = p;
        while (*p && !is_space(*p) && p - begin < 127) ++p;
        out->assign(begin, p);
        return p != begin;
    };
    std::string imageset, image;
    skip();
    if (literal("set:") && word(&imageset)) {
        skip();
        if (literal("image:")) word(&image);
    }
    return &get_imageset(imageset)->get_image(image);
}

Resource* Imageset_Manager::create_resource_impl(const std::string& filename,
                                                 const std::string& resource_group) {
    Imageset_Xml_Handler handler(filename, resource_group);
    return handler.has_object() ? &handler.get_object() : nullptr;
}

}  // namespace vemo
