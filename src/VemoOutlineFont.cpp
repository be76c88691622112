/*
 * Draws text from scalable font files, using HarfBuzz to shape it and FreeType to rasterise it.
 * Loading opens the files in order: the first gives the line metrics, and later ones supply
 * characters that earlier ones lack. Text is split into lines, each line is shaped into glyph keys
 * with pixel offsets and cached, and drawing turns the keys into textured quads. A glyph is
 * rasterised into the atlas when first drawn. Keys hold a face's index, so the order of faces must
 * stay fixed while cached lines or atlas glyphs refer to it.
 */
#include "VemoOutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

#include "VemoDiagnostics.h"
#include "VemoException.h"
#include "VemoFontAtlas.h"
#include "VemoFontUtf8.h"
#include "VemoRawDataContainer.h"
#include "VemoRenderQuad.h"
#include "VemoRenderSystem.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoOutlineFont";

// A font file a player may replace: bounded before FreeType sees it, and
// FreeType's own allocations bounded per font.
constexpr std::size_t largest_file = std::size_t(64) << 20;
constexpr std::size_t freetype_budget = std::size_t(128) << 20;
// Default atlas memory of one font: four 1024 x 1024 pages, or sixteen of 512.
constexpr std::size_t default_atlas_limit = std::size_t(16) << 20;
// Shaped lines kept for reuse; a label redrawn each frame shapes once.
constexpr std::size_t cached_lines = 256;

// FreeType's error header is a list of macros; with these definitions, including it writes out a
// switch with one case for each code. Its include guard is undefined first, or a second inclusion
// would yield nothing.
const char* freetype_error_text(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return "unknown FreeType error";
}

// Each block carries its size in front, so the budget can be kept.
struct Block_Header {
    std::size_t size;
    std::max_align_t align;
};
// The offset of the strictest-aligned member, so the memory after the header suits any ordinary
// type, as FreeType expects. With an 8-byte size and 16-byte alignment the header takes 16 bytes.
constexpr std::size_t header_bytes = offsetof(Block_Header, align);

int page_side_for(int pixel_size, int outline_width) {
    // Room for about sixteen glyphs a row.
    const int cell = pixel_size + 2 * outline_width + 2;
    // Doubles until sixteen cells fit or 2048 is reached. A size of 32 with outline 2 has a cell
    // of 38 and needs 608, so the side goes 256, 512, 1024.
    int side = 256;
    while (side < 16 * cell && side < 2048) side *= 2;
    return side;
}

// Lines are split at the newline alone, so the carriage return of a Windows line ending reaches
// shape_line and is dropped by this test. Tabs are dropped as well.
bool is_control(char32_t c) { return c < 0x20 || c == 0x7F; }

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// One FreeType instance with its own memory accounting. FreeType keeps the address of the memory
// record, and that record points back to this object, so a Library must stay where it was
// constructed.
struct Outline_Font::Library {
    FT_MemoryRec_ memory{};
    FT_Library ft = nullptr;
    FT_Stroker stroker = nullptr;
    // Bytes asked for by FreeType and still held; the headers are not counted.
    std::size_t used = 0;

    static void* allocate(FT_Memory memory, long size) {
        auto* self = static_cast<Library*>(memory->user);
        const std::size_t bytes = static_cast<std::size_t>(size);
        // Null is how FreeType learns that memory has run out; it then reports an ordinary error
        // to its caller. No exception may pass through its C code.
        if (size <= 0 || self->used + bytes > freetype_budget) return nullptr;
        auto* block = static_cast<unsigned char*>(std::malloc(header_bytes + bytes));
        if (!block) return nullptr;
        reinterpret_cast<Block_Header*>(block)->size = bytes;
        self->used += bytes;
        return block + header_bytes;
    }
    static void release(FT_Memory memory, void* pointer) {
        if (!pointer) return;
        auto* self = static_cast<Library*>(memory->user);
        auto* block = static_cast<unsigned char*>(pointer) - header_bytes;
        self->used -= reinterpret_cast<Block_Header*>(block)->size;
        std::free(block);
    }
    // When this fails, the old block and the count stay as they were, because FreeType still owns
    // that block. On success the old size is swapped for the new: with 100 bytes in use, growing a
    // block from 40 to 60 gives 120.
    static void* reallocate(FT_Memory memory, long /*current*/, long size, void* pointer) {
        if (!pointer) return allocate(memory, size);
        auto* self = static_cast<Library*>(memory->user);
        auto* block = static_cast<unsigned char*>(pointer) - header_bytes;
        const std::size_t old_bytes = reinterpret_cast<Block_Header*>(block)->size;
        const std::size_t bytes = static_cast<std::size_t>(size);
        if (size <= 0 || self->used - old_bytes + bytes > freetype_budget) return nullptr;
        auto* grown = static_cast<unsigned char*>(std::realloc(block, header_bytes + bytes));
        if (!grown) return nullptr;
        reinterpret_cast<Block_Header*>(grown)->size = bytes;
        self->used = self->used - old_bytes + bytes;
        return grown + header_bytes;
    }

