// The XML writer the definition files go through: vemo's serializer.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace assets {

// Stand-in with the serializer's interface until the engine's one is linked.
class Xml_Writer {
public:
    Xml_Writer(std::ostream& stream, unsigned indent_spaces);
    ~Xml_Writer();
    Xml_Writer& open_tag(const std::string& name);
    Xml_Writer& attribute(const std::string& name, const std::string& value);
    Xml_Writer& close_tag();
    explicit operator bool() const { return !error_; }

private:
    void indent();
    static std::string escape(const std::string& value);
    std::ostream& stream_;
    unsigned indent_spaces_;
    bool error_ = false;
    bool start_tag_open_ = false;
    std::vector<std::string> tags_;
};

}  // namespace assets
