// The XML reader's guard against TinyXML itself: for any text, the scanner
// and TinyXML must agree on whether it parses and on how deeply its elements
// nest (for a document that fails, TinyXML keeps the elements it had begun,
// so its tree shows how deep the parse went). Texts the scanner finds deeper
// than TinyXML can take on this stack are not given to TinyXML: if the scanner
// ever reads one too shallow, TinyXML's stack overflow is the finding.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "XmlParserModules/VemoTinyXMLScanner.h"

namespace {

int element_depth(const TiXmlDocument& document) {
    int deepest = 0;
    int depth = 0;
    const TiXmlNode* node = document.FirstChild();
    // Walked without recursion, elements counted on the way down.
    while (node) {
        if (node->ToElement() && depth + 1 > deepest) deepest = depth + 1;
        if (node->ToElement() && node->FirstChild()) {
            ++depth;
            node = node->FirstChild();
            continue;
        }
        while (node && !node->NextSibling()) {
            node = node->Parent();
            if (node == &document) return deepest;
            --depth;
        }
        if (node) node = node->NextSibling();
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Laid out as the engine lays out a file: a line feed, then zero bytes.
    std::vector<char> text(size + 5, '\0');
    if (size) std::memcpy(text.data(), data, size);
    text[size] = '\n';

    const vemo::TinyXml_Scanner::Result scanned = vemo::TinyXml_Scanner::scan(text.data(), {1 << 30, 1 << 30, 1 << 30});
    if (scanned.depth > 2000) return 0;
    TiXmlDocument document;
    const bool parses = document.Parse(text.data()) != nullptr;
    const int depth = element_depth(document);
    if (scanned.parses != parses || scanned.depth != depth) std::abort();
    return 0;
}