    Library() {
        // The record must be complete before the next call, since creating the library already
        // allocates through it.
        memory.user = this;
        memory.alloc = allocate;
        memory.free = release;
        memory.realloc = reallocate;
        if (FT_New_Library(&memory, &ft) != 0) throw std::bad_alloc();
        // A library made with FT_New_Library has no modules; without this step it could open no
        // font and render no glyph.
        FT_Add_Default_Modules(ft);
        if (FT_Stroker_New(ft, &stroker) != 0) {
            // The destructor does not run for an object whose constructor throws, so the library
            // is released by hand.
            FT_Done_Library(ft);
            throw std::bad_alloc();
        }
    }
    ~Library() {
        // The stroker was allocated from the library, so it goes first.
        FT_Stroker_Done(stroker);
        FT_Done_Library(ft);
    }
};

struct Outline_Font::Face {
    std::vector<unsigned char> data;  // outlives both FreeType's face and HarfBuzz's
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    // FreeType's face needs its library to be alive, so faces must be destroyed before library_.
    // The data vector is freed after this body has run, when neither handle uses it any more.
    ~Face() {
        if (hb) hb_font_destroy(hb);
        if (ft) FT_Done_Face(ft);
    }
};

struct Outline_Font::Placed {
    // The face index starts at bit 40 and the glyph index fills the low 32 bits. Bit 32 is clear
    // here; draw_line sets it to ask for the outline version.
    std::uint64_t key;
    int x;  // from the line's left edge to the glyph's pen position
    int y;  // from the baseline, down
};

// Holds neither position, colour nor outline, so one layout serves each drawing of the same text.
// Glyphs run from left to right, also in right-to-left scripts.
struct Outline_Font::Line_Layout {
    int width = 0;
    std::vector<Placed> glyphs;
};

struct Outline_Font::Line_Cache {
    std::unordered_map<std::string, Line_Layout> lines;
};

Outline_Font::Outline_Font(const std::string& name, const std::string& filename, const std::string& resource_group,
                           int pixel_size, int outline_width)
    : pixel_size_(pixel_size), outline_width_(outline_width), outline_colour_(0, 0, 0, 255) {
    name_ = name;
    if (pixel_size < smallest_size || pixel_size > largest_size) {
        throw scene_error("Outline_Font \"" + name + "\": size " + std::to_string(pixel_size) + " is not within " +
                              std::to_string(smallest_size) + " to " + std::to_string(largest_size) + " pixels",
                          __LINE__, source_file);
    }
    if (outline_width < 0 || outline_width > largest_outline) {
        throw scene_error("Outline_Font \"" + name + "\": outline " + std::to_string(outline_width) +
                              " is not within 0 to " + std::to_string(largest_outline) + " pixels",
                          __LINE__, source_file);
    }
    // The main font comes first in the list. No file is opened until load, so a missing file is
    // reported there and not here.
    files_.emplace_back(filename, resource_group);
}

// Faces must go before the library they were opened from.
Outline_Font::~Outline_Font() {
    cache_.reset();
    atlas_.reset();
    faces_.clear();
    library_.reset();
}

