/*
 * Packs glyph coverage bitmaps into square Direct3D 9 texture pages and hands out the texture and
 * coordinates to draw them with. A caller looks a key up with find() and, on a miss, passes the
 * bitmap to insert(), which takes a page from make_room(), writes the texels and records the
 * entry. Glyphs stand left to right on shelves that stack downward. begin_text() advances a serial
 * that is stamped on the pages a text uses, which keeps those pages from being recycled under it.
 * generation_ goes up when stored glyphs are dropped, so positions obtained earlier no longer
 * hold.
 */
#include "VemoFontAtlas.h"

#include <algorithm>
#include <cstring>

#include "VemoException.h"
#include "VemoRenderSystem.h"
#include "VemoRenderTextureD3d9.h"
#include "VemoRoot.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {
const char* const source_file = "src/VemoFontAtlas";
// A clear texel around every glyph, so filtered sampling never reaches a neighbour.
constexpr int gutter = 1;
}

Font_Atlas::Font_Atlas(int page_side, std::size_t limit_bytes) : page_side_(page_side), limit_bytes_(limit_bytes) {}

Font_Atlas::~Font_Atlas() { clear(); }

void Font_Atlas::clear() {
    // Textures can only be given back while a render system exists; without one the page records
    // are simply dropped.
    Render_System* rs = Root::singleton() ? Root::singleton()->render_system() : nullptr;
    for (Page& page : pages_)
        if (rs && page.texture) rs->destroy_texture(page.texture);
    pages_.clear();
    glyphs_.clear();
    ++generation_;
}

std::size_t Font_Atlas::memory_bytes() const {
    // Four bytes per A8R8G8B8 texel: with a side of 512, each page counts 1,048,576 bytes.
    return pages_.size() * static_cast<std::size_t>(page_side_) * static_cast<std::size_t>(page_side_) * 4;
}

void Font_Atlas::begin_text() { ++text_serial_; }

// The returned pointer leads into glyphs_, so it must not be used after empty_page() or clear()
// has erased the entry.
const Font_Atlas::Glyph* Font_Atlas::find(std::uint64_t key) {
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) return nullptr;
    // A hit counts as use by the current text. Without this stamp a later insert() for the same
    // text could empty the page this glyph is on.
    if (it->second.page >= 0) pages_[static_cast<std::size_t>(it->second.page)].last_used = text_serial_;
    return &it->second.glyph;
}

bool Font_Atlas::fits(const Page& page, int width, int height) const {
    // The current shelf, or a new one below it.
    if (page.pen_x + width <= page_side_ && page.shelf_y + std::max(page.shelf_height, height) <= page_side_)
        return true;
    // With side 256, pen_x 250 and a shelf 20 high at 0, a 12 x 18 glyph fails above (262 > 256)
    // but fits below (0 + 20 + 18 = 38). insert() picks the shelf from pen_x alone, which agrees:
    // a glyph too tall for the current shelf is too tall for a lower one as well.
    return page.shelf_y + page.shelf_height + height <= page_side_ && width <= page_side_;
}

void Font_Atlas::add_page() {
    Render_System* rs = Root::singleton() ? Root::singleton()->render_system() : nullptr;
    if (!rs || !rs->device()) throw render_error("Font_Atlas: no render device to hold glyphs", __LINE__, source_file);
    IDirect3DTexture9* texture = nullptr;
    const UINT side = static_cast<UINT>(page_side_);
    // A managed texture can be locked for writing and keeps its contents across a device reset.
    if (FAILED(rs->device()->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)) ||
        !texture) {
        throw render_error("Font_Atlas: CreateTexture failed for a " + std::to_string(page_side_) + " x " +
                               std::to_string(page_side_) + " glyph page",
                           __LINE__, source_file);
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        for (int y = 0; y < page_side_; ++y)
            std::memset(static_cast<unsigned char*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch, 0,
                        side * 4);
        texture->UnlockRect(0);
    }
    // No wrapper has taken the raw texture yet, so the failure path must release it itself.
    auto* wrapper = dynamic_cast<Render_Texture_D3d9*>(rs->create_texture());
    if (!wrapper) {
        texture->Release();
        throw render_error("Font_Atlas: the render system makes no Direct3D 9 textures", __LINE__, source_file);
    }
    wrapper->set_direct_d3d9_texture(texture);
    texture->Release();  // the wrapper holds it now
    Page page;
    page.texture = wrapper;
    page.last_used = text_serial_;
    pages_.push_back(page);
}

void Font_Atlas::empty_page(int index) {
    Page& page = pages_[static_cast<std::size_t>(index)];
    // Only the entries go; the page keeps its index, so entries that refer to other pages stay
    // right.
    for (std::uint64_t key : page.keys) glyphs_.erase(key);
    page.keys.clear();
    page.pen_x = page.shelf_y = page.shelf_height = 0;
    // Stale texels need no clearing: every glyph written covers its own
    // rectangle and gutter.
    ++generation_;
}

