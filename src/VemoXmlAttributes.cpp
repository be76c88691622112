/*
 * Holds the attributes of an XML element as text and converts them when they are asked for. The
 * typed getters share one pattern: a missing attribute yields the caller's default, while one that
 * is present but cannot be converted throws. Numbers go through extract, which always uses the
 * classic locale, so "1.5" reads the same whatever the program's locale is.
 */
#include "VemoXmlAttributes.h"

#include <iterator>
#include <locale>
#include <sstream>

#include "VemoException.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoXmlAttributes";

// Formatted extraction in the classic locale, of the text up to its first zero
// byte. One stream per thread is reused: building a stream and its locale for
// each value costs more than the extraction itself.
template <class T>
bool extract(const std::string& text, T& out) {
    // Each thread has its own stream for each type, so no lock is needed; the lambda sets the
    // locale once.
    thread_local std::istringstream stream = [] {
        std::istringstream s;
        s.imbue(std::locale::classic());
        return s;
    }();
    stream.str(std::string(text.c_str()));
    // Needed on each call: reading "42" runs into the end of the text and sets the eof bit, which
    // str() does not reset, and the next extraction would fail.
    stream.clear();
    stream >> out;
    return !(stream.fail() || stream.bad());
}

#if defined(_LIBCPP_VERSION)
// libc++ takes hexadecimal letters into a float's text ("-0.25px" whole) and
// then fails; read the leading decimal number as libstdc++ does.
template <>
bool extract<float>(const std::string& text, float& out) {
    // Skips leading white space first, since the search for the number's end would otherwise stop
    // there. For "-0.25px" the end is 5 and the stream gets "-0.25". If nothing follows the
    // number, end is npos and substr takes the whole text.
    std::size_t end = text.find_first_not_of(" \t\n\v\f\r");
    if (end == std::string::npos) end = text.size();
    end = text.find_first_not_of("0123456789+-.eE", end);
    std::istringstream stream(text.substr(0, end));
    stream.imbue(std::locale::classic());
    stream >> out;
    return !(stream.fail() || stream.bad());
}
#endif
}  // namespace

Xml_Attributes::~Xml_Attributes() = default;

void Xml_Attributes::insert(const std::string& name, const std::string& value) {
    attributes_.emplace(name, value);
}

void Xml_Attributes::erase(const std::string& name) { attributes_.erase(name); }

bool Xml_Attributes::exists(const std::string& name) const { return attributes_.find(name) != attributes_.end(); }

// The index counts in the container's own iteration order, which need not be the order of
// insertion. Each call walks from the beginning, and the range check keeps it from stepping past
// the end.
const std::string& Xml_Attributes::key(unsigned index) const {
    if (index >= attributes_.size()) {
        throw xml_error("The specified index is out of range for this Xml_Attributes block.", __LINE__,
                        source_file);
    }
    return std::next(attributes_.begin(), index)->first;
}

const std::string& Xml_Attributes::value(unsigned index) const {
    if (index >= attributes_.size()) {
        throw xml_error("The specified index is out of range for this Xml_Attributes block.", __LINE__,
                        source_file);
    }
    return std::next(attributes_.begin(), index)->second;
}

// For required attributes: a missing name throws here, where the getters below return a default.
const std::string& Xml_Attributes::value(const std::string& name) const {
    auto it = attributes_.find(name);
    if (it == attributes_.end()) {
        throw xml_error(name + " no value exists for an attribute named.", __LINE__, source_file);
    }
    return it->second;
}

// May return a reference to default_value itself, so a temporary passed as the default must not be
// used after the full expression ends. An attribute that is present but empty returns its empty
// text, not the default.
const std::string& Xml_Attributes::get_value_as_string(const std::string& name,
                                                       const std::string& default_value) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? default_value : it->second;
}

bool Xml_Attributes::get_value_as_bool(const std::string& name, bool default_value) const {
    auto it = attributes_.find(name);
    if (it == attributes_.end()) return default_value;
    const std::string& v = it->second;
    // Only these four spellings count, compared exactly: "True" or an empty value throws.
    if (v == "false" || v == "0") return false;
    if (v == "true" || v == "1") return true;
    throw xml_error("failed to convert attribute with value to bool.", __LINE__, source_file);
}

int Xml_Attributes::get_value_as_integer(const std::string& name, int default_value) const {
    auto it = attributes_.find(name);
    if (it == attributes_.end()) return default_value;
    int result = 0;
    // Text after the number is ignored, so "12px" gives 12 and "3.7" gives 3. Text with no leading
    // number, or a number too large for int, throws.
    if (!extract(it->second, result)) {
        throw xml_error("failed to convert attribute " + name + " with value " + it->second + " to integer.",
                        __LINE__, source_file);
    }
    return result;
}

float Xml_Attributes::get_value_as_float(const std::string& name, float default_value) const {
    auto it = attributes_.find(name);
    if (it == attributes_.end()) return default_value;
    float result = 0.0f;
    if (!extract(it->second, result)) {
        throw xml_error("failed to convert attribute " + name + " with value " + it->second + " to float.",
                        __LINE__, source_file);
    }
    return result;
}

}  // namespace vemo
