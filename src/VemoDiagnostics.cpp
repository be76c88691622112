/*
 * Turns likely mistakes in resource and configuration files into log warnings. Between begin_file
 * and end_file the file being read lies on a stack, and each element is checked against the format
 * its reader registered. Warnings pass through report, which limits them per file, and end_file
 * sums up those held back. Group directories are remembered so that messages can name a file by
 * its path. One mutex guards the stack and the directories, and is released before anything is
 * logged.
 */
#include "VemoDiagnostics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>
#include <typeinfo>
#include <utility>

#include "VemoConfigXmlHandler.h"
#include "VemoDefualtResourceProvider.h"
#include "VemoFontXmlHandler.h"
#include "VemoImagesetXmlHandler.h"
#include "VemoLog.h"
#include "VemoRenderTexture.h"
#include "VemoRoot.h"
#include "VemoSize.h"
#include "VemoXmlFormat.h"

namespace vemo {

namespace {

// The format and description stay as begin_file set them; the counters below change only in
// report.
struct Open_File {
    const Xml_Format* format;  // null: a reader of the game's own, not checked
    std::string description;
    std::map<std::string, int> shown;  // each warning shown, how often
    int shown_total = 0;
    long long repeats_held_back = 0;  // of a warning shown as often as allowed
    long long others_held_back = 0;   // not shown at all: the file had its share
};

// The files form a stack, with the one being read at the back, so a file opened while another is
// read gets its own counts.
struct State {
    std::mutex mutex;
    std::map<std::string, std::string> group_directories;
    std::vector<Open_File> files;
};

// Built on first use, so it is ready even for calls made while other static objects are still
// being constructed.
State& state() {
    static State s;
    return s;
}

std::string join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    // An empty list gives "none", so a message never ends in a gap.
    return out.empty() ? "none" : out;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A known name that differs from name only in letter case, or empty.
std::string same_but_case(const std::string& name, const std::vector<std::string>& known) {
    for (const std::string& k : known)
        if (lower(k) == lower(name)) return k;
    return std::string();
}

// A pointer tells a missing attribute (null) from an empty one. It points into the list and is
// valid only as long as that is.
const std::string* find_attribute(const Diagnostics::Attribute_List& attributes, const std::string& name) {
    for (const auto& a : attributes)
        if (a.first == name) return &a.second;
    return nullptr;
}

// The leading integer of a value as the engine reads it, or 0 when absent.
long leading_integer(const std::string* value) {
    if (value == nullptr) return 0;
    // Trailing text is ignored and text without digits gives 0: "256px" reads as 256, "abc" as 0.
    return std::strtol(value->c_str(), nullptr, 10);
}

// Games written for Windows may separate directories with backslashes.
std::filesystem::path native_path(std::string path) {
    // Elsewhere a backslash is an ordinary character of a file name, so the path would not be
    // split.
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path);
}

bool is_definition_file(const std::string& name) {
    static const char* const extensions[] = {".imageset", ".figure", ".font", ".sound", ".music"};
    for (const char* ext : extensions) {
        const std::string e = ext;
        // The name must be longer than the extension, so a file called just ".font" does not
        // count. Case matters too: "a.FONT" is no match.
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

std::string number_text(float value) {
    std::ostringstream s;
    // A stream leaves out trailing zeros, so 256.0f is written as 256.
    s << value;
    return s.str();
}

std::string size_text(float width, float height) { return number_text(width) + " x " + number_text(height); }

// Compares addresses: a file matches only if its format is the very object registered for the
// reader.
bool reads(const Open_File& file, const std::type_info& reader) { return file.format == Xml_Format::of(reader); }

// Element-specific traps: attributes the reader accepts whose values do not work.
void check_values(const Open_File& file, const std::string& name, const Diagnostics::Attribute_List& attributes,
                  std::vector<std::string>& warnings) {
    if (reads(file, typeid(Imageset_Xml_Handler)) && name == Imageset_Xml_Handler::imageset_element_) {
        const std::string* w = find_attribute(attributes, Imageset_Xml_Handler::imageset_nativehorzres_attribute);
        const std::string* h = find_attribute(attributes, Imageset_Xml_Handler::imageset_nativevertres_attribute);
        // Catches a missing, zero, negative or non-numeric size, since all of these read as 0 or
        // less.
        if (leading_integer(w) <= 0 || leading_integer(h) <= 0) {
            const bool absent = w == nullptr || h == nullptr;
            warnings.push_back(file.description + ": the Imageset element " +
                               (absent ? "has no NativeHorzRes or no NativeVertRes" : "has a native size of zero") +
                               ", so its images cannot be mapped onto the texture and draw nothing useful. Set "
                               "NativeHorzRes and NativeVertRes to the texture's size in pixels (the picture's size "
                               "rounded up to powers of two).");
        }
    } else if (reads(file, typeid(Font_Xml_Handler)) && name == Font_Xml_Handler::font_element_) {
        const std::string* type = find_attribute(attributes, Font_Xml_Handler::font_type_attribute);
        // The comparison is exact, so "pixmap" is warned about as well.
        if (type == nullptr || (*type != "Pixmap" && *type != "Outline")) {
            warnings.push_back(file.description + ": the Font element's Type is " +
                               (type == nullptr ? std::string("missing") : "\"" + *type + "\"") +
                               ": only Type=\"Pixmap\" or Type=\"Outline\" (exactly so) makes a font, so this file defines "
                               "none.");
        }
    }
}

// The warnings of one element, through the bounds of the file being read.
void report(const std::vector<std::string>& warnings) {
    // Points into warnings, which outlives this list; no text is copied.
    std::vector<const std::string*> shown;
    {
        // Held only while counting. Logging under the lock could deadlock if a sink called back
        // into this class, because the mutex is not recursive.
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().files.empty()) return;
        Open_File& file = state().files.back();
        for (const std::string& w : warnings) {
            auto it = file.shown.find(w);
            // This limit comes before the file's total. If the same warning may be shown 3 times,
            // its fourth occurrence is held back as a repeat even when the file has room left.
            if (it != file.shown.end() && it->second >= Diagnostics::same_warning_limit) {
                ++file.repeats_held_back;
            } else if (file.shown_total >= Diagnostics::file_warning_limit) {
                // The file's share is used up. A warning never shown counts as new each time it
                // occurs, since only shown ones enter the map.
                ++(it == file.shown.end() ? file.others_held_back : file.repeats_held_back);
            } else {
                ++file.shown[w];
                ++file.shown_total;
                shown.push_back(&w);
            }
        }
    }
    for (const std::string* w : shown) Log::warn(*w);
}

}  // namespace

// Lets callers skip the checks when no warning would be logged.
bool Diagnostics::active() { return Log::enabled(Log::level_warn); }

std::string Diagnostics::describe_file(const std::string& filename, const std::string& group) {
    if (group.empty()) return filename;
    std::lock_guard<std::mutex> lock(state().mutex);
    auto it = state().group_directories.find(group);
    // An undeclared group has no directory to put in front, so the group is named instead.
    if (it == state().group_directories.end()) return filename + " (resource group \"" + group + "\")";
    return it->second + filename;
}

void Diagnostics::group_declared(const std::string& group, const std::string& directory) {
    if (directory.empty()) return;  // the provider ignores it too
    const char last = directory.back();
    // Stored with a closing separator, so describe_file can simply append the name: "data" and
    // "a.font" give "data/a.font".
    const std::string stored = (last == '/' || last == '\\') ? directory : directory + '/';
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Recorded even while warnings are off, as later messages may need it. A second
        // declaration of the group replaces the first directory.
        state().group_directories[group] = stored;
    }
    if (!active()) return;
    // Only the engine's own provider reads directories of the file system.
    Root* root = Root::singleton();
    // The cast also gives null for a null provider, so one test covers both cases.
    if (root == nullptr || dynamic_cast<Default_Resource_Provider*>(root->resource_provider()) == nullptr) return;
    std::error_code ec;
    const std::filesystem::path path = native_path(stored);
    if (!std::filesystem::is_directory(path, ec)) {
        // On success this call clears ec, so the message below can tell from it whether the
        // current directory is known.
        const std::filesystem::path here = std::filesystem::current_path(ec);
        Log::warn("resource group \"" + group + "\": its directory \"" + stored +
                  "\" does not exist (relative paths start at " + (ec ? std::string("the working directory") : here.string()) +
                  "), so the group will have no resources and looking one up will fail with \" resoucre is not "
                  "exsit.\". Check the directory given to declare_resource_group.");
        return;
    }
    int definitions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
        // Has its own error code: an entry whose type cannot be read is simply not counted.
        std::error_code type_ec;
        if (entry.is_regular_file(type_ec) && is_definition_file(entry.path().filename().string())) ++definitions;
    }
    // Also reached when the directory could not be opened for listing, as the loop then has no
    // entries.
    if (definitions == 0) {
        Log::warn("resource group \"" + group + "\": its directory \"" + stored +
                  "\" holds no definition file (*.imageset, *.figure, *.font, *.sound, *.music; subdirectories "
                  "are not searched), so the group will have no resources.");
    } else {
        Log::info("resource group \"" + group + "\": directory \"" + stored + "\" holds " +
                  std::to_string(definitions) + " definition files");
    }
}