int Font_Atlas::make_room(int width, int height) {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (fits(pages_[i], width, height)) return static_cast<int>(i);
    const std::size_t page_bytes = static_cast<std::size_t>(page_side_) * static_cast<std::size_t>(page_side_) * 4;
    // The first page is made whatever the limit is. With side 512 and a limit of 2,500,000 bytes a
    // second page is allowed (2,097,152), a third is not (3,145,728).
    if (pages_.empty() || memory_bytes() + page_bytes <= limit_bytes_) {
        add_page();
        return static_cast<int>(pages_.size() - 1);
    }
    // At the limit: reuse the page used longest ago, unless the text being
    // laid out draws from every page (then the atlas grows past the limit).
    int oldest = -1;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].last_used == text_serial_) continue;
        if (oldest < 0 || pages_[i].last_used < pages_[static_cast<std::size_t>(oldest)].last_used)
            oldest = static_cast<int>(i);
    }
    if (oldest < 0) {
        add_page();
        return static_cast<int>(pages_.size() - 1);
    }
    empty_page(oldest);
    return oldest;
}

// Here width and height include the gutter on both sides, while coverage holds only the inner
// glyph, its rows pitch bytes apart.
void Font_Atlas::write(Page& page, int x, int y, const unsigned char* coverage, int width, int height, int pitch) {
    auto* d3d = static_cast<Render_Texture_D3d9*>(page.texture)->get_direct_d3d9_texture();
    const RECT rect{x, y, x + width, y + height};
    D3DLOCKED_RECT locked{};
    if (FAILED(d3d->LockRect(0, &locked, &rect, 0)))
        throw render_error("Font_Atlas: LockRect failed on a glyph page", __LINE__, source_file);
    for (int row = 0; row < height; ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked.pBits) +
                                                     static_cast<std::ptrdiff_t>(row) * locked.Pitch);
        // For a glyph 10 wide, width is 12: columns 0 and 11 are gutter, and columns 1 to 10 read
        // coverage 0 to 9.
        const int inner = row - gutter;
        for (int col = 0; col < width; ++col) {
            const int c = col - gutter;
            std::uint32_t alpha = 0;
            if (inner >= 0 && inner < height - 2 * gutter && c >= 0 && c < width - 2 * gutter)
                alpha = coverage[static_cast<std::ptrdiff_t>(inner) * pitch + c];
            // The colour is white even where alpha is 0, so filtering at a glyph's edge blends no
            // dark fringe in.
            out[col] = (alpha << 24) | 0x00FFFFFFu;
        }
    }
    d3d->UnlockRect(0);
}

const Font_Atlas::Glyph* Font_Atlas::insert(std::uint64_t key, const unsigned char* coverage, int width, int height,
                                            int pitch, int left, int top) {
    Entry entry;
    entry.glyph.left = left;
    entry.glyph.top = top;
    const int w = width + 2 * gutter, h = height + 2 * gutter;
    // An empty glyph, or one larger than a page, takes no room but is still recorded below, so the
    // next find() for its key succeeds.
    if (width > 0 && height > 0 && coverage && w <= page_side_ && h <= page_side_) {
        const int index = make_room(w, h);
        Page& page = pages_[static_cast<std::size_t>(index)];
        if (page.pen_x + w > page_side_) {
            page.shelf_y += page.shelf_height;
            page.shelf_height = 0;
            page.pen_x = 0;
        }
        const int x = page.pen_x, y = page.shelf_y;
        // Written before the pen moves: if the lock fails and throws, the page's layout and key
        // list are unchanged.
        write(page, x, y, coverage, w, h, pitch);
        page.pen_x += w;
        page.shelf_height = std::max(page.shelf_height, h);
        page.keys.push_back(key);
        page.last_used = text_serial_;
        const float side = static_cast<float>(page_side_);
        entry.page = index;
        entry.glyph.texture = page.texture;
        entry.glyph.width = width;
        entry.glyph.height = height;
        // The coordinates leave the gutter out: at x 0 with width 10 and side 256, u runs from
        // 1/256 to 11/256.
        entry.glyph.u0 = static_cast<float>(x + gutter) / side;
        entry.glyph.v0 = static_cast<float>(y + gutter) / side;
        entry.glyph.u1 = static_cast<float>(x + gutter + width) / side;
        entry.glyph.v1 = static_cast<float>(y + gutter + height) / side;
    }
    auto result = glyphs_.insert_or_assign(key, entry);
    return &result.first->second.glyph;
}

}  // namespace vemo