void Outline_Font::add_fallback(const std::string& filename, const std::string& resource_group) {
    files_.emplace_back(filename, resource_group);
    // The new face goes to the end, so the indexes held in existing atlas keys stay right. Cached
    // lines are dropped afterwards, because a character that had no glyph may now find one.
    if (load_state_ == loaded) open_face(filename, resource_group);
    cache_.reset();
}

void Outline_Font::load() {
    if (load_state_ == loaded) return;
    try {
        if (!library_) library_.reset(new Library());
        for (const auto& file : files_) open_face(file.first, file.second);
    } catch (...) {
        // Loading is all or nothing: if one file fails, the faces already opened are closed, then
        // the library, and a later call starts afresh.
        faces_.clear();
        library_.reset();
        throw;
    }
    const FT_Size_Metrics& metrics = faces_.front()->ft->size->metrics;
    // Metrics are in 1/64 pixel and rounded up: 15.25 pixels is 976, and (976 + 63) >> 6 is 16.
    // The list cannot be empty, since the constructor adds a file and open_face either adds a face
    // or throws.
    ascent_ = static_cast<int>((metrics.ascender + 63) >> 6);
    if (line_height_ <= 0) height_ = std::max(1, static_cast<int>((metrics.height + 63) >> 6));
    if (!atlas_) atlas_.reset(new Font_Atlas(page_side_for(pixel_size_, outline_width_), default_atlas_limit));
    load_state_ = loaded;
}

void Outline_Font::unload() {
    cache_.reset();
    // The atlas object is kept and emptied, and the file list stays, so the font can be loaded
    // again.
    if (atlas_) atlas_->clear();
    faces_.clear();
    library_.reset();
    load_state_ = unloaded;
}

void Outline_Font::ensure_loaded() {
    if (load_state_ != loaded) load();
}

void Outline_Font::set_line_height(int pixels) {
    // Zero or less returns to the font's own height.
    line_height_ = std::max(0, pixels);
    if (line_height_ > 0) {
        height_ = line_height_;
    } else if (!faces_.empty()) {
        height_ = std::max(1, static_cast<int>((faces_.front()->ft->size->metrics.height + 63) >> 6));
    } else {
        // Not known before a face is open; load fills it in.
        height_ = 0;
    }
}

int Outline_Font::get_ascent() {
    ensure_loaded();
    return ascent_;
}

Font_Atlas& Outline_Font::atlas() {
    ensure_loaded();
    return *atlas_;
}

void Outline_Font::open_face(const std::string& filename, const std::string& group) {
    // Builds the exception and returns it; the throw is left to the caller.
    const auto fail = [&](const std::string& why) {
        return resource_error("Outline_Font \"" + name_ + "\": font file \"" +
                                  Diagnostics::describe_file(filename, group) + "\" " + why,
                              __LINE__, source_file);
    };
    Resource_Provider* provider = Root::singleton() ? Root::singleton()->resource_provider() : nullptr;
    if (!provider) throw fail("cannot be read: no resource provider");
    // Owned locally until the last line, so a failure on the way closes what was opened and leaves
    // faces_ unchanged.
    std::unique_ptr<Face> face(new Face());
    {
        Raw_Data_Container raw;
        provider->load_raw_data_container(filename, raw, group);
        // A negative size counts as zero and ends in the "is empty" error below.
        const std::size_t size = raw.get_size() > 0 ? static_cast<std::size_t>(raw.get_size()) : 0;
        if (size > largest_file) {
            // The buffer goes back to the provider before the throw, just as on the normal path.
            provider->unload_raw_data_container(raw);
            throw fail("is " + std::to_string(size >> 20) + " MB, the limit is " + std::to_string(largest_file >> 20) +
                       " MB");
        }
        // A copy is needed: the provider's buffer is released next, while FreeType and HarfBuzz go
        // on reading the bytes as long as the face lives.
        face->data.assign(raw.get_data_ptr(), raw.get_data_ptr() + size);
        provider->unload_raw_data_container(raw);
    }
    if (face->data.empty()) throw fail("is empty");
    FT_Error error = FT_New_Memory_Face(library_->ft, face->data.data(), static_cast<FT_Long>(face->data.size()), 0,
                                        &face->ft);
    if (error) {
        // Leaves nothing for the destructor to close after a failed open.
        face->ft = nullptr;
        throw fail(std::string("is not a font FreeType reads: ") + freetype_error_text(error));
    }
    if (!FT_IS_SCALABLE(face->ft)) throw fail("has no outlines (fonts of bitmaps only are not read)");
    if (face->ft->num_glyphs <= 0) throw fail("has no glyphs");
    if (FT_Select_Charmap(face->ft, FT_ENCODING_UNICODE) != 0) throw fail("has no Unicode character map");
    // A width of 0 means the same as the height.
    error = FT_Set_Pixel_Sizes(face->ft, 0, static_cast<FT_UInt>(pixel_size_));
    if (error) {
        throw fail("cannot be set to " + std::to_string(pixel_size_) + " pixels: " + freetype_error_text(error));
    }
    // Read-only mode without a destroy callback: HarfBuzz neither copies nor frees the bytes.
    // Moving the owning pointer into faces_ later does not move them.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->data.data()),
                                     static_cast<unsigned int>(face->data.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                     nullptr);
    hb_face_t* hb_face = hb_face_create(blob, 0);
    // HarfBuzz objects are reference counted. The face holds the blob and the font holds the face,
    // so dropping our references here leaves the font as sole keeper.
    hb_blob_destroy(blob);
    face->hb = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    // Positions in 26.6 pixels of this size, as FreeType's.
    hb_font_set_scale(face->hb, pixel_size_ * 64, pixel_size_ * 64);
    faces_.push_back(std::move(face));
}