// Each call needs a matching end_file, or later elements are checked against the wrong file.
void Diagnostics::begin_file(const Xml_Handler& handler, const std::string& filename, const std::string& group) {
    Open_File file;
    file.format = Xml_Format::of(handler);
    // Must come before the lock below: describe_file takes the same mutex and would deadlock.
    file.description = describe_file(filename, group);
    std::lock_guard<std::mutex> lock(state().mutex);
    state().files.push_back(std::move(file));
}

void Diagnostics::end_file() {
    Open_File file;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().files.empty()) return;
        // Moved out and popped under the lock, so the summary can be written without it.
        file = std::move(state().files.back());
        state().files.pop_back();
    }
    const long long held_back = file.repeats_held_back + file.others_held_back;
    // Nothing was held back, so the file needs no summary.
    if (held_back == 0) return;
    std::string parts;
    if (file.repeats_held_back > 0) parts = std::to_string(file.repeats_held_back) + " repeat the warnings above";
    if (file.others_held_back > 0)
        parts += (parts.empty() ? "" : ", ") + std::to_string(file.others_held_back) + " are new";
    try {
        Log::warn(file.description + ": " + std::to_string(held_back) + " more warnings were not shown (" + parts +
                  "): a file shows each warning at most " + std::to_string(same_warning_limit) + " times and at most " +
                  std::to_string(file_warning_limit) + " warnings in all.");
    } catch (...) {
        // Called as the parse ends, on its error paths too: a sink's failure must not replace the parse's.
    }
}

