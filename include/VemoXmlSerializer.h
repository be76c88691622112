#pragma once

#include "VemoExport.h"

#include <ostream>
#include <string>
#include <vector>

namespace vemo {

// Writes an XML document element by element, escaping values and indenting
// nested elements. Never throws: the first failed write (or an attribute with
// no start tag open) sets an error state in which every call does nothing.
class VEMO_API Xml_Serializer {
public:
    // Writes the XML declaration line.
    Xml_Serializer(std::ostream& stream, unsigned indent_spaces);
    // Ends the output with a line feed; elements still open are not closed.
    virtual ~Xml_Serializer();
    Xml_Serializer(const Xml_Serializer&) = delete;
    Xml_Serializer& operator=(const Xml_Serializer&) = delete;

    Xml_Serializer& open_tag(const std::string& name);
    // Only directly after open_tag or another attribute.
    Xml_Serializer& attribute(const std::string& name, const std::string& value);
    Xml_Serializer& text(const std::string& text);
    // Closes the innermost open element; with none open it sets the error.
    Xml_Serializer& close_tag();

    unsigned get_tag_count() const { return tag_count_; }
    operator bool() const { return !error_; }
    bool operator!() const { return error_; }

private:
    static std::string convert_entity_in_text(const std::string& text);
    static std::string convert_entity_in_attribute(const std::string& value);
    void indent_line();
    void write(const std::string& s);
    void update_error();

    bool error_;
    unsigned tag_count_;
    unsigned depth_;
    unsigned indent_spaces_;
    bool start_tag_open_;
    bool last_was_text_;
    std::ostream& stream_;
    std::vector<std::string> tag_stack_;
};

}  // namespace vemo
