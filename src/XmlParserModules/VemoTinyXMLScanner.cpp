/*
 * Walks a zero-terminated XML text the way TinyXML would and reports whether it parses, how deep
 * its elements nest and whether a limit was passed. run() takes the top-level nodes one by one,
 * identify() finds each one's kind and node() hands it to the function that steps over it;
 * element() handles everything inside an element with a stack of expected end tags. These
 * functions pass one text pointer along, where null means failure. The encoding, deepest level,
 * node count and limit flag live in one Scan object made for each scan.
 */
#include "VemoTinyXMLScanner.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace vemo {

namespace {

// Every step below moves the text pointer exactly as the TinyXML function of
// the same purpose does (TinyXML 2.6.2), failures (a null pointer) included;
// only what TinyXML keeps of the text is left out. Character classes come
// from the same C library calls, so the locale affects both alike.
class Scan {
public:
    // TinyXML's white space setting is global; it is read once here, so one scan keeps to one mode
    // from start to end.
    explicit Scan(const TinyXml_Scanner::Limits& limits)
        : limits_(limits), condense_(TiXmlBase::IsWhiteSpaceCondensed()) {}

    TinyXml_Scanner::Result run(const char* p);

private:
    enum class Node { none, declaration, comment, cdata, unknown, element };

    static bool white(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
    static bool alpha(unsigned char b) { return b < 127 ? std::isalpha(b) != 0 : true; }
    static bool alnum(unsigned char b) { return b < 127 ? std::isalnum(b) != 0 : true; }

    int lower(int v) const {
        if (utf8_) return v < 128 ? std::tolower(v) : v;
        return std::tolower(v);
    }

    const char* skip_white(const char* p) const;
    bool equal(const char* p, const char* tag, bool ignore_case) const;
    const char* read_name(const char* p, std::string* name) const;
    const char* entity(const char* p, std::string* value) const;
    const char* get_char(const char* p, std::string* value) const;
    const char* read_text(const char* p, bool trim, const char* end, std::string* value) const;
    const char* attribute(const char* p, std::string* name, std::string* value) const;
    Node identify(const char* p) const;
    const char* text(const char* p) const;
    const char* cdata(const char* p) const;
    const char* comment(const char* p) const;
    const char* unknown(const char* p) const;
    const char* declaration(const char* p, std::string* encoding) const;
    const char* start_tag(const char* p, std::string* name, bool* open);
    const char* end_tag(const char* p, const std::string& end) const;
    const char* element(const char* p);
    const char* node(Node kind, const char* p);
    bool enter(int depth);
    bool push_open(std::vector<std::string>& open_ends, const std::string& name);
    bool count_node();

    const TinyXml_Scanner::Limits limits_;
    const bool condense_;
    // False until a byte order mark or the first declaration sets it, so a file with neither is
    // read byte by byte throughout.
    bool utf8_ = false;
    int depth_ = 0;
    int nodes_ = 0;
    bool over_limit_ = false;
};

// Gives null at the end of the text as well as for a null pointer, but when it skips up to the end
// it gives a pointer to the zero byte. Callers therefore test both p and *p.
const char* Scan::skip_white(const char* p) const {
    if (!p || !*p) return nullptr;
    if (utf8_) {
        while (*p) {
            const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
            // Byte order marks and the two UTF-8 non-characters count as white space.
            if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && u[2] == 0xBE) ||
                                 (u[1] == 0xBF && u[2] == 0xBF))) {
                p += 3;
                continue;
            }
            if (white(*p)) {
                ++p;
            } else {
                break;
            }
        }
    } else {
        while (*p && white(*p)) ++p;
    }
    return p;
}

// A prefix test: true once all of tag has matched, whatever follows it in the text. "version2"
// therefore matches "version", while the end of the text matches nothing.
bool Scan::equal(const char* p, const char* tag, bool ignore_case) const {
    if (!p || !*p) return false;
    const char* q = p;
    if (ignore_case) {
        while (*q && *tag && lower(*q) == lower(*tag)) {
            ++q;
            ++tag;
        }
    } else {
        while (*q && *tag && *q == *tag) {
            ++q;
            ++tag;
        }
    }
    return *tag == 0;
}