// Collects the warnings for one element and hands them to report together. It looks only at names,
// and leaves values to check_values.
void Diagnostics::element(const std::string& name, const Attribute_List& attributes) {
    if (!active()) return;
    Open_File file;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().files.empty()) return;
        // Copies just what the checks need, so they run without the lock. The counts stay on the
        // stack, where report updates them.
        file.format = state().files.back().format;
        file.description = state().files.back().description;
    }
    if (file.format == nullptr) return;
    std::vector<std::string> warnings;
    const Xml_Format::Element* rule = file.format->find(name);
    // An unknown element has no attribute list to compare with, so this branch ends in a return.
    if (rule == nullptr) {
        if (file.format->reader_refuses_unknown_elements()) return;  // the reader's own error says it
        std::vector<std::string> element_names;
        for (const Xml_Format::Element& e : file.format->elements()) element_names.push_back(e.name);
        // Finds slips of case: for <font> where the format knows Font, the message suggests Font.
        const std::string near = same_but_case(name, element_names);
        warnings.push_back(file.description + ": unknown element <" + name + "> is ignored" +
                           (near.empty() ? "" : " (names are case-sensitive: did you mean <" + near + ">?)") + "; a " +
                           file.format->what() + " knows " + join(element_names) + ".");
        report(warnings);
        return;
    }
    for (const auto& attribute : attributes) {
        const std::vector<std::string>& known = rule->attributes;
        if (std::find(known.begin(), known.end(), attribute.first) != known.end()) continue;
        std::string hint;
        const std::string near = same_but_case(attribute.first, known);
        // The case hint goes first; the note on FullScreen is given only if no known name fits.
        if (!near.empty()) {
            hint = " (names are case-sensitive: did you mean " + near + "?)";
        } else if (reads(file, typeid(Config_Xml_Handler)) && attribute.first == "FullScreen") {
            hint = " (full screen cannot be set from the configuration file: call "
                   "set_config_options(\"FullScreen\", \"true\") on the render system before initialise)";
        }
        warnings.push_back(file.description + ": <" + name + "> has an unknown attribute " + attribute.first +
                           ", which is ignored" + hint + "; it knows " + join(known) + ".");
    }
    // Comes after the name checks, so unknown attributes are listed before values that do not
    // work.
    check_values(file, name, attributes, warnings);
    report(warnings);
}

