/*
 * Keeps a process-wide table from a reader's type to the format that describes its files. A format
 * enters itself on construction and leaves on destruction, and of() looks it up. The mutex guards
 * only the table, not a format's element list, so names should be added before other threads use
 * the format.
 */
#include "VemoXmlFormat.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <typeindex>
#include <utility>

#include "VemoXmlHandler.h"

namespace vemo {

namespace {

struct Registry {
    std::mutex mutex;
    // Not owned; each format removes its own entry.
    std::map<std::type_index, const Xml_Format*> formats;
};

// Formats register from static initialisers of other files: built on first use.
Registry& registry() {
    // Finished inside the first format's constructor, so it is destroyed after static formats,
    // whose destructors still use it.
    static Registry r;
    return r;
}

}  // namespace

Xml_Format::Xml_Format(const std::type_info& reader, std::string what, bool reader_refuses_unknown_elements)
    : reader_(reader), what_(std::move(what)), reader_refuses_unknown_elements_(reader_refuses_unknown_elements) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    // A later format for the same reader replaces the earlier one.
    registry().formats[std::type_index(reader_)] = this;
}

Xml_Format::~Xml_Format() {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto it = registry().formats.find(std::type_index(reader_));
    // The entry may belong to a newer format by now: if A and then B registered for one reader,
    // destroying A must leave B in place.
    if (it != registry().formats.end() && it->second == this) registry().formats.erase(it);
}

Xml_Format::Element& Xml_Format::element_named(const std::string& name) {
    for (Element& e : elements_)
        if (e.name == name) return e;
    // Growing the vector can move the elements, so references and pointers from earlier lookups do
    // not survive this.
    elements_.push_back(Element{name, {}});
    return elements_.back();
}

std::string Xml_Format::element(const std::string& name) {
    element_named(name);
    return name;
}

std::string Xml_Format::attribute(const std::string& name, std::initializer_list<std::string> elements) {
    for (const std::string& element : elements) {
        // Looked up again for each element, because adding the next one may invalidate this
        // reference.
        std::vector<std::string>& attributes = element_named(element).attributes;
        if (std::find(attributes.begin(), attributes.end(), name) == attributes.end()) attributes.push_back(name);
    }
    return name;
}

const Xml_Format::Element* Xml_Format::find(const std::string& element) const {
    for (const Element& e : elements_)
        if (e.name == element) return &e;
    return nullptr;
}

const Xml_Format* Xml_Format::of(const Xml_Handler& reader) { return of(typeid(reader)); }

const Xml_Format* Xml_Format::of(const std::type_info& reader) {
    std::lock_guard<std::mutex> lock(registry().mutex);
    // Matches the exact type: a class derived from a registered reader does not find its base's
    // format.
    auto it = registry().formats.find(std::type_index(reader));
    return it == registry().formats.end() ? nullptr : it->second;
}

}  // namespace vemo
