/*
 * Checks the exact bytes Xml_Serializer writes to a stream, and that it goes silent once a call
 * comes out of order or the stream fails. Most tests keep the serializer in an inner block and
 * compare the output after it, so whatever the destructor writes is included. A stream buffer with
 * a fixed capacity stands in for a failing device.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "VemoXmlSerializer.h"

using namespace vemo;

namespace {
// The constructor writes this by itself, so a serializer that fails before its first tag leaves
// just this text. The blank line after it in the expected output comes with the first open_tag.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A stream buffer that accepts a fixed number of characters, then fails.
class Limited_Buffer : public std::streambuf {
public:
    explicit Limited_Buffer(std::size_t limit) : limit_(limit) {}
    const std::string& str() const { return data_; }

protected:
    // No put area is set up, so characters arrive here one by one and the limit takes effect at an
    // exact position. Returning eof makes the ostream record the failure, which the serializer can
    // then see.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (data_.size() >= limit_) return traits_type::eof();
        data_ += traits_type::to_char_type(c);
        return c;
    }

private:
    std::size_t limit_;
    std::string data_;
};
}  // namespace

TEST(XmlSerializerTest, WritesTheDocumentLayout) {
    std::ostringstream out;
    {
        Xml_Serializer xml(out, 2);
        EXPECT_TRUE(xml);
        EXPECT_FALSE(!xml);
        EXPECT_EQ(xml.get_tag_count(), 0u);
        xml.open_tag("Config").attribute("Version", "1");
        xml.open_tag("Render").attribute("Width", "800").close_tag();
        xml.open_tag("Caption").text("Hello & welcome").close_tag();
        xml.close_tag();
        // The count covers tags opened so far, not tags still open, so closing them does not lower
        // it.
        EXPECT_EQ(xml.get_tag_count(), 3u);
        EXPECT_TRUE(xml);
    }
    EXPECT_EQ(out.str(), declaration +
                             "\n"
                             "<Config Version=\"1\" >\n"
                             "  <Render Width=\"800\" />\n"
                             "  <Caption >Hello &amp; welcome</Caption>\n"
                             "</Config>\n");
}

TEST(XmlSerializerTest, TextAndChildrenMixWithoutLineBreaks) {
    std::ostringstream out;
    {
        Xml_Serializer xml(out, 0);
        // Text in a keeps b on the same line. Nothing but a child has been written into b, so c
        // and the end tag of b each start a new line.
        xml.open_tag("a").text("x").open_tag("b").open_tag("c").close_tag().close_tag().text("y").close_tag();
        xml.open_tag("e").close_tag();
    }
    EXPECT_EQ(out.str(), declaration + "\n<a >x<b >\n<c />\n</b>y</a>\n<e />\n");
}

TEST(XmlSerializerTest, EscapesTextAndAttributesDifferently) {
    std::ostringstream out;
    {
        Xml_Serializer xml(out, 4);
        // The five markup characters are escaped alike in both places. A line feed becomes a
        // backslash and an n in an attribute but stays as it is in text, and UTF-8 bytes pass
        // through.
        xml.open_tag("t").attribute("v", "a\"b&c'd<e>f\ng\xc3\xa9").text("<tag> 'q' \"w\" &\nnext\xc3\xa9").close_tag();
    }
    EXPECT_EQ(out.str(), declaration +
                             "\n<t v=\"a&quot;b&amp;c&apos;d&lt;e&gt;f\\ng\xc3\xa9\" >"
                             "&lt;tag&gt; &apos;q&apos; &quot;w&quot; &amp;\nnext\xc3\xa9</t>\n");
}

TEST(XmlSerializerTest, StringsStopAtTheirFirstZeroByte) {
    std::ostringstream out;
    {
        Xml_Serializer xml(out, 1);
        // The explicit lengths carry the zero byte into the strings; a plain literal would already
        // end there and the test would show nothing.
        xml.open_tag("t").attribute("v", std::string("ab\0cd", 5)).text(std::string("x\0y", 3)).close_tag();
    }
    EXPECT_EQ(out.str(), declaration + "\n<t v=\"ab\" >x</t>\n");
}

TEST(XmlSerializerTest, CallsOutOfOrderSetTheErrorAndStopAllOutput) {
    const struct {
        const char* name;
        void (*misuse)(Xml_Serializer&);
        const char* written;
    } cases[] = {
        {"attribute first", [](Xml_Serializer& x) { x.attribute("a", "1"); }, ""},
        {"attribute after text", [](Xml_Serializer& x) { x.open_tag("a").text("t").attribute("b", "1"); }, "\n<a >t"},
        {"attribute after child", [](Xml_Serializer& x) { x.open_tag("a").open_tag("b").close_tag().attribute("c", "1"); },
         "\n<a >\n    <b />"},
        {"close with nothing open", [](Xml_Serializer& x) { x.open_tag("a").close_tag().close_tag(); }, "\n<a />"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        {
            Xml_Serializer xml(out, 4);
            c.misuse(xml);
            EXPECT_TRUE(!xml) << c.name;
            EXPECT_FALSE(xml) << c.name;
            const unsigned count = xml.get_tag_count();
            // After the error even open_tag must neither write nor count, although it would be a
            // valid call on a fresh serializer.
            xml.open_tag("z").attribute("q", "1").text("more").close_tag().close_tag();
            EXPECT_EQ(xml.get_tag_count(), count) << c.name;
        }
        // With everything closed, the failed serializer writes no final line feed.
        const bool open_left = std::string(c.name) == "attribute after text" || std::string(c.name) == "attribute after child";
        EXPECT_EQ(out.str(), declaration + c.written + (open_left ? "\n" : "")) << c.name;
    }
}

TEST(XmlSerializerTest, StreamFailureSetsTheError) {
    // Six characters are just enough for "\n<abc ", so open_tag succeeds and the first letter of
    // the attribute name is refused.
    Limited_Buffer buffer(declaration.size() + 6);
    std::ostream out(&buffer);
    {
        Xml_Serializer xml(out, 2);
        EXPECT_TRUE(xml);
        xml.open_tag("abc");
        EXPECT_TRUE(xml);
        xml.attribute("long_attribute", "value");
        EXPECT_TRUE(!xml);
        xml.close_tag();
    }
    EXPECT_EQ(buffer.str(), declaration + "\n<abc ");

    // With no room at all the declaration itself fails, so the error is set as soon as the
    // constructor returns.
    Limited_Buffer none(0);
    std::ostream dead(&none);
    Xml_Serializer xml(dead, 2);
    EXPECT_TRUE(!xml);
}
