#pragma once

namespace vemo {

// Follows TinyXML's own parse of a document step for step, without building
// it and without recursion: TinyXML recurses once per nesting level while it
// parses (and again when it frees the tree), so a deep enough document
// overflows the stack before TinyXML can refuse it. The scanner tells how
// deep TinyXML would go, for every input, and stops early at the limits.
class TinyXml_Scanner {
public:
    struct Result {
        bool parses = false;      // TinyXML's parse would return an end position
        int depth = 0;            // the deepest element nesting TinyXML's parse reaches
        bool over_limit = false;  // stopped at a limit below
    };

    struct Limits {
        int max_depth;       // elements with content open at once (TinyXML's recursion)
        int max_attributes;  // on one element (TinyXML checks each against all earlier ones)
        int max_nodes;       // elements, attributes, texts and other nodes together (TinyXML's tree)
    };

    // TinyXML steps over the whole length a UTF-8 lead byte announces, even
    // past the end of the text, so the text's terminating zero byte must be
    // followed by three more.
    static Result scan(const char* text, const Limits& limits);
};

// What the engine's parser module lets through, in every XML file it reads.
// TinyXML parses, and frees, nested elements recursively, so a document nested
// deeply enough overflows the stack; it checks each attribute of an element
// against all earlier ones; its tree takes about 200 bytes a node. No
// definition file comes near these limits. docs/file-formats.md lists them.
constexpr TinyXml_Scanner::Limits xml_file_limits = {1024, 1024, 500000};

}  // namespace vemo