// The reference holds until a later call empties the map or the cache is reset, so use it before
// laying out another line.
const Outline_Font::Line_Layout& Outline_Font::layout_line(const char* begin, std::size_t size) {
    // Lines are looked up by their bytes; the map is emptied when full.
    std::string key(begin, size);
    if (!cache_) cache_.reset(new Line_Cache());
    auto& map = cache_->lines;
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    if (map.size() >= cached_lines) map.clear();
    Line_Layout layout;
    shape_line(begin, size, layout);
    return map.emplace(key, std::move(layout)).first->second;
}

void Outline_Font::shape_line(const char* begin, std::size_t size, Line_Layout& out) {
    // Characters: control characters take no room and draw nothing.
    std::vector<std::uint32_t> text;
    // A character takes at least one byte, so the byte count is enough room.
    text.reserve(size);
    for (std::size_t i = 0; i < size;) {
        // This call moves i forward; the loop has no step of its own.
        const char32_t c = font_utf8::next(begin, size, i);
        if (!is_control(c)) text.push_back(static_cast<std::uint32_t>(c));
    }
    if (text.empty()) return;

    // Runs of one face, one script and one direction. A character of no
    // script of its own (spaces, punctuation, marks) joins the run before
    // it; at the start of the line, the first run with a script. Digits in
    // a right-to-left run start a left-to-right run of their own.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    struct Run {
        // Indexes into text, with end exclusive.
        std::size_t start, end;
        std::size_t face;
        hb_script_t script;
        bool rtl;
    };
    std::vector<hb_script_t> scripts(text.size());
    // Stands in when the line has no character with a script, as with "12 + 3".
    hb_script_t first_script = HB_SCRIPT_LATIN;
    bool found = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        scripts[i] = hb_unicode_script(unicode, text[i]);
        if (!found && scripts[i] != HB_SCRIPT_COMMON && scripts[i] != HB_SCRIPT_INHERITED &&
            scripts[i] != HB_SCRIPT_UNKNOWN) {
            first_script = scripts[i];
            found = true;
        }
    }
    const bool line_rtl = hb_script_get_horizontal_direction(first_script) == HB_DIRECTION_RTL;

    std::vector<Run> runs;
    std::size_t previous_face = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t c = text[i];
        hb_script_t script = scripts[i];
        const bool neutral =
            script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
        bool rtl;
        if (neutral) {
            if (!runs.empty()) {
                script = runs.back().script;
                rtl = runs.back().rtl;
                // After the digits, neutral characters join the digits' run, as that is now the
                // last one.
                if (rtl && is_digit(c)) {
                    script = HB_SCRIPT_COMMON;
                    rtl = false;
                }
            } else {
                script = first_script;
                rtl = line_rtl && !is_digit(c);
                if (is_digit(c)) script = HB_SCRIPT_COMMON;
            }
        } else {
            rtl = hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL;
        }
        // The face: a mark stays with its base where it can; otherwise the
        // first face with the character, or the first face's missing glyph.
        std::size_t face = faces_.size();
        const bool mark = hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK;
        if (mark && i > 0 && FT_Get_Char_Index(faces_[previous_face]->ft, c) != 0) face = previous_face;
        for (std::size_t f = 0; f < faces_.size() && face == faces_.size(); ++f)
            if (FT_Get_Char_Index(faces_[f]->ft, c) != 0) face = f;
        // No face has the character. A neutral one stays with the run before it, so that it does
        // not split the run; others take the first face.
        if (face == faces_.size()) face = (neutral && !runs.empty()) ? runs.back().face : 0;
        previous_face = face;
        // A run grows while face, script and direction all agree, since one shaping call can
        // handle only one of each.
        if (!runs.empty() && runs.back().face == face && runs.back().script == script && runs.back().rtl == rtl) {
            runs.back().end = i + 1;
        } else {
            runs.push_back(Run{i, i + 1, face, script, rtl});
        }
    }
    // Puts the runs in the order seen from the left. Three Hebrew letters, a space and "12" form
    // runs 0 to 4 and 4 to 6; reversed, the number is placed first, left of the word.
    if (line_rtl) std::reverse(runs.begin(), runs.end());

    hb_buffer_t* buffer = hb_buffer_create();
    long pen = 0;  // 26.6 pixels
    for (const Run& run : runs) {
        hb_buffer_clear_contents(buffer);
        // The whole line as context, so letters join across runs.
        hb_buffer_add_utf32(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned int>(run.start),
                            static_cast<int>(run.end - run.start));
        // Clearing the buffer also dropped direction, script and language, so they are set again
        // for each run.
        hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_buffer_set_language(buffer, hb_language_get_default());
        // HarfBuzz returns right-to-left glyphs in visual order, so the pen moves rightwards for
        // both directions.
        hb_shape(faces_[run.face]->hb, buffer, nullptr, 0);
        unsigned int count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned int g = 0; g < count; ++g) {
            const long x = pen + position[g].x_offset;
            const long y = position[g].y_offset;
            Placed placed;
            // After shaping, codepoint holds a glyph index of that face and no longer a character.
            placed.key = (static_cast<std::uint64_t>(run.face) << 40) | info[g].codepoint;
            // Rounds to the nearest pixel: 100/64 is 1.56 and gives 2. The pen itself stays
            // unrounded, so errors do not add up along the line.
            placed.x = static_cast<int>(std::floor(static_cast<double>(x) / 64.0 + 0.5));
            // HarfBuzz measures upwards and the screen downwards, hence the sign.
            placed.y = -static_cast<int>(std::floor(static_cast<double>(y) / 64.0 + 0.5));
            out.glyphs.push_back(placed);
            pen += position[g].x_advance;
        }
    }
    hb_buffer_destroy(buffer);
    out.width = static_cast<int>(std::max(0L, (pen + 32) >> 6));
}