const char* Scan::read_name(const char* p, std::string* name) const {
    if (p && *p && (alpha(static_cast<unsigned char>(*p)) || *p == '_')) {
        const char* start = p;
        while (p && *p &&
               (alnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' || *p == ':')) {
            ++p;
        }
        if (name) name->assign(start, static_cast<std::size_t>(p - start));
        return p;
    }
    return nullptr;
}

// A character reference runs to the next ';' wherever it is, and only the
// characters after the last 'x' (or '#') before it are checked.
const char* Scan::entity(const char* p, std::string* value) const {
    if (p[1] && p[1] == '#' && p[2]) {
        unsigned long ucs = 0;
        unsigned mult = 1;
        const char* q;
        if (p[2] == 'x') {
            if (!p[3]) return nullptr;
            q = std::strchr(p + 3, ';');
            if (!q || !*q) return nullptr;
            const char* end = q;
            --q;
            // Digits are summed from the right with a growing factor: for &#x41; it adds 1 times
            // 1, then 4 times 16, giving 65, the letter A. The 'x' at p[2] is sure to stop the
            // loop, and a reference with no digits gives a zero byte.
            while (*q != 'x') {
                if (*q >= '0' && *q <= '9') {
                    ucs += mult * static_cast<unsigned>(*q - '0');
                } else if (*q >= 'a' && *q <= 'f') {
                    ucs += mult * static_cast<unsigned>(*q - 'a' + 10);
                } else if (*q >= 'A' && *q <= 'F') {
                    ucs += mult * static_cast<unsigned>(*q - 'A' + 10);
                } else {
                    return nullptr;
                }
                mult *= 16;
                --q;
            }
            q = end;
        } else {
            q = std::strchr(p + 2, ';');
            if (!q || !*q) return nullptr;
            const char* end = q;
            --q;
            while (*q != '#') {
                if (*q >= '0' && *q <= '9') {
                    ucs += mult * static_cast<unsigned>(*q - '0');
                } else {
                    return nullptr;
                }
                mult *= 10;
                --q;
            }
            q = end;
        }
        // Values are only kept outside UTF-8 mode (see declaration), where a
        // reference stands for one byte.
        if (value) value->push_back(static_cast<char>(ucs));
        return q + 1;
    }
    static const char* const names[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    static const char chars[] = {'&', '<', '>', '"', '\''};
    for (int i = 0; i < 5; ++i) {
        const std::size_t length = std::strlen(names[i]);
        if (std::strncmp(names[i], p, length) == 0) {
            if (value) value->push_back(chars[i]);
            return p + length;
        }
    }
    // An unknown reference: TinyXML keeps nothing of the '&'.
    return p + 1;
}

// In UTF-8 mode a lead byte takes the bytes it announces, whatever they are.
const char* Scan::get_char(const char* p, std::string* value) const {
    // A sequence cut off by the end of the text steps past the terminating zero: with the lead
    // byte 0xF0 just before a zero at index n, the step of 4 lands on n + 3, the last of the three
    // extra zero bytes.
    const int length = utf8_ ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)] : 1;
    if (length == 1) {
        if (*p == '&') return entity(p, value);
        if (value) value->push_back(*p);
        return p + 1;
    }
    if (length) return p + length;
    return nullptr;
}

// Moves past the end mark and gives null unless some byte follows it, so a mark that is the last
// thing in the text fails just as a missing one does. The trimming branch skips leading white
// space and steps over later white space byte by byte, since condensing changes only the text
// kept, not where it ends.
const char* Scan::read_text(const char* p, bool trim, const char* end, std::string* value) const {
    if (!trim || !condense_) {
        while (p && *p && !equal(p, end, false)) p = get_char(p, value);
    } else {
        p = skip_white(p);
        while (p && *p && !equal(p, end, false)) {
            if (white(*p)) {
                ++p;
            } else {
                p = get_char(p, nullptr);
            }
        }
    }
    if (p && *p) p += std::strlen(end);
    return (p && *p) ? p : nullptr;
}

// Takes a name, '=' and a value, with optional white space around the '='. An unquoted value ends
// at '/', so a=b/c gives b and leaves the '/', which start_tag() then rejects because no '>'
// follows it.
const char* Scan::attribute(const char* p, std::string* name, std::string* value) const {
    p = skip_white(p);
    if (!p || !*p) return nullptr;
    p = read_name(p, name);
    if (!p || !*p) return nullptr;
    p = skip_white(p);
    if (!p || !*p || *p != '=') return nullptr;
    ++p;
    p = skip_white(p);
    if (!p || !*p) return nullptr;
    if (*p == '\'') return read_text(p + 1, false, "'", value);
    if (*p == '"') return read_text(p + 1, false, "\"", value);
    // An unquoted value, up to white space or the tag's end; a quote in it is an error.
    while (p && *p && !white(*p) && *p != '/' && *p != '>') {
        if (*p == '\'' || *p == '"') return nullptr;
        if (value) value->push_back(*p);
        ++p;
    }
    return p;
}

