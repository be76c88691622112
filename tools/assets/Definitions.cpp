/*
 * Turns plain structs and strings into XML definition files, one document per call. The writers
 * hand a callback to write_document, which owns the file and the serializer and reduces the
 * outcome to one bool, so a callback only has to emit elements. Inside a callback the tags work as
 * a stack: an open_tag needs a matching close_tag, attributes follow the open_tag they belong to,
 * and children are written before the parent closes. Names and references are not checked against
 * other files, so callers must keep them in agreement.
 */
#include "Definitions.h"

#include <fstream>
#include <sstream>

#include <VemoXmlSerializer.h>

namespace assets {

namespace {

// Goes through a stream for its short form: default formatting keeps six significant digits and
// drops trailing zeros, so 0.4f becomes 0.4 where std::to_string would give 0.400000.
std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Writes one document with the engine's serializer; true when every write succeeded.
template <class Body>
bool write_document(const std::string& path, Body body) {
    std::ofstream file(path, std::ios::binary);
    // A missing directory ends here as well, since ofstream creates files but no folders.
    if (!file) return false;
    bool ok;
    {
        // The block ends the serializer before the flush, so anything its destructor writes still
        // counts in the stream test below. Its own state has to be read inside the block, while it
        // exists.
        vemo::Xml_Serializer xml(file, 2);
        body(xml);
        ok = static_cast<bool>(xml);
    }
    file.flush();
    return ok && static_cast<bool>(file);
}

}  // namespace

// For example, "Sprites" and "Ship1" give "set:Sprites image:Ship1".
std::string image_reference(const std::string& imageset, const std::string& image) {
    return "set:" + imageset + " image:" + image;
}

bool write_imageset(const std::string& path, const std::string& name, const std::string& image_file,
                    int native_width, int native_height, const std::vector<Image_Def>& images) {
    return write_document(path, [&](vemo::Xml_Serializer& xml) {
        xml.open_tag("Imageset")
            .attribute("Name", name)
            .attribute("Imagefile", image_file)
            .attribute("NativeHorzRes", std::to_string(native_width))
            .attribute("NativeVertRes", std::to_string(native_height));
        for (const Image_Def& image : images) {
            xml.open_tag("Image")
                .attribute("Name", image.name)
                .attribute("XPos", std::to_string(image.x))
                .attribute("YPos", std::to_string(image.y))
                .attribute("Width", std::to_string(image.width))
                .attribute("Height", std::to_string(image.height))
                .close_tag();
        }
        xml.close_tag();
    });
}

bool write_figure(const std::string& path, const Figure_Def& figure) {
    return write_document(path, [&](vemo::Xml_Serializer& xml) {
        xml.open_tag("Figure")
            .attribute("Name", figure.name)
            .attribute("Width", std::to_string(figure.width))
            .attribute("Height", std::to_string(figure.height));
        for (const auto& plate : figure.plates)
            xml.open_tag("Plate").attribute("Name", plate.first).attribute("Value", plate.second).close_tag();
        for (const Animation_Def& animation : figure.animations) {
            // Count comes from the frame list itself, so it cannot disagree with the KeyFrame
            // elements that follow.
            xml.open_tag("Animation")
                .attribute("Name", animation.name)
                .attribute("Duration", number(animation.duration))
                .attribute("Count", std::to_string(animation.frames.size()));
            for (const Key_Frame_Def& frame : animation.frames)
                xml.open_tag("KeyFrame").attribute("Value", frame.plate).attribute("Time", number(frame.time)).close_tag();
            xml.close_tag();
        }
        xml.close_tag();
    });
}

// Width and height describe the font as a whole: save_baked_font passes the em width and the line
// height, while a letter's own width is in the imageset its reference points to.
bool write_font(const std::string& path, const std::string& name, int width, int height,
                const std::vector<Letter_Def>& letters) {
    return write_document(path, [&](vemo::Xml_Serializer& xml) {
        xml.open_tag("Font")
            .attribute("Name", name)
            .attribute("Type", "Pixmap")
            .attribute("Width", std::to_string(width))
            .attribute("Height", std::to_string(height));
        for (const Letter_Def& letter : letters)
            xml.open_tag("Letter")
                .attribute("Codepoint", std::to_string(letter.codepoint))
                .attribute("Value", letter.image_reference)
                .close_tag();
        xml.close_tag();
    });
}

// The sound file name is stored as given and never opened here; main passes a bare name such as
// click.ogg, which lies beside the definition.
bool write_sound(const std::string& path, const std::string& name, const std::string& sound_file) {
    return write_document(path, [&](vemo::Xml_Serializer& xml) {
        xml.open_tag("Sound").attribute("Name", name).attribute("Soundfile", sound_file).close_tag();
    });
}

bool write_music(const std::string& path, const std::string& name, const std::string& music_file) {
    return write_document(path, [&](vemo::Xml_Serializer& xml) {
        xml.open_tag("Music").attribute("Name", name).attribute("Musicfile", music_file).close_tag();
    });
}

bool write_config(const std::string& path, const Config_Def& config) {
    return write_document(path, [&](vemo::Xml_Serializer& xml) {
        xml.open_tag("VemoConfig");
        xml.open_tag("Root").attribute("Fps", std::to_string(config.fps)).close_tag();
        // Size, mouse hiding and caption come from the config; the other attributes of this
        // element are constants.
        xml.open_tag("Render")
            .attribute("Width", std::to_string(config.width))
            .attribute("Height", std::to_string(config.height))
            .attribute("Deactivated", "false")
            .attribute("Hidemouse", config.hide_mouse ? "true" : "false")
            .attribute("Zbuffer", "false")
            .attribute("TextureFilter", "true")
            .attribute("Caption", config.caption)
            .close_tag();
        xml.open_tag("Sound").attribute("Value", "1.0").attribute("Enable", "true").close_tag();
        xml.open_tag("Music").attribute("Value", "1.0").attribute("Enable", "true").close_tag();
        xml.close_tag();
    });
}

}  // namespace assets
