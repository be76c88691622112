#pragma once

#include "VemoExport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VemoColor.h"
#include "VemoFont.h"
#include "VemoFontAtlas.h"
#include "VemoRenderQuad.h"

namespace vemo {

// A font drawn from a TrueType or OpenType file (type "Outline" in a font
// definition file): text is UTF-8, shaped by HarfBuzz (kerning, ligatures,
// marks, right-to-left scripts) and rasterised by FreeType into a glyph atlas
// shared by every label of the font. Characters the font lacks come from its
// fallback fonts, in order; missing everywhere, the font's missing-glyph box.
//
// Lines, alignment and widths follow the image font's rules: a line feed
// starts a line `get_height()` lower, right and centred alignment measure
// each line, and line feeds and carriage returns after a line feed are not
// measured. A line whose first letter belongs to a right-to-left script is
// laid out right to left (see docs/text.md).
class VEMO_API Outline_Font : public Font {
public:
    static const int smallest_size = 1;
    static const int largest_size = 256;
    static const int largest_outline = 16;

    // filename: the font file, read through the resource provider from
    // resource_group when the font loads. pixel_size: the em in pixels.
    // outline_width: pixels of outline drawn around each glyph, 0 for none.
    // A size or outline out of range throws scene_error.
    Outline_Font(const std::string& name, const std::string& filename, const std::string& resource_group,
                 int pixel_size, int outline_width = 0);
    virtual ~Outline_Font();
    Outline_Font(const Outline_Font&) = delete;
    Outline_Font& operator=(const Outline_Font&) = delete;

    // Reads the font files; an unreadable, truncated or malformed file throws
    // resource_error naming the file and the font.
    virtual void load() override;
    virtual void unload() override;

    // Fallback fonts, tried in the order added; read when the font loads.
    virtual void add_fallback(const std::string& filename, const std::string& resource_group);

    virtual int get_text_width(const char* text) override;
    virtual void draw_text(const Point& position, const char* text, int align,
                           const Color_Rect& colours) override;
    virtual void draw_text(int x, int y, const char* text, int align, const Color_Rect& colours) override;

    int get_pixel_size() const { return pixel_size_; }
    int get_outline_width() const { return outline_width_; }
    // The outline's colour; each corner's alpha scales it. Black by default.
    const Color& get_outline_colour() const { return outline_colour_; }
    void set_outline_colour(const Color& colour) { outline_colour_ = colour; }
    // The line height in pixels; 0 (the default) takes the font file's.
    void set_line_height(int pixels);
    // Pixels from a line's top to its baseline.
    int get_ascent();
    // The glyph atlas (after the first load); its limit may be changed.
    Font_Atlas& atlas();

private:
    struct Library;
    struct Face;
    struct Placed;
    struct Line_Layout;
    struct Line_Cache;

    void ensure_loaded();
    void open_face(const std::string& filename, const std::string& group);
    const Line_Layout& layout_line(const char* begin, std::size_t size);
    void shape_line(const char* begin, std::size_t size, Line_Layout& out);
    const Font_Atlas::Glyph* glyph(std::uint64_t key);
    int measure_line(const char* begin, std::size_t size);
    void draw_line(const Line_Layout& layout, float x, float y, const Color_Rect& colours);

    int pixel_size_;
    int outline_width_;
    Color outline_colour_;
    int ascent_ = 0;
    int line_height_ = 0;
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unique_ptr<Font_Atlas> atlas_;
    std::unique_ptr<Library> library_;
    std::unique_ptr<Line_Cache> cache_;
    std::vector<Render_Quad> quads_;
};

}  // namespace vemo