Scan::Node Scan::identify(const char* p) const {
    p = skip_white(p);
    if (!p || !*p || *p != '<') return Node::none;
    p = skip_white(p);
    if (!p || !*p) return Node::none;
    // The order matters: "<!" is a prefix of both "<!--" and "<![CDATA[", so it must be tried
    // after them. Only prefixes are compared, so "<?xml-stylesheet" counts as a declaration too.
    if (equal(p, "<?xml", true)) return Node::declaration;
    if (equal(p, "<!--", false)) return Node::comment;
    if (equal(p, "<![CDATA[", false)) return Node::cdata;
    if (equal(p, "<!", false)) return Node::unknown;
    if (alpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return Node::element;
    return Node::unknown;
}

const char* Scan::text(const char* p) const {
    p = read_text(p, true, "<", nullptr);
    // read_text() stops after the '<', so one step back gives the caller the '<' that starts the
    // next tag.
    if (p && *p) return p - 1;
    return nullptr;
}

const char* Scan::cdata(const char* p) const {
    p += std::strlen("<![CDATA[");
    while (p && *p && !equal(p, "]]>", false)) ++p;
    // p is at the closing mark or at the end, so this only steps over the mark, or gives null for
    // an unclosed section.
    return read_text(p, false, "]]>", nullptr);
}

const char* Scan::comment(const char* p) const {
    p = skip_white(p);
    if (!equal(p, "<!--", false)) return nullptr;
    p += 4;
    while (p && *p && !equal(p, "-->", false)) ++p;
    // An unclosed comment ends at the zero byte, not at null; the caller's next skip_white() turns
    // that into a failure.
    if (p && *p) p += 3;
    return p;
}

const char* Scan::unknown(const char* p) const {
    p = skip_white(p);
    if (!p || !*p || *p != '<') return nullptr;
    ++p;
    while (p && *p && *p != '>') ++p;
    // The first '>' ends it, so a DOCTYPE with declarations in brackets ends at the first inner
    // '>'.
    if (p && *p == '>') return p + 1;
    return p;
}

// Reads the declaration's attributes; the encoding one (the last, when there
// are several) goes to *encoding.
const char* Scan::declaration(const char* p, std::string* encoding) const {
    p = skip_white(p);
    if (!p || !*p || !equal(p, "<?xml", true)) return nullptr;
    p += 5;
    while (p && *p) {
        if (*p == '>') return p + 1;
        p = skip_white(p);
        if (!p || !*p) break;
        // The '?' of the closing "?>" matches none of these names; the last branch steps over it
        // and the next round finds the '>'.
        if (equal(p, "version", true) || equal(p, "standalone", true)) {
            p = attribute(p, nullptr, nullptr);
        } else if (equal(p, "encoding", true)) {
            std::string value;
            p = attribute(p, nullptr, utf8_ ? nullptr : &value);
            if (encoding) *encoding = value;
        } else {
            while (p && *p && *p != '>' && !white(*p)) ++p;
        }
    }
    return nullptr;
}

bool Scan::enter(int depth) {
    if (depth > depth_) depth_ = depth;
    return count_node();
}

// Only an element with content counts against the depth limit: an empty one
// inside the deepest takes one frame more and returns at once.
bool Scan::push_open(std::vector<std::string>& open_ends, const std::string& name) {
    // With max_depth 2, an empty element inside two open ones passes and gives a depth of 3, while
    // one with a separate end tag in the same place is a third open element and stops the scan.
    open_ends.push_back("</" + name);
    if (static_cast<int>(open_ends.size()) > limits_.max_depth) over_limit_ = true;
    return !over_limit_;
}

bool Scan::count_node() {
    if (++nodes_ > limits_.max_nodes) over_limit_ = true;
    return !over_limit_;
}

// An element's start tag; *open tells whether content and an end tag follow.
const char* Scan::start_tag(const char* p, std::string* name, bool* open) {
    *open = false;
    p = skip_white(p);
    if (!p || !*p || *p != '<') return nullptr;
    p = skip_white(p + 1);
    p = read_name(p, name);
    if (!p || !*p) return nullptr;
    std::set<std::string> attributes;
    while (p && *p) {
        p = skip_white(p);
        if (!p || !*p) return nullptr;
        if (*p == '/') {
            ++p;
            if (*p != '>') return nullptr;
            return p + 1;
        }
        if (*p == '>') {
            *open = true;
            return p + 1;
        }
        std::string attribute_name;
        p = attribute(p, &attribute_name, nullptr);
        if (!p || !*p) return nullptr;
        // A repeated attribute name fails the element.
        if (!attributes.insert(attribute_name).second) return nullptr;
        // The flag alone does not end the tag: the scan goes on through it, and push_open(), the
        // loop in element() or run() then stops on the flag.
        if (static_cast<int>(attributes.size()) > limits_.max_attributes) over_limit_ = true;
        if (!count_node()) return nullptr;
    }
    return p;
}

const char* Scan::end_tag(const char* p, const std::string& end) const {
    // Only a prefix is compared, so the '>' test below is what rejects "</ab>" for an open element
    // a: after "</a" comes b, not '>'.
    if (!equal(p, end.c_str(), false)) return nullptr;
    p += end.size();
    p = skip_white(p);
    if (p && *p && *p == '>') return p + 1;
    return nullptr;
}

// An element with everything inside it, each level's end tag on a stack of
// our own where TinyXML recurses.
const char* Scan::element(const char* p) {
    std::vector<std::string> open_ends;
    std::string name;
    bool open = false;
    if (!enter(1)) return nullptr;
    p = start_tag(p, &name, &open);
    if (!p || !open) return p;
    if (!push_open(open_ends, name)) return nullptr;
    // Kept from before the skip: unless TinyXML condenses white space, a text node includes its
    // leading white space and must be read from there.
    const char* with_white = p;
    p = skip_white(p);
    for (;;) {
        if (!p || !*p) return nullptr;
        if (*p != '<') {
            // White space alone between two tags never gets here, since the skip has already moved
            // on to the '<', so it is not counted as a node.
            if (!count_node()) return nullptr;
            p = text(condense_ ? p : with_white);
        } else if (equal(p, "</", false)) {
            p = end_tag(p, open_ends.back());
            open_ends.pop_back();
            if (!p || open_ends.empty()) return p;
        } else {
            const Node kind = identify(p);
            if (kind == Node::none) return nullptr;
            if (kind == Node::element) {
                if (!enter(static_cast<int>(open_ends.size()) + 1)) return nullptr;
                p = start_tag(p, &name, &open);
                if (p && open) {
                    if (!push_open(open_ends, name)) return nullptr;
                    with_white = p;
                    p = skip_white(p);
                    continue;
                }
            } else {
                if (!count_node()) return nullptr;
                p = node(kind, p);
            }
        }
        if (over_limit_) return nullptr;
        with_white = p;
        p = skip_white(p);
    }
}

const char* Scan::node(Node kind, const char* p) {
    switch (kind) {
        case Node::declaration: return declaration(p, nullptr);
        case Node::comment: return comment(p);
        case Node::cdata: return cdata(p);
        case Node::unknown: return unknown(p);
        case Node::element: return element(p);
        case Node::none: break;
    }
    return nullptr;
}

TinyXml_Scanner::Result Scan::run(const char* p) {
    TinyXml_Scanner::Result result;
    if (!p || !*p) return result;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    utf8_ = u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
    bool encoding_known = utf8_;
    p = skip_white(p);
    bool any_node = false;
    while (p && *p) {
        const Node kind = identify(p);
        // Plain text at the top level ends the scan without failing it, as p stays on it: with a
        // root element before that text the document counts as parsed, and nothing after it is
        // read.
        if (kind == Node::none) break;
        any_node = true;
        // An element counts itself in enter(), so counting it here too would take two from the
        // limit.
        if (kind != Node::element && !count_node()) break;
        if (kind == Node::declaration && !encoding_known) {
            // The first declaration at the top decides the encoding of all that follows.
            std::string encoding;
            p = declaration(p, &encoding);
            encoding_known = true;
            // TinyXML reads the value as a C string: it ends at a zero byte a reference made.
            const char* value = encoding.c_str();
            // A declaration without an encoding, or with an empty one, means UTF-8; ISO-8859-1,
            // say, leaves the scan byte by byte.
            utf8_ = *value == '\0' || equal(value, "UTF-8", true) || equal(value, "UTF8", true);
        } else {
            p = node(kind, p);
        }
        if (over_limit_) break;
        // At the very end of the text this gives null, so a document with nothing after its last
        // node does not count as parsed; the line feed that the parser module appends avoids that.
        p = skip_white(p);
    }
    result.depth = depth_;
    result.over_limit = over_limit_;
    result.parses = !over_limit_ && any_node && p != nullptr;
    return result;
}

}  // namespace

TinyXml_Scanner::Result TinyXml_Scanner::scan(const char* text, const Limits& limits) {
    return Scan(limits).run(text);
}

}  // namespace vemo