int Outline_Font::measure_line(const char* begin, std::size_t size) { return layout_line(begin, size).width; }

// Gives the width of the widest line, and 0 for empty text. Blank lines are skipped, as they
// cannot be the widest.
int Outline_Font::get_text_width(const char* text) {
    ensure_loaded();
    int widest = 0;
    const char* p = text;
    while (*p != '\0') {
        const char* end = p;
        while (*end != '\0' && *end != '\n') ++end;
        widest = std::max(widest, measure_line(p, static_cast<std::size_t>(end - p)));
        p = end;
        while (*p == '\n' || *p == '\r') ++p;
    }
    return widest;
}

void Outline_Font::draw_text(const Point& position, const char* text, int align, const Color_Rect& colours) {
    draw_text(static_cast<int>(position.x), static_cast<int>(position.y), text, align, colours);
}

void Outline_Font::draw_text(int x, int y, const char* text, int align, const Color_Rect& colours) {
    ensure_loaded();
    atlas_->begin_text();
    const float start_x = static_cast<float>(x);
    float pen_x = start_x;
    // The given y is the top of the first line; draw_line adds the ascent to reach the baseline.
    int pen_y = y;
    if (align == 1)
        pen_x -= static_cast<float>(get_text_width(text));
    else if (align == 2)
        pen_x -= static_cast<float>(get_text_width(text)) * 0.5f;
    const char* p = text;
    for (;;) {
        const char* end = p;
        while (*end != '\0' && *end != '\n') ++end;
        // An empty line draws nothing, yet the pen still moves down by one line height below.
        if (end > p) draw_line(layout_line(p, static_cast<std::size_t>(end - p)), pen_x, static_cast<float>(pen_y), colours);
        if (*end == '\0') break;
        p = end + 1;
        pen_x = start_x;
        pen_y += height_;
        if (align == 1)
            pen_x -= static_cast<float>(get_text_width(p));
        else if (align == 2)
            pen_x -= static_cast<float>(get_text_width(p)) * 0.5f;
    }
}

