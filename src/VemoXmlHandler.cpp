#include "VemoXmlHandler.h"

namespace vemo {

Xml_Handler::~Xml_Handler() = default;

void Xml_Handler::element_start(const std::string& /*element*/, const Xml_Attributes& /*attributes*/) {}

void Xml_Handler::element_end(const std::string& /*element*/) {}

void Xml_Handler::text(const std::string& /*text*/) {}

}  // namespace vemo
