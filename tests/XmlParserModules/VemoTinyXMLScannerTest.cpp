/*
 * Holds TinyXml_Scanner against the TinyXML library itself. Each document in the first test is
 * padded, scanned and then parsed by TiXmlDocument, and both must agree on whether it parses and
 * how deep its elements nest. The second test gives the scanner small limits on depth, attributes
 * and nodes and checks documents that stay within them or go past them.
 */
#include "XmlParserModules/VemoTinyXMLScanner.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

using vemo::TinyXml_Scanner;

namespace {

// Far beyond what the documents below reach, so the scan has to run its full course and over_limit
// must stay false.
const TinyXml_Scanner::Limits unlimited = {1 << 30, 1 << 30, 1 << 30};

// The text as the engine lays it out: a line feed, then four zero bytes.
std::vector<char> padded(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\n');
    // A UTF-8 lead byte can move TinyXML four bytes ahead at once. From a final \xF0 that step
    // passes the line feed and two zeros and lands on the third zero, still inside the buffer.
    buffer.insert(buffer.end(), 4, '\0');
    return buffer;
}

// How deeply the elements TinyXML built nest; a failed parse keeps the
// elements it had begun.
int element_depth(const TiXmlNode* node, int depth) {
    // Called with the document and 0, "<a><b/></a>" gives 2. Text, comments and declarations add
    // no level.
    int deepest = depth;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement()) deepest = std::max(deepest, element_depth(child, depth + 1));
    }
    return deepest;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct Case {
    const char* what;
    std::string text;
};

}  // namespace

