#pragma once

#include "VemoExport.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "VemoPrerequisites.h"

namespace vemo {

class Render_Texture;

// The glyph pictures of one outline font, rendered on demand into square
// texture pages of the render system. A glyph's grey coverage becomes white
// texels with the coverage as alpha, so every blend mode draws it like an
// image. Pages are managed textures: they survive a lost device and Reset.
// Pages are added whole until the memory limit; past it the page used least
// recently (and not in the text being laid out) is emptied for new glyphs.
class VEMO_API Font_Atlas {
public:
    struct Glyph {
        Render_Texture* texture = nullptr;  // null: nothing to draw (a space)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int width = 0, height = 0;
        int left = 0, top = 0;  // from the pen position to the picture's top-left
    };

    // page_side: texels a side, a power of two. limit_bytes: memory of all
    // pages (4 bytes a texel) before pages are reused; at least one page.
    Font_Atlas(int page_side, std::size_t limit_bytes);
    ~Font_Atlas();
    Font_Atlas(const Font_Atlas&) = delete;
    Font_Atlas& operator=(const Font_Atlas&) = delete;

    // Starts a text: pages holding its glyphs are kept until the next one.
    void begin_text();
    // The glyph stored under key, or null; marks its page used.
    const Glyph* find(std::uint64_t key);
    // Stores a coverage picture (one byte a pixel, rows pitch bytes apart).
    // A picture larger than a page is stored as nothing to draw.
    const Glyph* insert(std::uint64_t key, const unsigned char* coverage, int width, int height, int pitch,
                        int left, int top);
    // Drops every glyph and page.
    void clear();

    int page_side() const { return page_side_; }
    std::size_t limit_bytes() const { return limit_bytes_; }
    void set_limit_bytes(std::size_t bytes) { limit_bytes_ = bytes; }
    std::size_t page_count() const { return pages_.size(); }
    std::size_t memory_bytes() const;
    std::size_t glyph_count() const { return glyphs_.size(); }
    // Counts the pages emptied for reuse; a text laid out before a change
    // looks its glyphs up again.
    std::uint64_t generation() const { return generation_; }

private:
    struct Page {
        Render_Texture* texture = nullptr;
        int shelf_y = 0, shelf_height = 0, pen_x = 0;
        std::uint64_t last_used = 0;
        std::vector<std::uint64_t> keys;
    };
    struct Entry {
        Glyph glyph;
        int page = -1;  // -1: nothing drawn, kept without a page
    };

    int make_room(int width, int height);
    bool fits(const Page& page, int width, int height) const;
    void add_page();
    void empty_page(int index);
    void write(Page& page, int x, int y, const unsigned char* coverage, int width, int height, int pitch);

    int page_side_;
    std::size_t limit_bytes_;
    std::vector<Page> pages_;
    std::unordered_map<std::uint64_t, Entry> glyphs_;
    std::uint64_t text_serial_ = 1;
    std::uint64_t generation_ = 0;
};

}  // namespace vemo
