/*
 * Feeds arbitrary bytes to one chosen reader of the engine and then draws what came out of them.
 * The constructor starts a headless engine in a scratch directory, and each call of read reuses
 * that engine. Except for the configuration, the bytes become a file of one resource group, which
 * is initialised, loaded, drawn from and destroyed again. A second group holds a small valid
 * imageset and is rebuilt before each such read. Exceptions reach the caller only after the scene
 * and the group have been closed.
 */
#include "Hostile_Game.h"

#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "VemoColorRect.h"
#include "VemoException.h"
#include "VemoFont.h"
#include "VemoFontManager.h"
#include "VemoImage.h"
#include "VemoImageset.h"
#include "VemoImagesetManager.h"
#include "VemoPoint.h"
#include "VemoRenderSystem.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"
#include "stb_image_write.h"

namespace vemo_hostile {

namespace {

const char* const group = "hostile";
const char* const support_group = "hostile_support";

// Writes by length, so zero bytes in the input are kept. A failed write throws, so that no reader
// is run on a file that was not stored.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Callback for stb_image_write: context is the string that collects the output. Appending keeps
// the result right however many pieces arrive.
void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::string small_png() {
    const unsigned char rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::string png;
    // The last argument is the length of a row: 2 pixels of 4 bytes.
    stbi_write_png_to_func(append, &png, 2, 2, 4, rgba, 8);
    return png;
}

// The values of attribute name of every element called element, in the
// document TinyXML reads from the file (none when it does not parse).
std::vector<std::string> attribute_values(const std::string& bytes, const char* element, const char* name) {
    std::vector<std::string> values;
    TiXmlDocument document;
    // The engine parsed this file already, within its limits, before anything
    // is drawn; the text is laid out as the engine lays it out.
    std::string text = bytes + "\n";
    text.append(4, '\0');
    if (!document.Parse(text.c_str())) return values;
    // An explicit stack instead of recursion, so deeply nested input uses heap memory rather than
    // call stack. Names of siblings come out in document order, but the last subtree is visited
    // first.
    std::vector<const TiXmlNode*> todo = {&document};
    while (!todo.empty()) {
        const TiXmlNode* node = todo.back();
        todo.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
            if (const TiXmlElement* e = child->ToElement()) {
                if (e->ValueStr() == element && e->Attribute(name)) values.push_back(e->Attribute(name));
                todo.push_back(e);
            }
        }
    }
    return values;
}

}  // namespace

// The names read accepts: "config" is handled in read itself and the others in read_in_group. A
// name added here needs a branch there, or it ends in invalid_argument.
const std::vector<std::string>& Hostile_Game::readers() {
    static const std::vector<std::string> names = {"config",  "imageset", "figure",     "font",      "sound",
                                                   "music",   "texture",  "sound_file", "music_file",
                                                   "font_file"};
    return names;
}

Hostile_Game::Hostile_Game() {
    // The final 0 keeps a value the caller has already set. This comes before Root is created, so
    // that the engine and SDL find the variables when they start.
    setenv("VEMO_VIDEO", "headless", 0);
    setenv("VEMO_AUDIO", "null", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "vemo-hostile-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the name of the new
    // directory.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "support");
    std::filesystem::create_directories(dir_ / "group");
    write_file(dir_ / "support" / "texture.png", small_png());
    write_file(dir_ / "support" / "base.imageset",
               "<Imageset Name=\"Base\" Imagefile=\"texture.png\" NativeHorzRes=\"2\" NativeVertRes=\"2\">"
               "<Image Name=\"a\" XPos=\"0\" YPos=\"0\" Width=\"1\" Height=\"1\"/>"
               "<Image Name=\"b\" XPos=\"1\" YPos=\"1\" Width=\"1\" Height=\"1\"/></Imageset>");
    // The same path that read overwrites for the "config" reader before it calls restore_config.
    root_ = new vemo::Root((dir_ / "vemo.cfg").string());
    root_->initialise("hostile");
    vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
    groups->declare_resource_group(support_group, (dir_ / "support").string() + "/");
    groups->declare_resource_group(group, (dir_ / "group").string() + "/");
}

Hostile_Game::~Hostile_Game() {
    // The engine goes before its files do. The error code overload is used because an exception
    // leaving a destructor would end the program.
    delete root_;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void Hostile_Game::read(const std::string& reader, const std::string& bytes) {
    if (reader == "config") {
        write_file(dir_ / "vemo.cfg", bytes);
        root_->restore_config();
        return;
    }
    vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
    // Files of the previous read have to go, or the group would load them again along with the new
    // one.
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "group")) std::filesystem::remove(entry);
    // A fresh support group each time: an earlier file may have taken its names.
    groups->destroy_resource_group(support_group);
    groups->initialise_resource_group(support_group);
    groups->load_resource_group(support_group);
    try {
        read_in_group(reader, bytes);
    } catch (...) {
        // A load that fails halfway may have registered some names, so the group is destroyed here
        // too before the exception goes on to the caller.
        groups->destroy_resource_group(group);
        throw;
    }
    groups->destroy_resource_group(group);
}

