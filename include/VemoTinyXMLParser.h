#pragma once

#include "VemoExport.h"

#include "VemoXmlParser.h"

class TiXmlElement;

namespace vemo {

// The parser module over TinyXML: reads the whole file, builds the tree, then
// walks the first top-level element in document order.
class VEMO_API TinyXml_Parser : public Xml_Parser {
public:
    TinyXml_Parser();
    TinyXml_Parser(const TinyXml_Parser&) = default;
    TinyXml_Parser& operator=(const TinyXml_Parser&) = default;
    ~TinyXml_Parser() override;

    void parse_xml_file(Xml_Handler& handler, const std::string& filename,
                        const std::string& resource_group) override;

protected:
    bool initialise_impl() override;
    void cleanup_impl() override;

private:
    void process_element(Xml_Handler& handler, const TiXmlElement* element);
};

}  // namespace vemo
