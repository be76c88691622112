/*
 * Streams indented XML straight to the output, holding just the stack of open tag names. A start
 * tag is left unfinished so attributes can follow, and the next open_tag or close_tag completes
 * it. The first error latches and turns later calls into no-ops, so a chain needs only one check
 * at the end.
 */
#include "Xml_Writer.h"

namespace assets {

Xml_Writer::Xml_Writer(std::ostream& stream, unsigned indent_spaces) : stream_(stream), indent_spaces_(indent_spaces) {
    stream_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    error_ = !stream_;
}

Xml_Writer::~Xml_Writer() {
    if (!error_) stream_ << '\n';
}

void Xml_Writer::indent() {
    stream_ << '\n' << std::string(indent_spaces_ * tags_.size(), ' ');
}

Xml_Writer& Xml_Writer::open_tag(const std::string& name) {
    if (error_) return *this;
    if (start_tag_open_) stream_ << '>';
    indent();
    stream_ << '<' << name << ' ';
    tags_.push_back(name);
    start_tag_open_ = true;
    error_ = !stream_;
    return *this;
}

Xml_Writer& Xml_Writer::attribute(const std::string& name, const std::string& value) {
    // Once a child has been opened and closed, the parent takes no more attributes: this becomes
    // an error.
    if (!start_tag_open_) error_ = true;
    if (error_) return *this;
    stream_ << name << "=\"" << escape(value) << "\" ";
    error_ = !stream_;
    return *this;
}

Xml_Writer& Xml_Writer::close_tag() {
    if (error_ || tags_.empty()) {
        error_ = true;
        return *this;
    }
    const std::string name = tags_.back();
    // Popped before indenting, so the end tag lines up with its start tag.
    tags_.pop_back();
    if (start_tag_open_) {
        stream_ << "/>";
    } else {
        indent();
        stream_ << "</" << name << '>';
    }
    start_tag_open_ = false;
    error_ = !stream_;
    return *this;
}

// Works on single characters in one pass, so the ampersands it adds are not escaped again.
std::string Xml_Writer::escape(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace assets
