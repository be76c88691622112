// TGA: true-colour, grey and colour-mapped pictures, plain or run-length
// coded, read as stb_image read them (16-bit colour without alpha, bottom-up
// unless the descriptor says top-down), but a picture whose data ends before
// its last pixel is refused instead of padded with black.
#include <string>

#include "d3dx9/Picture.h"

namespace vemo_platform {

namespace {

// Filled by tga_layout for both tga_header and tga_decode, so the two judge a file by the same
// rules. The picture's width and height are not kept here: tga_header reads them and tga_decode
// takes them from its header.
struct Tga_Layout {
    std::size_t id_length;
    bool mapped, grey, run_length, top_down;
    unsigned bits;             // per pixel in the data (an index when mapped)
    unsigned entry_bits;       // per colour-map entry
    std::size_t first_entry, entries;
    std::size_t pixels_at;     // where the colour map ends and the pixels begin
};

// Puts the number together byte by byte, so p needs no alignment. The caller makes sure that two
// bytes are there.
std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool valid_colour_bits(unsigned bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Whether these 18 bytes describe a TGA the engine reads; why not, if not.
bool tga_layout(const std::uint8_t* data, std::size_t size, Tga_Layout& t, std::string& why) {
    // Must come first: the fields below are read as far as data[17].
    if (size < 18) {
        why = "truncated TGA: shorter than its 18-byte header";
        return false;
    }
    const unsigned type = data[2];
    // Types 9 to 11 are the run-length forms of 1 to 3, so type 10 becomes base 2, true colour.
    // Types 0, 8 and 12 give bases 0, 8 and 4, which are refused below.
    t.run_length = type >= 9;
    const unsigned base = t.run_length ? type - 8 : type;
    t.mapped = base == 1;
    t.grey = base == 3;
    t.id_length = data[0];
    t.first_entry = read16(data + 3);
    t.entries = read16(data + 5);
    t.entry_bits = data[7];
    t.bits = data[16];
    t.top_down = (data[17] & 0x20) != 0;
    if (data[1] > 1 || base < 1 || base > 3) {
        why = "not a TGA picture";
        return false;
    }
    if (t.mapped) {
        if (data[1] != 1 || t.entries == 0 || !valid_colour_bits(t.entry_bits) || (t.bits != 8 && t.bits != 16)) {
            why = "malformed TGA: a colour-mapped picture needs a colour map of 15-, 16-, 24- or 32-bit entries "
                  "and 8- or 16-bit indices";
            return false;
        }
    } else if (t.grey ? (t.bits != 8 && t.bits != 16) : !valid_colour_bits(t.bits)) {
        why = "unsupported TGA: " + std::to_string(t.bits) + " bits a pixel";
        return false;
    }
    // A true-colour or grey picture may carry a map too, which has to be skipped to find its
    // pixels. Entries take whole bytes: 256 entries of 15 bits are 256 * 2 = 512 bytes.
    const std::size_t map_bytes = data[1] ? t.entries * ((t.entry_bits + 7) / 8) : 0;
    t.pixels_at = 18 + t.id_length + map_bytes;
    if (t.pixels_at > size) {
        why = "truncated TGA: the file ends inside its colour map";
        return false;
    }
    return true;
}

// One colour of 15/16, 24 or 32 bits (little-endian BGR[A]) as 0xAARRGGBB.
std::uint32_t tga_colour(const std::uint8_t* p, unsigned bits) {
    if (bits == 15 || bits == 16) {
        const unsigned v = read16(p);
        // Red is in bits 10 to 14, green in 5 to 9, blue in 0 to 4; the top bit is ignored.
        // Scaling by 255 / 31 makes 31 a full 255, and 16 becomes 131.
        const unsigned r = ((v >> 10) & 31) * 255 / 31, g = ((v >> 5) & 31) * 255 / 31, b = (v & 31) * 255 / 31;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    const std::uint32_t a = bits == 32 ? p[3] : 255u;
    return (a << 24) | (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
}

}  // namespace

Picture_Failure tga_header(const std::uint8_t* data, std::size_t size, Picture_Header& header) {
    Tga_Layout t{};
    std::string why;
    if (!tga_layout(data, size, t, why)) return invalid_picture(why);
    header.width = read16(data + 12);
    header.height = read16(data + 14);
    header.file_format = D3DXIFF_TGA;
    // A mapped picture's colours have the depth of its map entries, not of its indices.
    const unsigned colour_bits = t.mapped ? t.entry_bits : t.bits;
    const bool alpha = (t.grey && t.bits == 16) || (!t.grey && colour_bits == 32);
    header.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    header.working_bytes = 0;  // decoded pixel by pixel into the texture
    // With no pixels to decode, tga_decode would fall through its loop and report truncated
    // run-length data.
    if (header.width == 0 || header.height == 0) return invalid_picture("malformed TGA: a side of 0 pixels");
    return {};
}

// The header must be the one tga_header filled from the same data, and rows must have room for its
// width and height.
Picture_Failure tga_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                           const Picture_Rows& rows) {
    Tga_Layout t{};
    std::string why;
    if (!tga_layout(data, size, t, why)) return invalid_picture(why);
    const std::uint8_t* map = data + 18 + t.id_length;
    const std::size_t entry_bytes = (t.entry_bits + 7) / 8;
    const std::size_t pixel_bytes = (t.bits + 7) / 8;
    // 64 bits, because two 16-bit sides times 4 bytes a pixel can pass 32 bits.
    const std::uint64_t count = static_cast<std::uint64_t>(header.width) * header.height;
    // Plain data is measured once here, which is why its branch in the loop reads without checks.
    // The length of run-length data is known only by walking it, so the loop checks each read.
    if (!t.run_length && t.pixels_at + count * pixel_bytes > size) {
        return invalid_picture("truncated TGA: " + std::to_string(count * pixel_bytes) + " bytes of pixels needed, " +
                               std::to_string(size - t.pixels_at) + " present");
    }
    const std::uint8_t* p = data + t.pixels_at;
    const std::uint8_t* const end = data + size;
    auto pixel = [&](const std::uint8_t* q) -> std::uint32_t {
        if (t.mapped) {
            // The map stores colours from first_entry on: with first_entry 16 and 240 entries,
            // index 20 is the entry at 4.
            std::size_t index = t.bits == 8 ? q[0] : read16(q);
            // As stb_image: an index outside the map takes its first entry.
            index = index >= t.first_entry && index - t.first_entry < t.entries ? index - t.first_entry : 0;
            return tga_colour(map + index * entry_bytes, t.entry_bits);
        }
        // Two-byte grey is the grey level followed by its alpha.
        if (t.grey) {
            const std::uint32_t a = t.bits == 16 ? q[1] : 255u;
            return (a << 24) | (static_cast<std::uint32_t>(q[0]) << 16) | (q[0] << 8) | q[0];
        }
        return tga_colour(q, t.bits);
    };
    unsigned run = 0;  // pixels left in the current packet
    bool repeat = false;
    // Kept across iterations, so that a repeat packet decodes its pixel once and writes it run
    // times.
    std::uint32_t value = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (t.run_length) {
            if (run == 0) {
                if (p >= end) break;
                // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x02
                // is followed by 3 separate pixels.
                run = (*p & 0x7F) + 1u;
                repeat = (*p & 0x80) != 0;
                ++p;
                if (repeat) {
                    // Compares the bytes left instead of moving p first, so p never passes end.
                    // The break leads to the truncation failure after the loop.
                    if (static_cast<std::size_t>(end - p) < pixel_bytes) break;
                    value = pixel(p);
                    p += pixel_bytes;
                }
            }
            if (!repeat) {
                if (static_cast<std::size_t>(end - p) < pixel_bytes) break;
                value = pixel(p);
                p += pixel_bytes;
            }
            --run;
        } else {
            value = pixel(p);
            p += pixel_bytes;
        }
        // Counting through the whole picture lets a packet run on from one row into the next. At
        // width 4 and height 4, pixel 5 is x 1, y 1, and goes to row 2 when the picture is
        // bottom-up.
        const UINT x = static_cast<UINT>(i % header.width), y = static_cast<UINT>(i / header.width);
        rows.row(t.top_down ? y : header.height - 1 - y)[x] = value;
        // The only successful way out; whatever follows the last pixel is ignored.
        if (i + 1 == count) return {};
    }
    return invalid_picture("truncated TGA: its run-length data ends before its pixels do");
}

}  // namespace vemo_platform
