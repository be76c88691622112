#pragma once

#include <string>
#include <utility>
#include <vector>

#include "VemoPrerequisites.h"

namespace vemo {

class Xml_Handler;
struct Size;

// The warnings the engine gives about its silent traps, through Log. Every
// operation only looks and reports: none changes what the engine does, and
// none throws.
class Diagnostics {
public:
    typedef std::vector<std::pair<std::string, std::string>> Attribute_List;

    // One file shows a warning at most this often, and at most this many
    // warnings in all: a file of half a million unknown elements would
    // otherwise write as many lines. What is held back is counted in one line.
    static constexpr int same_warning_limit = 3;
    static constexpr int file_warning_limit = 20;

    // Whether any check would report (the log is not off).
    static bool active();

    // A group's directory, when the group manager declares it: warns when it
    // does not exist or holds no definition file; remembered to name files.
    static void group_declared(const std::string& group, const std::string& directory);

    // The parser module brackets each file it reads and shows each element
    // (name and attributes in document order) before the handler sees it.
    // The names a file may hold are those of its reader's Xml_Format. One file
    // repeats a warning only a few times; end_file counts what was held back.
    static void begin_file(const Xml_Handler& handler, const std::string& filename, const std::string& group);
    static void end_file();
    static void element(const std::string& name, const Attribute_List& attributes);

    // Root's "Fps" option was given a value.
    static void fps_value(const std::string& value);

    // An imageset's texture at its first draw: it failed to decode, or it did.
    static void texture_failed(const std::string& imageset, const std::string& image_file, const std::string& group,
                               const char* error);
    static void texture_decoded(const std::string& imageset, const std::string& image_file, const std::string& group,
                                const Size& native_size, const Render_Texture* texture);

    // A file of a group as a user finds it: the group's directory and the name.
    static std::string describe_file(const std::string& filename, const std::string& group);
};

}  // namespace vemo
