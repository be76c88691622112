/*
 * Writes an XML document straight to a stream as the calls come in, keeping only the names of the
 * open elements on a stack. A start tag stays unfinished after open_tag(), so that attribute() can
 * still add to it; the next open_tag(), text() or close_tag() ends it. One error flag, set by a
 * failed stream or by an attribute() or close_tag() call out of order, turns later tag, attribute
 * and text calls into no-ops.
 */
#include "VemoXmlSerializer.h"

namespace vemo {

Xml_Serializer::Xml_Serializer(std::ostream& stream, unsigned indent_spaces)
    : error_(false),
      tag_count_(0),
      depth_(0),
      indent_spaces_(indent_spaces),
      start_tag_open_(false),
      last_was_text_(false),
      stream_(stream) {
    write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    stream_.flush();
    update_error();
}

Xml_Serializer::~Xml_Serializer() {
    if (!error_ || !tag_stack_.empty()) {
        stream_ << '\n';
        stream_.flush();
    }
}

void Xml_Serializer::write(const std::string& s) {
    // Written as a C string: output stops at the first zero byte.
    stream_ << s.c_str();
}

// Reached only while error_ is still false, so it can set the flag but never clears one set by an
// earlier call.
void Xml_Serializer::update_error() { error_ = stream_.fail() || stream_.bad(); }

void Xml_Serializer::indent_line() {
    for (unsigned i = 0, n = indent_spaces_ * depth_; i < n; ++i) stream_ << ' ';
}

Xml_Serializer& Xml_Serializer::open_tag(const std::string& name) {
    if (error_) return *this;
    ++tag_count_;
    if (start_tag_open_) write(">");
    if (!last_was_text_) {
        stream_ << '\n';
        stream_.flush();
        // depth_ still holds the parent's level here: with two indent spaces the root starts at
        // column 0 and its child at 2.
        indent_line();
    }
    write("<");
    write(name);
    write(" ");
    tag_stack_.push_back(name);
    ++depth_;
    start_tag_open_ = true;
    last_was_text_ = false;
    update_error();
    return *this;
}

Xml_Serializer& Xml_Serializer::attribute(const std::string& name, const std::string& value) {
    if (!start_tag_open_) error_ = true;
    if (error_) return *this;
    write(name);
    write("=\"");
    write(convert_entity_in_attribute(value));
    write("\" ");
    last_was_text_ = false;
    update_error();
    return *this;
}

Xml_Serializer& Xml_Serializer::text(const std::string& text) {
    if (error_) return *this;
    if (start_tag_open_) {
        write(">");
        start_tag_open_ = false;
    }
    write(convert_entity_in_text(text));
    last_was_text_ = true;
    update_error();
    return *this;
}

Xml_Serializer& Xml_Serializer::close_tag() {
    // Closing with nothing open is a call out of order.
    if (tag_stack_.empty()) error_ = true;
    if (error_) return *this;
    // Lowered before the indent, so that the end tag lines up with its start tag.
    --depth_;
    if (start_tag_open_) {
        write("/>");
    } else {
        // After text the end tag follows directly, since a line break here would become part of
        // the element's content.
        if (!last_was_text_) {
            stream_ << '\n';
            stream_.flush();
            indent_line();
        }
        write("</");
        write(tag_stack_.back());
        write(">");
    }
    start_tag_open_ = false;
    last_was_text_ = false;
    tag_stack_.pop_back();
    update_error();
    return *this;
}

// One pass over the input, so the '&' of an inserted reference is not escaped again.
std::string Xml_Serializer::convert_entity_in_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string Xml_Serializer::convert_entity_in_attribute(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\n': out += "\\n"; break;
            default: out += c; break;
        }
    }
    return out;
}

}  // namespace vemo
