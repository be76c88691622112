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

#include "VemoConfigXmlHandler.h"
#include "VemoDefualtResourceProvider.h"
#include "VemoDsoundXmlHandler.h"
#include "VemoFigureXmlHandler.h"
#include "VemoFmodMusicXmlHandler.h"
#include "VemoFontXmlHandler.h"
#include "VemoImagesetXmlHandler.h"
#include "VemoLog.h"
#include "VemoRenderTexture.h"
#include "VemoRoot.h"
#include "VemoSize.h"

namespace vemo {

namespace {

// What a definition file may hold: its elements and each one's attributes.
struct Element_Rule {
    const char* element;
    std::vector<const char*> attributes;
};

struct File_Kind {
    const char* what;  // "configuration file", "imageset file", ...
    std::vector<Element_Rule> rules;
    bool unknown_elements_are_errors;  // the reader throws for them itself
};

const File_Kind config_kind{"configuration file",
                            {{"VemoConfig", {}},
                             {"Root", {"Fps"}},
                             {"Render", {"Width", "Height", "Deactivated", "Hidemouse", "Zbuffer", "TextureFilter",
                                         "Caption"}},
                             {"Sound", {"Value", "Enable"}},
                             {"Music", {"Value", "Enable"}}},
                            true};
const File_Kind imageset_kind{"imageset file",
                              {{"Imageset", {"Name", "Imagefile", "NativeHorzRes", "NativeVertRes"}},
                               {"Image", {"Name", "XPos", "YPos", "Width", "Height"}}},
                              false};
const File_Kind figure_kind{"figure file",
                            {{"Figure", {"Name", "Width", "Height"}},
                             {"Plate", {"Name", "Value"}},
                             {"Animation", {"Name", "Duration", "Count"}},
                             {"KeyFrame", {"Value", "Time"}}},
                            false};
const File_Kind font_kind{"font file", {{"Font", {"Name", "Type", "Width", "Height"}}, {"Letter", {"Codepoint", "Value"}}},
                          false};
const File_Kind sound_kind{"sound file", {{"Sound", {"Name", "Soundfile"}}}, false};
const File_Kind music_kind{"music file", {{"Music", {"Name", "Musicfile"}}}, false};

struct Open_File {
    const File_Kind* kind;  // null: a reader of the game's own, not checked
    std::string description;
};

struct State {
    std::mutex mutex;
    std::map<std::string, std::string> group_directories;
    std::vector<Open_File> files;
};

State& state() {
    static State s;
    return s;
}

const File_Kind* kind_of(const Xml_Handler& handler) {
    if (dynamic_cast<const Config_Xml_Handler*>(&handler)) return &config_kind;
    if (dynamic_cast<const Imageset_Xml_Handler*>(&handler)) return &imageset_kind;
    if (dynamic_cast<const Figure_Xml_Handler*>(&handler)) return &figure_kind;
    if (dynamic_cast<const Font_Xml_Handler*>(&handler)) return &font_kind;
    if (dynamic_cast<const DSound_Xml_Handler*>(&handler)) return &sound_kind;
    if (dynamic_cast<const Fmod_Music_Xml_Handler*>(&handler)) return &music_kind;
    return nullptr;
}

std::string join(const std::vector<const char*>& names) {
    std::string out;
    for (const char* n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out.empty() ? "none" : out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A known name that differs from name only in letter case, or empty.
std::string same_but_case(const std::string& name, const std::vector<const char*>& known) {
    for (const char* k : known)
        if (lower(k) == lower(name)) return k;
    return std::string();
}

const std::string* find_attribute(const Diagnostics::Attribute_List& attributes, const char* name) {
    for (const auto& a : attributes)
        if (a.first == name) return &a.second;
    return nullptr;
}

// The leading integer of a value as the engine reads it, or 0 when absent.
long leading_integer(const std::string* value) {
    if (value == nullptr) return 0;
    return std::strtol(value->c_str(), nullptr, 10);
}

// Games written for Windows may separate directories with backslashes.
std::filesystem::path native_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path);
}

bool is_definition_file(const std::string& name) {
    static const char* const extensions[] = {".imageset", ".figure", ".font", ".sound", ".music"};
    for (const char* ext : extensions) {
        const std::string e = ext;
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

std::string number_text(float value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

std::string size_text(float width, float height) { return number_text(width) + " x " + number_text(height); }

// Element-specific traps: attributes the reader accepts whose values do not work.
void check_values(const Open_File& file, const std::string& name, const Diagnostics::Attribute_List& attributes) {
    if (file.kind == &imageset_kind && name == "Imageset") {
        const std::string* w = find_attribute(attributes, "NativeHorzRes");
        const std::string* h = find_attribute(attributes, "NativeVertRes");
        if (leading_integer(w) <= 0 || leading_integer(h) <= 0) {
            const bool absent = w == nullptr || h == nullptr;
            Log::warn(file.description + ": the Imageset element " +
                      (absent ? "has no NativeHorzRes or no NativeVertRes" : "has a native size of zero") +
                      ", so its images cannot be mapped onto the texture and draw nothing useful. Set "
                      "NativeHorzRes and NativeVertRes to the texture's size in pixels (the picture's size "
                      "rounded up to powers of two).");
        }
    } else if (file.kind == &font_kind && name == "Font") {
        const std::string* type = find_attribute(attributes, "Type");
        if (type == nullptr || *type != "Pixmap") {
            Log::warn(file.description + ": the Font element's Type is " +
                      (type == nullptr ? std::string("missing") : "\"" + *type + "\"") +
                      ": only Type=\"Pixmap\" (exactly so) makes a font, so this file defines none.");
        }
    }
}

}  // namespace

bool Diagnostics::active() { return Log::enabled(Log::level_warn); }

std::string Diagnostics::describe_file(const std::string& filename, const std::string& group) {
    if (group.empty()) return filename;
    std::lock_guard<std::mutex> lock(state().mutex);
    auto it = state().group_directories.find(group);
    if (it == state().group_directories.end()) return filename + " (resource group \"" + group + "\")";
    return it->second + filename;
}

void Diagnostics::group_declared(const std::string& group, const std::string& directory) {
    if (directory.empty()) return;  // the provider ignores it too
    const char last = directory.back();
    const std::string stored = (last == '/' || last == '\\') ? directory : directory + '/';
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().group_directories[group] = stored;
    }
    if (!active()) return;
    // Only the engine's own provider reads directories of the file system.
    Root* root = Root::singleton();
    if (root == nullptr || dynamic_cast<Default_Resource_Provider*>(root->resource_provider()) == nullptr) return;
    std::error_code ec;
    const std::filesystem::path path = native_path(stored);
    if (!std::filesystem::is_directory(path, ec)) {
        const std::filesystem::path here = std::filesystem::current_path(ec);
        Log::warn("resource group \"" + group + "\": its directory \"" + stored +
                  "\" does not exist (relative paths start at " + (ec ? std::string("the working directory") : here.string()) +
                  "), so the group will have no resources and looking one up will fail with \" resoucre is not "
                  "exsit.\". Check the directory given to declare_resource_group.");
        return;
    }
    int definitions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
        std::error_code type_ec;
        if (entry.is_regular_file(type_ec) && is_definition_file(entry.path().filename().string())) ++definitions;
    }
    if (definitions == 0) {
        Log::warn("resource group \"" + group + "\": its directory \"" + stored +
                  "\" holds no definition file (*.imageset, *.figure, *.font, *.sound, *.music; subdirectories "
                  "are not searched), so the group will have no resources.");
    } else {
        Log::info("resource group \"" + group + "\": directory \"" + stored + "\" holds " +
                  std::to_string(definitions) + " definition files");
    }
}

void Diagnostics::begin_file(const Xml_Handler& handler, const std::string& filename, const std::string& group) {
    const File_Kind* kind = kind_of(handler);
    const std::string description = describe_file(filename, group);
    std::lock_guard<std::mutex> lock(state().mutex);
    state().files.push_back(Open_File{kind, description});
}

void Diagnostics::end_file() {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().files.empty()) state().files.pop_back();
}

void Diagnostics::element(const std::string& name, const Attribute_List& attributes) {
    if (!active()) return;
    Open_File file;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().files.empty()) return;
        file = state().files.back();
    }
    if (file.kind == nullptr) return;
    const Element_Rule* rule = nullptr;
    std::vector<const char*> element_names;
    for (const Element_Rule& r : file.kind->rules) {
        element_names.push_back(r.element);
        if (name == r.element) rule = &r;
    }
    if (rule == nullptr) {
        if (file.kind->unknown_elements_are_errors) return;  // the reader's own error says it
        const std::string near = same_but_case(name, element_names);
        Log::warn(file.description + ": unknown element <" + name + "> is ignored" +
                  (near.empty() ? "" : " (names are case-sensitive: did you mean <" + near + ">?)") + "; a " +
                  file.kind->what + " knows " + join(element_names) + ".");
        return;
    }
    for (const auto& attribute : attributes) {
        bool known = false;
        for (const char* k : rule->attributes) known = known || attribute.first == k;
        if (known) continue;
        std::string hint;
        const std::string near = same_but_case(attribute.first, rule->attributes);
        if (!near.empty()) {
            hint = " (names are case-sensitive: did you mean " + near + "?)";
        } else if (file.kind == &config_kind && attribute.first == "FullScreen") {
            hint = " (full screen cannot be set from the configuration file: call "
                   "set_config_options(\"FullScreen\", \"true\") on the render system before initialise)";
        }
        Log::warn(file.description + ": <" + name + "> has an unknown attribute " + attribute.first +
                  ", which is ignored" + hint + "; it knows " + join(rule->attributes) + ".");
    }
    check_values(file, name, attributes);
}

void Diagnostics::fps_value(const std::string& value) {
    int n = 0;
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
    Log::warn("imageset \"" + imageset + "\": its picture \"" + describe_file(image_file, group) +
              "\" could not be decoded (\"" + std::string(error ? error : "") +
              "\"). The engine reads PNG, JPEG, BMP, TGA and DDS (uncompressed, DXT1, DXT3, DXT5) pictures; "
              "check that the file is one of them and not damaged.");
}

void Diagnostics::texture_decoded(const std::string& imageset, const std::string& image_file, const std::string& group,
                                  const Size& native_size, const Render_Texture* texture) {
    if (texture == nullptr) return;
    const Size& stored = texture->get_size();
    if (stored.width <= 0.0f || stored.height <= 0.0f) return;  // not decoded from a file
    if (!Log::enabled(Log::level_warn)) return;
    const Size& source = texture->get_original_data_size();
    Log::info("imageset \"" + imageset + "\": picture \"" + describe_file(image_file, group) + "\" of " +
              size_text(source.width, source.height) + " pixels became a " + size_text(stored.width, stored.height) +
              " texture");
    // No native size at all was reported when the imageset was read.
    if (native_size.width <= 0.0f || native_size.height <= 0.0f) return;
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