// The scanner follows TinyXML's own reading, so it must agree with TinyXML on
// every document, above all on those where a simpler reading of the markup
// goes wrong.
TEST(TinyXml_Scanner, AgreesWithTinyXmlOnWhetherADocumentParsesAndHowDeepItGoes) {
    // Many entries depend on where TinyXML ends a token. It takes "<1 <x>" as one unknown tag up
    // to the first >, so x is never opened and needs no end tag. With a declaration, \xE0 swallows
    // the "</" of the first end tag and the second one closes b; without it, the first closes b
    // and the second makes the document fail.
    const Case cases[] = {
        {"plain", "<a x=\"1\"><b/>text<c></c></a>"},
        {"an unknown tag holds a tag TinyXML never opens", "<r><1 <x><a><b></b></a></r>"},
        {"an unknown tag at the top", "<1 <x>" + repeat("<a>", 50) + repeat("</a>", 50)},
        {"a UTF-8 lead byte swallows an end tag", "<?xml version=\"1.0\"?><a><b>\xE0</b></b></a>"},
        {"without a declaration the same byte is one character", "<a><b>\xE0</b></b></a>"},
        {"a legacy encoding keeps bytes single", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b>\xE0</b></b></a>"},
        {"an encoding written as a reference", "<?xml encoding=\"&#85;TF-8\"?><a><b>\xE0</b></b></a>"},
        {"an empty encoding means UTF-8", "<?xml encoding=\"&#0;x\"?><a><b>\xE0</b></b></a>"},
        {"a lead byte swallows a closing quote", "<?xml version=\"1.0\"?><a x=\"\xE0\"\"><b/>\"></a>"},
        {"a decimal reference runs to the next semicolon", "<a><b>&#</b>#;</b></a>"},
        {"a hexadecimal reference skips what precedes its last x", "<a>&#x<b>x;</a>"},
        {"a reference without a semicolon fails", "<a>&#12</a>"},
        {"a reference with a bad digit fails", "<a>&#1z2;</a>"},
        {"quoted attribute values hold markup", "<a x='>' y=\"<b>\"><c/></a>"},
        {"an unquoted attribute value", "<a x=1 y=two/>"},
        {"a quote inside an unquoted value fails", "<a x=1\"/>"},
        {"a repeated attribute fails", "<a x=\"1\" x=\"2\"/>"},
        {"CDATA holds markup", "<a><![CDATA[<b><c>]]></a>"},
        {"a comment holds markup", "<a><!-- <b> <c> --></a>"},
        {"a declaration inside an element", "<a><?xml version=\"1>\"?><b/></a>"},
        {"a doctype ends at its first >", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>"},
        {"byte order marks are white space in UTF-8", "\xEF\xBB\xBF<a>\xEF\xBB\xBF<b/>\xEF\xBF\xBE</a>"},
        {"a byte order mark inside a tag", "\xEF\xBB\xBF<\xEF\xBB\xBF" "a/>"},
        {"an end tag may have white space before >", "<a><b></b \n></a>"},
        {"an end tag that only starts like the right one", "<ab><a></ab></a></ab>"},
        {"several top-level elements", "<a><b/></a><c><d><e/></d></c>"},
        {"text at the top ends the document", "<a/>text<b><c/></b>"},
        {"an unterminated element", "<a><b>"},
        {"an unterminated comment", "<a><!-- "},
        {"an unterminated CDATA", "<a><![CDATA[ x"},
        {"an unterminated declaration", "<?xml version=\"1\""},
        {"a tag cut after its name", "<a"},
        {"a lone <", "<"},
        {"white space only", " \t\r\n"},
        {"a lead byte at the very end", "<?xml version=\"1.0\"?><a x=\"\xF0"},
        {"a lead byte before the end of text", "<?xml version=\"1.0\"?><a>\xF4"},
        {"deep nesting", repeat("<a>", 3000) + repeat("</a>", 3000)},
        {"deep nesting behind an unknown tag", "<1 <x>" + repeat("<a x='>'>", 2000) + repeat("</a>", 2000)},
    };
    for (const Case& c : cases) {
        const std::vector<char> text = padded(c.text);
        const TinyXml_Scanner::Result scanned = TinyXml_Scanner::scan(text.data(), unlimited);
        TiXmlDocument document;
        const bool parses = document.Parse(text.data()) != nullptr;
        EXPECT_EQ(scanned.parses, parses) << c.what;
        // Depth is compared for failed documents too, so the scanner has to count the elements
        // TinyXML had begun before it gave up.
        EXPECT_EQ(scanned.depth, element_depth(&document, 0)) << c.what;
        EXPECT_FALSE(scanned.over_limit) << c.what;
    }
}

TEST(TinyXml_Scanner, StopsAtEachLimit) {
    struct Limit_Case {
        const char* what;
        std::string text;
        TinyXml_Scanner::Limits limits;
        bool over;
    };
    // The limits are open elements, attributes of one element, and nodes in total. An empty
    // element does not count as open, so b may sit inside four open ones. Attributes count as
    // nodes: a, its b, the text, the comment and d make exactly 5, and adding e makes 6. Nodes
    // outside an element count as well, so three comments and d exceed 3.
    const Limit_Case cases[] = {
        {"open elements up to the limit, an empty one inside", repeat("<a>", 4) + "<b/>" + repeat("</a>", 4),
         {4, 10, 100}, false},
        {"one open element more", repeat("<a>", 5) + repeat("</a>", 5), {4, 10, 100}, true},
        {"deeper than the limit behind an unknown tag", "<1 <x>" + repeat("<a>", 5) + repeat("</a>", 5),
         {4, 10, 100}, true},
        {"deeper than the limit in a document that fails later", repeat("<a>", 5), {4, 10, 100}, true},
        {"attributes up to the limit", "<a b='' c='' d=''/>", {4, 3, 100}, false},
        {"one attribute more", "<a b='' c='' d='' e=''/>", {4, 3, 100}, true},
        {"nodes up to the limit", "<a b=''>t<!--c--><d/></a>", {4, 10, 5}, false},
        {"one node more", "<a b=''>t<!--c--><d/><e/></a>", {4, 10, 5}, true},
        {"nodes at the top count", "<!--a--><!--b--><!--c--><d/>", {4, 10, 3}, true},
    };
    for (const Limit_Case& c : cases) {
        const std::vector<char> text = padded(c.text);
        const TinyXml_Scanner::Result scanned = TinyXml_Scanner::scan(text.data(), c.limits);
        EXPECT_EQ(scanned.over_limit, c.over) << c.what;
        // Going past a limit also has to read as a failed parse, even for a well-formed document,
        // so a caller that looks at parses alone still refuses it.
        if (c.over) {
            EXPECT_FALSE(scanned.parses) << c.what;
        }
    }
}
