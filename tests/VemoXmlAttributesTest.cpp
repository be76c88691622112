/*
 * Pins down how Xml_Attributes stores named strings and gives them back by name, by index, or
 * converted to string, bool, integer or float. The tests fill small blocks by hand, so no XML
 * document is involved. Where a call has to fail, it runs through xml_error_message, which turns
 * the thrown xml_error into its text for an exact comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "VemoException.h"
#include "VemoXmlAttributes.h"

using namespace vemo;

namespace {

// Also checks that the error names the expected source file. If f returns normally, the test is
// marked as failed and an empty string comes back; an exception of another type is not caught
// here.
std::string xml_error_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const xml_error& e) {
        EXPECT_STREQ(e.get_file(), "src/VemoXmlAttributes");
        return e.what();
    }
    ADD_FAILURE() << "no xml_error thrown";
    return {};
}

}  // namespace

TEST(XmlAttributesTest, FirstInsertWinsAndEraseRemoves) {
    Xml_Attributes a;
    a.insert("a", "1");
    a.insert("a", "2");
    EXPECT_EQ(a.value("a"), "1");
    EXPECT_TRUE(a.exists("a"));
    a.erase("a");
    a.erase("missing");
    EXPECT_FALSE(a.exists("a"));
    EXPECT_EQ(xml_error_message([&] { a.value("a"); }), "a no value exists for an attribute named.");
}

TEST(XmlAttributesTest, IndexFollowsShorterFirstThenBytewiseOrder) {
    Xml_Attributes a;
    a.insert("bb", "x");
    a.insert("a", "y");
    a.insert("c", "z");
    a.insert("\xe9", "high");  // bytes above 127 sort after ASCII
    // Inserted as bb, a, c, \xe9, the keys come back as a, c, \xe9, bb: length decides first, so
    // bb ends up last although b sorts before c.
    EXPECT_EQ(a.key(0), "a");
    EXPECT_EQ(a.key(1), "c");
    EXPECT_EQ(a.key(2), "\xe9");
    EXPECT_EQ(a.key(3), "bb");
    EXPECT_EQ(a.value(3u), "x");
    const std::string out_of_range = "The specified index is out of range for this Xml_Attributes block.";
    EXPECT_EQ(xml_error_message([&] { a.key(4); }), out_of_range);
    EXPECT_EQ(xml_error_message([&] { a.value(4u); }), out_of_range);
    EXPECT_EQ(xml_error_message([] { Xml_Attributes().key(0); }), out_of_range);
}

TEST(XmlAttributesTest, CopiesAreIndependent) {
    Xml_Attributes a;
    a.insert("x", "1");
    Xml_Attributes b(a);
    b.insert("y", "2");
    a = a;
    // b was copied before it received y, so finding y in a would mean that the two share storage.
    EXPECT_FALSE(a.exists("y"));
    a = b;
    EXPECT_EQ(a.value("y"), "2");
}

TEST(XmlAttributesTest, StringDefaultsOnlyWhenAbsent) {
    Xml_Attributes a;
    a.insert("empty", "");
    EXPECT_EQ(a.get_value_as_string("empty", "dflt"), "");
    EXPECT_EQ(a.get_value_as_string("none", "dflt"), "dflt");
}

TEST(XmlAttributesTest, BoolAcceptsExactlyFourValues) {
    Xml_Attributes a;
    a.insert("t", "true");
    a.insert("one", "1");
    a.insert("f", "false");
    a.insert("zero", "0");
    // In these four checks the default is the opposite of the expected result, so a lookup that
    // merely returned the default would fail.
    EXPECT_TRUE(a.get_value_as_bool("t", false));
    EXPECT_TRUE(a.get_value_as_bool("one", false));
    EXPECT_FALSE(a.get_value_as_bool("f", true));
    EXPECT_FALSE(a.get_value_as_bool("zero", true));
    EXPECT_TRUE(a.get_value_as_bool("absent", true));
    EXPECT_FALSE(a.get_value_as_bool("absent", false));

    // The match is exact in case, blanks and digits. A present but unreadable value throws instead
    // of falling back to the default.
    for (const char* bad : {"TRUE", "yes", "", " true", "01", "False"}) {
        Xml_Attributes b;
        b.insert("v", bad);
        EXPECT_EQ(xml_error_message([&] { b.get_value_as_bool("v", true); }),
                  "failed to convert attribute with value to bool.")
            << "value '" << bad << "'";
    }
}

TEST(XmlAttributesTest, IntegerReadsTheLeadingNumber) {
    // Leading white space is skipped, and reading stops at the first character that cannot
    // continue an integer, so "3.7" gives 3. The smallest int is written as a subtraction because
    // 2147483648 does not fit in an int.
    const struct {
        const char* value;
        int expected;
    } cases[] = {{" 12abc", 12}, {"-5", -5}, {"3.7", 3}, {"+8", 8}, {"\t\n 42", 42},
                 {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto& c : cases) {
        Xml_Attributes a;
        a.insert("n", c.value);
        EXPECT_EQ(a.get_value_as_integer("n", -1), c.expected) << "value '" << c.value << "'";
    }
    Xml_Attributes a;
    EXPECT_EQ(a.get_value_as_integer("n", 77), 77);

    // 2147483648 is one more than the largest int: overflow is a failed conversion, not a clamped
    // value.
    for (const char* bad : {"abc", "", " ", "-", "2147483648", "99999999999999"}) {
        Xml_Attributes b;
        b.insert("n", bad);
        EXPECT_EQ(xml_error_message([&] { b.get_value_as_integer("n", 0); }),
                  std::string("failed to convert attribute n with value ") + bad + " to integer.");
    }
}

TEST(XmlAttributesTest, FloatReadsTheLeadingNumber) {
    const struct {
        const char* value;
        float expected;
    } cases[] = {{"1e3", 1000.0f}, {"2.5", 2.5f}, {" -0.25px", -0.25f}, {"7", 7.0f}, {".5", 0.5f}};
    for (const auto& c : cases) {
        Xml_Attributes a;
        a.insert("f", c.value);
        EXPECT_FLOAT_EQ(a.get_value_as_float("f", -1.0f), c.expected) << "value '" << c.value << "'";
    }
    EXPECT_FLOAT_EQ(Xml_Attributes().get_value_as_float("f", 1.5f), 1.5f);

    // "e5" fails because an exponent needs digits in front of it.
    for (const char* bad : {"x1", "", "e5"}) {
        Xml_Attributes b;
        b.insert("f", bad);
        EXPECT_EQ(xml_error_message([&] { b.get_value_as_float("f", 0.0f); }),
                  std::string("failed to convert attribute f with value ") + bad + " to float.");
    }
}