void Diagnostics::fps_value(const std::string& value) {
    int n = 0;
    // Reads a leading integer: "60fps" passes as 60 and "12.5" as 12, while "fast" fails and gets
    // the warning. Values from 1 to 1000 log nothing.
    if (std::sscanf(value.c_str(), "%d", &n) == 1) {
        if (n <= 0 || n > 1000) Log::info("\"Fps\" " + value + ": frames are not limited");
        return;
    }
    Log::warn("the \"Fps\" option is \"" + value +
              "\", which is not a number, so frames are not limited at all. Give a whole number of frames per "
              "second, such as Fps=\"60\".");
}

void Diagnostics::texture_failed(const std::string& imageset, const std::string& image_file, const std::string& group,
                                 const char* error) {
    // The error says why (unsupported, damaged, cut short, too large for the
    // device or its memory budget): the hint only names what else to read.
    Log::warn("imageset \"" + imageset + "\": its picture \"" + describe_file(image_file, group) +
              "\" could not be loaded (\"" + std::string(error ? error : "") +
              "\"). The engine reads PNG, JPEG, BMP, TGA and DDS (uncompressed, DXT1, DXT3, DXT5) pictures up to "
              "the device's largest texture; docs/textures.md lists every limit.");
}

// Compares the size an imageset states with the size its texture really got. A 300 x 200 picture
// becomes a 512 x 256 texture, so a native size of 300 x 200 is warned about and 512 x 256 is
// suggested.
void Diagnostics::texture_decoded(const std::string& imageset, const std::string& image_file, const std::string& group,
                                  const Size& native_size, const Render_Texture* texture) {
    if (texture == nullptr) return;
    const Size& stored = texture->get_size();
    if (stored.width <= 0.0f || stored.height <= 0.0f) return;  // not decoded from a file
    // Tested before the texts are put together, so their cost is saved when warnings are off.
    if (!Log::enabled(Log::level_warn)) return;
    const Size& source = texture->get_original_data_size();
    Log::info("imageset \"" + imageset + "\": picture \"" + describe_file(image_file, group) + "\" of " +
              size_text(source.width, source.height) + " pixels became a " + size_text(stored.width, stored.height) +
              " texture");
    // No native size at all was reported when the imageset was read.
    if (native_size.width <= 0.0f || native_size.height <= 0.0f) return;
    // An exact comparison of floats, so even a fraction of a pixel leads to the warning.
    if (native_size.width == stored.width && native_size.height == stored.height) return;
    Log::warn("imageset \"" + imageset + "\": its picture \"" + describe_file(image_file, group) + "\" is " +
              size_text(source.width, source.height) + " pixels and became a " + size_text(stored.width, stored.height) +
              " texture (sides are rounded up to powers of two), but the imageset's native size (NativeHorzRes x "
              "NativeVertRes) is " + size_text(native_size.width, native_size.height) +
              ". Texture coordinates are measured against the native size, so its images are cut from the wrong "
              "places. Set NativeHorzRes=\"" + number_text(stored.width) + "\" and NativeVertRes=\"" +
              number_text(stored.height) +
              "\", or give the picture power-of-two sides.");
}

}  // namespace vemo
