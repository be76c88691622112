#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoPrerequisites.h"

namespace vemo {

// Base of the XML parser modules. Root owns one; every reader goes through it.
class VEMO_API Xml_Parser {
public:
    Xml_Parser();
    Xml_Parser(const Xml_Parser&) = default;
    Xml_Parser& operator=(const Xml_Parser&) = default;
    // Does not call cleanup.
    virtual ~Xml_Parser();

    // Reads filename of resource_group through Root's resource provider and
    // delivers the document to handler; returns once all of it was delivered.
    virtual void parse_xml_file(Xml_Handler& handler, const std::string& filename,
                                const std::string& resource_group) = 0;

    // Calls initialise_impl once until it succeeds; returns whether it has.
    bool initialise();
    // Calls cleanup_impl if initialised.
    void cleanup();
    const std::string& get_identifier() const { return identifier_; }

protected:
    virtual bool initialise_impl() = 0;
    virtual void cleanup_impl() = 0;

    std::string identifier_;
    bool initialised_;
};

}  // namespace vemo