// Finds a glyph in the atlas or rasterises it. A glyph that fails is stored as an empty entry, so
// the work is not tried again at each draw while that entry remains.
const Font_Atlas::Glyph* Outline_Font::glyph(std::uint64_t key) {
    if (const Font_Atlas::Glyph* found = atlas_->find(key)) return found;
    // Undoes the packing: face 1, outlined, glyph 5 is (1 << 40) | (1 << 32) | 5.
    const std::size_t face_index = static_cast<std::size_t>(key >> 40);
    const bool outline = ((key >> 32) & 1) != 0;
    const FT_UInt index = static_cast<FT_UInt>(key & 0xFFFFFFFFu);
    FT_Face face = faces_[face_index]->ft;
    // A glyph FreeType cannot load or that would not fit a page draws
    // nothing: the rest of the text still draws.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return atlas_->insert(key, nullptr, 0, 0, 0, 0, 0);
    }
    FT_BBox box;
    // The control box encloses the curves' control points, so it is at least as large as the shape
    // and can be tested before memory is spent on rendering.
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    // The largest side in 1/64 pixel, less the outline on both sides and a margin: a page of 1024
    // with outline 2 leaves 1016 pixels, or 65024. The tests against four times this refuse shapes
    // lying far from their origin.
    const long limit = static_cast<long>(atlas_->page_side() - 2 * outline_width_ - 4) * 64;
    if (box.xMax - box.xMin > limit || box.yMax - box.yMin > limit || box.xMin < -limit * 4 ||
        box.xMax > limit * 4 || box.yMin < -limit * 4 || box.yMax > limit * 4) {
        return atlas_->insert(key, nullptr, 0, 0, 0, 0, 0);
    }
    if (!outline) {
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return atlas_->insert(key, nullptr, 0, 0, 0, 0, 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0)
            return atlas_->insert(key, nullptr, 0, 0, 0, face->glyph->bitmap_left, -face->glyph->bitmap_top);
        // The pixels belong to the face's glyph slot and last until its next load. FreeType counts
        // top upwards from the baseline, so it is negated.
        return atlas_->insert(key, bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                              bitmap.pitch, face->glyph->bitmap_left, -face->glyph->bitmap_top);
    }
    // Stroking works on a separate glyph object, not on the slot, and this one must be released
    // below.
    FT_Glyph copy = nullptr;
    if (FT_Get_Glyph(face->glyph, &copy) != 0) return atlas_->insert(key, nullptr, 0, 0, 0, 0, 0);
    // The stroker takes a radius in 1/64 pixel, so the shape grows by outline_width_ on each side.
    FT_Stroker_Set(library_->stroker, static_cast<FT_Fixed>(outline_width_) * 64, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    const Font_Atlas::Glyph* result = nullptr;
    // Takes the outer border, a solid enlarged letter that the fill later covers. Both calls
    // replace copy on success and leave it valid on failure, so the single release below fits each
    // path.
    if (FT_Glyph_StrokeBorder(&copy, library_->stroker, 0, 1) == 0 &&
        FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* drawn = reinterpret_cast<FT_BitmapGlyph>(copy);
        const FT_Bitmap& bitmap = drawn->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch >= 0) {
            result = atlas_->insert(key, bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows),
                                    bitmap.pitch, drawn->left, -drawn->top);
        }
    }
    FT_Done_Glyph(copy);
    return result ? result : atlas_->insert(key, nullptr, 0, 0, 0, 0, 0);
}

