/*
 * Sends whole documents through the XML parser held by Root and checks the callbacks, the errors
 * and the handling of the loaded file data. The fixture writes each document to f.xml in a scratch
 * directory, maps the resource group g to that directory and installs a counting provider; parse
 * then returns the callbacks as lines of text. Loads and unloads have to balance whether a parse
 * ends normally, with a parse error or with an exception from the handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VemoDefualtResourceProvider.h"
#include "VemoException.h"
#include "VemoRawDataContainer.h"
#include "VemoRoot.h"
#include "VemoTinyXMLParser.h"
#include "VemoXmlAttributes.h"
#include "VemoXmlHandler.h"
#include "support/ScratchFiles.h"

using namespace vemo;

namespace {

// Logs every callback as one line: "start a x=1", "text hi", "end a".
class Recording_Handler : public Xml_Handler {
public:
    void element_start(const std::string& element, const Xml_Attributes& attributes) override {
        std::string line = "start " + element;
        // Counts up until key throws for the first index past the end, which ends the loop.
        // Attributes are therefore logged in the order of the block, not of the document.
        for (unsigned i = 0;; ++i) {
            try {
                line += " " + attributes.key(i) + "=" + attributes.value(i);
            } catch (const xml_error&) {
                break;
            }
        }
        calls.push_back(line);
        // The line is already logged when this throws, so the refused element still shows up in
        // calls.
        if (element == throw_on) throw scene_error("handler refused " + element, 1, "test");
    }
    void element_end(const std::string& element) override { calls.push_back("end " + element); }
    void text(const std::string& text) override { calls.push_back("text " + text); }

    std::vector<std::string> calls;
    std::string throw_on;
};

// Counts loads and unloads, so every path out of a parse can be checked.
class Counting_Provider : public Default_Resource_Provider {
public:
    void load_raw_data_container(const std::string& filename, Raw_Data_Container& container,
                                 const std::string& group) override {
        // Counting follows the base call, so a load that throws is not counted and needs no
        // matching unload.
        Default_Resource_Provider::load_raw_data_container(filename, container, group);
        ++loads;
    }
    void unload_raw_data_container(Raw_Data_Container& container) override {
        Default_Resource_Provider::unload_raw_data_container(container);
        ++unloads;
    }
    int loads = 0;
    int unloads = 0;
};

class TinyXmlParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vemo_test::scratch_dir();
        previous_provider_ = root_.resource_provider();
        root_.set_resource_provider(&provider_);
        provider_.set_resource_group_directory("g", dir_.string());
    }
    // provider_ is declared after root_ and so is destroyed before it. Without this step root_
    // would be left with a pointer to a dead provider during its own destruction.
    void TearDown() override { root_.set_resource_provider(previous_provider_); }

    // Overwrites f.xml on each call, so one test can parse several documents in turn. If the parse
    // throws, the local handler and its log are lost; tests that need the log after an error use
    // their own handler.
    std::vector<std::string> parse(const std::string& content) {
        vemo_test::write_file(dir_ / "f.xml", content);
        Recording_Handler handler;
        root_.xml_parser()->parse_xml_file(handler, "f.xml", "g");
        return handler.calls;
    }

    std::string parse_error(const std::string& content) {
        // Only xml_error is caught. The file check makes sure that it came from the parser module
        // and not, for example, from an attribute lookup.
        try {
            parse(content);
        } catch (const xml_error& e) {
            EXPECT_STREQ(e.get_file(), "src/XmlParserModules/VemoTinyXMLParser");
            return e.what();
        }
        ADD_FAILURE() << "no xml_error for: " << content;
        return {};
    }

    Root root_;
    Counting_Provider provider_;
    Resource_Provider* previous_provider_ = nullptr;
    std::filesystem::path dir_;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(TinyXmlParserIdentityTest, IdentifierAndInitialiseFlag) {
    TinyXml_Parser parser;
    EXPECT_EQ(parser.get_identifier(), "Official tinyXML based parser module for vemo");
    EXPECT_TRUE(parser.initialise());
    // Both initialise and cleanup must tolerate a repeated call.
    EXPECT_TRUE(parser.initialise());
    parser.cleanup();
    parser.cleanup();
    TinyXml_Parser copy(parser);
    EXPECT_EQ(copy.get_identifier(), parser.get_identifier());
}

TEST_F(TinyXmlParserTest, RootCreatesTheTinyXmlModule) {
    ASSERT_NE(dynamic_cast<TinyXml_Parser*>(root_.xml_parser()), nullptr);
}

TEST_F(TinyXmlParserTest, DeliversElementsTextAndAttributesInDocumentOrder) {
    EXPECT_EQ(parse("<a x=\"1\">hi<b/>there</a>"),
              (Calls{"start a x=1", "text hi", "start b", "end b", "text there", "end a"}));
    EXPECT_EQ(provider_.loads, 1);
    EXPECT_EQ(provider_.unloads, 1);
}

TEST_F(TinyXmlParserTest, DeliversNestedSubtreesBeforeSiblingsAndDecodesReferences) {
    // White space between tags and comments give no callback, while CDATA arrives as ordinary text
    // with its markup intact. &#65; decodes to A. The attributes of s come out as b, zz because
    // the block sorts shorter names first.
    EXPECT_EQ(parse("<?xml version=\"1.0\"?>\n<!-- c -->\n<r>\n  <p n=\"a&amp;b&#65;&lt;\">\n    <q/>\n  </p>\n"
                    "  <!-- skipped -->\n  <![CDATA[raw <x>]]>\n  <s zz=\"2\" b=\"1\"/>\n</r>\n"),
              (Calls{"start r", "start p n=a&bA<", "start q", "end q", "end p", "text raw <x>",
                     "start s b=1 zz=2", "end s", "end r"}));
}

TEST_F(TinyXmlParserTest, DeliversOnlyTheFirstTopLevelElement) {
    EXPECT_EQ(parse("<a/><b/>"), (Calls{"start a", "end a"}));
    // No line end after the last tag.
    EXPECT_EQ(parse("<a>t</a>"), (Calls{"start a", "text t", "end a"}));
}

TEST_F(TinyXmlParserTest, DocumentWithoutElementGivesNoCallback) {
    // A document holding just a declaration or a comment is accepted and yields nothing, unlike an
    // empty file, which is a parse error.
    EXPECT_TRUE(parse("<?xml version=\"1.0\"?>").empty());
    EXPECT_TRUE(parse("<!-- only a comment -->").empty());
    EXPECT_EQ(provider_.unloads, provider_.loads);
}

TEST_F(TinyXmlParserTest, MalformedEmptyOrTruncatedDocumentsThrowWithTheFileName) {
    const std::string message = "f.xml an error occurred while parsing the xml document ";
    for (const char* bad : {"", "   \n  ", "<a><b></a>", "<a x=\"1></a>", "<a>", "<a><b/", "text only",
                            "<a></b>", "<a x=\"1\" x=\"2\"/>"}) {
        EXPECT_EQ(parse_error(bad), message) << "document: " << bad;
    }
    // Nine documents, each loaded once and unloaded again although the parse threw.
    EXPECT_EQ(provider_.loads, 9);
    EXPECT_EQ(provider_.unloads, 9);
    // The module is unchanged and parses the next file.
    EXPECT_EQ(parse("<ok/>"), (Calls{"start ok", "end ok"}));
}

TEST_F(TinyXmlParserTest, HandlerErrorsPassThroughUnchangedAndEndTheWalk) {
    vemo_test::write_file(dir_ / "f.xml", "<a><b><c/></b><d/></a>");
    Recording_Handler handler;
    handler.throw_on = "b";
    try {
        root_.xml_parser()->parse_xml_file(handler, "f.xml", "g");
        FAIL() << "handler error swallowed";
    } catch (const scene_error& e) {
        EXPECT_STREQ(e.what(), "handler refused b");
    }
    // Nothing follows the refused element: not its child c, not its own end, not its sibling d.
    EXPECT_EQ(handler.calls, (Calls{"start a", "start b"}));
    EXPECT_EQ(provider_.unloads, provider_.loads);
}

TEST_F(TinyXmlParserTest, MissingFileIsTheProvidersError) {
    Recording_Handler handler;
    try {
        root_.xml_parser()->parse_xml_file(handler, "missing.xml", "g");
        FAIL() << "no error";
    } catch (const resource_error& e) {
        EXPECT_EQ(std::string(e.what()), dir_.string() + "/missing.xml does not exist");
    }
    EXPECT_TRUE(handler.calls.empty());
    // The load never completed, so an unload here would release data that was not there.
    EXPECT_EQ(provider_.loads, 0);
    EXPECT_EQ(provider_.unloads, 0);
}

TEST_F(TinyXmlParserTest, NestingTooDeepForTheStackIsAParseError) {
    // Each level carries a > and a comment opening inside quoted values, so a depth count that
    // ignores quotes would go wrong.
    auto nested = [](int depth, const std::string& inner) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<a x='>' y=\"<!--\">";
        s += inner;
        for (int i = 0; i < depth; ++i) s += "</a>";
        return s;
    };
    // 1024 levels give 1024 starts and 1024 ends; b adds two calls and the CDATA text one, the
    // comment none. b lies one level deeper but is empty and still passes, whereas 1025 nested
    // pairs do not.
    EXPECT_EQ(parse(nested(1024, "<b/><!-- <c> --><![CDATA[<d>]]>")).size(), 2u * 1024 + 3);
    EXPECT_EQ(parse_error(nested(1025, "")), "f.xml an error occurred while parsing the xml document ");
    EXPECT_EQ(parse_error("<?x > " + nested(100000, "") + " ?>"),
              "f.xml an error occurred while parsing the xml document ");
    EXPECT_EQ(provider_.unloads, provider_.loads);
}

// Documents that once reached TinyXML's recursion (and overflowed the stack)
// because the depth check read the markup differently from TinyXML, and
// documents whose tree or attribute checks would cost without bound.
TEST_F(TinyXmlParserTest, HostileDocumentsAreParseErrors) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string deep = repeat("<a>", 100000);
    struct Case {
        const char* what;
        std::string text;
    };
    // In the three cases with end tags, TinyXML reads those tags as part of a character, so the
    // elements nest 100000 deep instead of following one another. With UTF-8 in force, \xE0 starts
    // a three-byte character and takes "</" with it; an unfinished reference runs on to the next
    // semicolon.
    const Case cases[] = {
        {"behind an unknown tag", "<1 <x>" + deep},
        {"inside an element after an unknown tag", "<r><1 <x>" + deep},
        {"end tags a UTF-8 lead byte swallows", "<?xml version=\"1.0\"?>" + repeat("<a>\xE0</a>", 100000)},
        {"end tags a character reference swallows", repeat("<a>&#</a>#;", 100000)},
        {"end tags a hexadecimal reference swallows", repeat("<a>&#x</a>x;", 100000)},
        {"more elements than the tree may hold", "<r>" + repeat("<a/>", 600000) + "</r>"},
        {"more attributes than one element may hold", [] {
             // The names differ because a repeated attribute is an error of its own and would hide
             // the limit.
             std::string s = "<a";
             for (int i = 0; i < 5000; ++i) s += " x" + std::to_string(i) + "=''";
             return s + "/>";
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_error(c.text), "f.xml an error occurred while parsing the xml document ") << c.what;
    }
    EXPECT_EQ(provider_.unloads, provider_.loads);
    // A UTF-8 lead byte at the end of the file: TinyXML steps past the text's
    // end, into the zero bytes after it.
    EXPECT_EQ(parse_error("<?xml version=\"1.0\"?><a x=\"\xF0"), "f.xml an error occurred while parsing the xml document ");
    // Within the limits all is delivered.
    std::string wide = "<a";
    // 1000 attributes on one element pass where the 5000 above are refused. The two calls are the
    // start and the end of a.
    for (int i = 0; i < 1000; ++i) wide += " x" + std::to_string(i) + "=''";
    EXPECT_EQ(parse(wide + "/>").size(), 2u);
}
