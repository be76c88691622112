#pragma once

#include "VemoExport.h"

#include <map>
#include <string>

#include "VemoUtility.h"

namespace vemo {

// The attributes of one element, by name. Index access follows the name order
// (shorter names first, then bytewise), not the order in the document.
class VEMO_API Xml_Attributes {
public:
    using Attribute_Map = std::map<std::string, std::string, vemo_utility::fast_less_compare>;

    Xml_Attributes() = default;
    Xml_Attributes(const Xml_Attributes&) = default;
    Xml_Attributes& operator=(const Xml_Attributes&) = default;
    virtual ~Xml_Attributes();

    // A name already present keeps its value; the new one is dropped.
    void insert(const std::string& name, const std::string& value);
    void erase(const std::string& name);
    bool exists(const std::string& name) const;

    // Throw xml_error for an index not below the number of attributes.
    const std::string& key(unsigned index) const;
    const std::string& value(unsigned index) const;
    // Throws xml_error for an absent name.
    const std::string& value(const std::string& name) const;

    // Each returns default_value when the name is absent; a present value that
    // does not convert throws xml_error.
    const std::string& get_value_as_string(const std::string& name, const std::string& default_value) const;
    // Accepts exactly "true", "1", "false" and "0".
    bool get_value_as_bool(const std::string& name, bool default_value) const;
    // Reads the leading number ("12abc" gives 12, "3.7" gives 3).
    int get_value_as_integer(const std::string& name, int default_value) const;
    float get_value_as_float(const std::string& name, float default_value) const;

private:
    Attribute_Map attributes_;
};

}  // namespace vemo
