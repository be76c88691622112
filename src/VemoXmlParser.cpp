/*
 * Guards a parser module's set-up and clean-up with one flag, so a failed initialise() can be
 * retried and cleanup() runs only after success.
 */
#include "VemoXmlParser.h"

namespace vemo {

Xml_Parser::Xml_Parser()
    : identifier_("Unknown Xml parser (vendor did not set the ID string!)"), initialised_(false) {}

Xml_Parser::~Xml_Parser() = default;

bool Xml_Parser::initialise() {
    if (!initialised_) initialised_ = initialise_impl();
    return initialised_;
}

void Xml_Parser::cleanup() {
    if (initialised_) {
        cleanup_impl();
        initialised_ = false;
    }
}

}  // namespace vemo
