/*
 * Reads an XML file through the resource provider, has the scanner check it against the limits,
 * lets TinyXML build its tree and walks that tree, turning it into handler calls. Elements are
 * reported in document order: the start with its attributes, then child elements and text as they
 * come, then the end. The raw data is unloaded whether parsing succeeds or throws, and an
 * exception from the handler passes on to the caller.
 */
#include "VemoTinyXMLParser.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>

#include "VemoDiagnostics.h"
#include "VemoException.h"
#include "VemoRawDataContainer.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "VemoTinyXMLScanner.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlHandler.h"

namespace vemo {

namespace {
const char* const source_file = "src/XmlParserModules/VemoTinyXMLParser";

// Names the file being read in the engine's warnings while it is read.
struct File_Scope {
    File_Scope(const Xml_Handler& handler, const std::string& filename, const std::string& group) {
        Diagnostics::begin_file(handler, filename, group);
    }
    ~File_Scope() { Diagnostics::end_file(); }
};
}  // namespace

TinyXml_Parser::TinyXml_Parser() { identifier_ = "Official tinyXML based parser module for vemo"; }

TinyXml_Parser::~TinyXml_Parser() = default;

bool TinyXml_Parser::initialise_impl() { return true; }

void TinyXml_Parser::cleanup_impl() {}

void TinyXml_Parser::parse_xml_file(Xml_Handler& handler, const std::string& filename,
                                    const std::string& resource_group) {
    Resource_Provider* provider = Root::singleton()->resource_provider();
    Raw_Data_Container container;
    provider->load_raw_data_container(filename, container, resource_group);
    const File_Scope scope(handler, filename, resource_group);

    try {
        // The file's bytes, a line feed and a terminating zero, then three more
        // zero bytes: TinyXML may step that far past the end (see the scanner).
        const std::size_t size = static_cast<std::size_t>(container.get_size());
        std::unique_ptr<char[]> buffer(new char[size + 5]);
        if (size != 0) std::memcpy(buffer.get(), container.get_data_ptr(), size);
        // The line feed matters when the root's end tag is the file's last byte: TinyXML skips
        // white space after it, and that skip gives a null pointer at the end of the text, which
        // would count as a failed parse.
        buffer[size] = '\n';
        std::memset(buffer.get() + size + 1, 0, 4);

        TiXmlDocument document;
        // The || keeps Parse() from running on a document over the limits, whose nesting could
        // overflow the stack. The depth limit also bounds the recursion of process_element()
        // below.
        if (TinyXml_Scanner::scan(buffer.get(), xml_file_limits).over_limit ||
            document.Parse(buffer.get()) == nullptr) {
            throw xml_error(filename + " an error occurred while parsing the xml document ", __LINE__,
                            source_file);
        }
        if (const TiXmlElement* root = document.RootElement()) process_element(handler, root);
    } catch (...) {
        provider->unload_raw_data_container(container);
        throw;
    }
    provider->unload_raw_data_container(container);
}

void TinyXml_Parser::process_element(Xml_Handler& handler, const TiXmlElement* element) {
    Xml_Attributes attributes;
    for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        attributes.insert(a->Name(), a->Value());
    }

    const std::string name = element->Value();
    if (Diagnostics::active()) {
        Diagnostics::Attribute_List list;
        for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
            list.emplace_back(a->Name(), a->Value());
        Diagnostics::element(name, list);
    }
    handler.element_start(name, attributes);

    for (const TiXmlNode* child = element->FirstChild(); child != nullptr; child = child->NextSibling()) {
        // Text includes CDATA sections, which TinyXML keeps as text nodes; comments, declarations
        // and unknown nodes match neither test and are skipped.
        if (const TiXmlElement* child_element = child->ToElement()) {
            process_element(handler, child_element);
        } else if (const TiXmlText* text = child->ToText()) {
            if (const char* value = text->Value()) handler.text(value);
        }
    }

    handler.element_end(name);
}

}  // namespace vemo