void Outline_Font::draw_line(const Line_Layout& layout, float x, float y, const Color_Rect& colours) {
    Render_System* renderer = Root::singleton()->render_system();
    // Whole pixels keep the glyphs' texels on the screen's pixels.
    const float left = std::floor(x);
    const float baseline = y + static_cast<float>(ascent_);
    // Corners go clockwise from the top left, matching the vertex order used below.
    const std::uint32_t fill[4] = {
        static_cast<std::uint32_t>(colours.top_left.toint()), static_cast<std::uint32_t>(colours.top_right.toint()),
        static_cast<std::uint32_t>(colours.bottom_right.toint()),
        static_cast<std::uint32_t>(colours.bottom_left.toint())};
    std::uint32_t edge[4];
    const Color* corners[4] = {&colours.top_left, &colours.top_right, &colours.bottom_right, &colours.bottom_left};
    for (int i = 0; i < 4; ++i) {
        // The outline fades with the text: alpha 200 under a text alpha of 128 gives 200 * 128 /
        // 255 = 100.
        const int alpha = outline_colour_.alpha() * corners[i]->alpha() / 255;
        edge[i] = static_cast<std::uint32_t>(
            Color(outline_colour_.red(), outline_colour_.green(), outline_colour_.blue(), alpha).toint());
    }
    // The line's quads go to the renderer as one run, page by page, outlines
    // under the letters: one texture bound for each page.
    std::vector<Render_Quad>& quads = quads_;
    // A member emptied and refilled, so its memory is reused from line to line.
    quads.clear();
    // Pass 0 makes the outlines and is skipped when there are none; pass 1 makes the letters.
    for (int pass = outline_width_ > 0 ? 0 : 1; pass < 2; ++pass) {
        const std::size_t first = quads.size();
        for (const Placed& placed : layout.glyphs) {
            const std::uint64_t key = pass == 0 ? (placed.key | (std::uint64_t(1) << 32)) : placed.key;
            const Font_Atlas::Glyph* g = glyph(key);
            // Spaces and glyphs that could not be rasterised have no texture; their advance is
            // already in the layout.
            if (!g || !g->texture) continue;
            Render_Quad quad;
            quad.blend = BLEND_MULTIPLY_ALPHA;
            quad.texture = g->texture;
            const float x0 = left + static_cast<float>(placed.x + g->left);
            const float y0 = baseline + static_cast<float>(placed.y + g->top);
            const float x1 = x0 + static_cast<float>(g->width), y1 = y0 + static_cast<float>(g->height);
            const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
            const float us[4] = {g->u0, g->u1, g->u1, g->u0}, vs[4] = {g->v0, g->v0, g->v1, g->v1};
            for (int i = 0; i < 4; ++i) {
                quad.vertices[i].x = xs[i];
                quad.vertices[i].y = ys[i];
                quad.vertices[i].u = us[i];
                quad.vertices[i].v = vs[i];
                quad.vertices[i].color = pass == 0 ? edge[i] : fill[i];
            }
            quads.push_back(quad);
        }
        // Sorts just this pass's quads, so outlines stay ahead of the letters. Being stable, it
        // keeps the glyph order within one page.
        std::stable_sort(quads.begin() + static_cast<std::ptrdiff_t>(first), quads.end(),
                         [](const Render_Quad& a, const Render_Quad& b) { return a.texture < b.texture; });
    }
    for (const Render_Quad& quad : quads) renderer->draw_quad(&quad);
}

}  // namespace vemo