void Hostile_Game::read_in_group(const std::string& reader, const std::string& bytes) {
    const std::filesystem::path dir = dir_ / "group";
    // These readers take the bytes directly as a definition file, with the reader's name as
    // extension. The others get the bytes as a data file, plus a valid definition that points to
    // it.
    if (reader == "imageset" || reader == "figure" || reader == "font" || reader == "sound" || reader == "music") {
        write_file(dir / ("hostile." + reader), bytes);
    } else if (reader == "texture") {
        write_file(dir / "hostile.image", bytes);
        write_file(dir / "hostile.imageset",
                   "<Imageset Name=\"Hostile\" Imagefile=\"hostile.image\" NativeHorzRes=\"64\" NativeVertRes=\"64\"/>");
    } else if (reader == "sound_file") {
        write_file(dir / "hostile.ogg", bytes);
        write_file(dir / "hostile.sound", "<Sound Name=\"hostile\" Soundfile=\"hostile.ogg\"/>");
    } else if (reader == "font_file") {
        write_file(dir / "hostile.ttf", bytes);
        write_file(dir / "hostile.font", "<Font Name=\"hostile\" Type=\"Outline\" File=\"hostile.ttf\" Size=\"20\"/>");
    } else if (reader == "music_file") {
        write_file(dir / "hostile.bin", bytes);
        write_file(dir / "hostile.music", "<Music Name=\"hostile\" Musicfile=\"hostile.bin\"/>");
    } else {
        throw std::invalid_argument("no reader " + reader);
    }
    vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
    groups->initialise_resource_group(group);
    groups->load_resource_group(group);
    draw(reader, bytes);
}

// What a game draws of the file: every image of an imageset (a texture is
// decoded when first drawn), a line of text in a font.
void Hostile_Game::draw(const std::string& reader, const std::string& bytes) {
    vemo::Render_System* render = root_->render_system();
    const vemo::Color_Rect white(vemo::Color(255, 255, 255, 255));
    // Without an open scene there is nothing to draw or to close. Once it has begun, end_scene is
    // called on the normal path and on the exception path.
    if (!render->begin_scene()) return;
    try {
        if (reader == "imageset" || reader == "texture") {
            // For a texture the bytes are a picture, not XML, so the set's name comes from this
            // fixed text.
            const std::string file = reader == "texture" ? std::string("<Imageset Name=\"Hostile\"/>") : bytes;
            for (const std::string& set_name : attribute_values(file, "Imageset", "Name")) {
                // Of several Imageset elements only the last makes an imageset.
                vemo::Imageset* set = nullptr;
                try {
                    set = vemo::Imageset_Manager::singleton()->get_imageset(set_name);
                } catch (const vemo::resource_error&) {
                    continue;
                }
                std::vector<std::string> images = attribute_values(bytes, "Image", "Name");
                // Added by hand because the file does not list it. The names come from the whole
                // file and may belong to another set, so each is tested before it is drawn.
                images.push_back("full_image");
                for (const std::string& image : images) {
                    // The fractional position puts the image between whole pixels.
                    if (set->is_image_defined(image)) set->get_image(image).draw(vemo::Point(3.5f, 7.25f), white);
                }
            }
        } else if (reader == "font") {
            for (const std::string& name : attribute_values(bytes, "Font", "Name")) {
                vemo::Font* font = nullptr;
                try {
                    font = vemo::Font_Manager::singleton()->get_font(name);
                } catch (const vemo::resource_error&) {
                    continue;
                }
                font->draw_text(vemo::Point(1, 2), "Hostile 123", 0, white);
            }
        } else if (reader == "font_file") {
            // Letters of several scripts, centred, on two lines, and bytes
            // that are no UTF-8.
            vemo::Font* font = vemo::Font_Manager::singleton()->get_font("hostile");
            // The font's name is fixed by read_in_group, so a failed lookup is not skipped as
            // above but passed to the caller.
            font->draw_text(vemo::Point(40, 2), "AVA To \xD0\x9F\xD1\x80\xCE\xB1 \xE6\x97\xA5\n\xD8\xA8\xD9\x8A\xFF\xC0", 2, white);
        }
    } catch (...) {
        // Closes the scene before passing the exception on, so that a later read can begin a new
        // one.
        render->end_scene();
        throw;
    }
    render->end_scene();
}

}  // namespace vemo_hostile
