#pragma once

#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

namespace vemo {

class Xml_Handler;

// The elements of one kind of XML file and the attributes each may carry, as
// its reader names them. A reader defines its name constants through its
// format, so a name it reads is a name the warnings know: there is no second
// list to forget. Formats register under their reader's type and are found
// from the reader alone.
class Xml_Format {
public:
    struct Element {
        std::string name;
        std::vector<std::string> attributes;
    };

    // what: the kind of file as a user says it ("imageset file"). When the
    // reader throws for elements it does not know, the warnings leave them to it.
    Xml_Format(const std::type_info& reader, std::string what, bool reader_refuses_unknown_elements = false);
    ~Xml_Format();
    Xml_Format(const Xml_Format&) = delete;
    Xml_Format& operator=(const Xml_Format&) = delete;

    // Adds an element and returns its name, for the reader's constant.
    std::string element(const std::string& name);
    // Adds an attribute to each of the elements (adding those not yet named)
    // and returns its name, for the reader's constant.
    std::string attribute(const std::string& name, std::initializer_list<std::string> elements);

    const std::string& what() const { return what_; }
    bool reader_refuses_unknown_elements() const { return reader_refuses_unknown_elements_; }
    // In the order they were named.
    const std::vector<Element>& elements() const { return elements_; }
    const Element* find(const std::string& element) const;

    // The format registered for the reader's exact type, or null.
    static const Xml_Format* of(const Xml_Handler& reader);
    static const Xml_Format* of(const std::type_info& reader);

private:
    Element& element_named(const std::string& name);

    const std::type_info& reader_;
    const std::string what_;
    const bool reader_refuses_unknown_elements_;
    std::vector<Element> elements_;
};

}  // namespace vemo
