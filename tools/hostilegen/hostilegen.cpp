// hostilegen <dir>: writes the crafted definition and image files of the
// hostile-file tests into dir (tests/data/hostile; its MANIFEST says what
// each must end in).
//   deep_behind_unknown_tag.imageset  <1 <x> (a tag TinyXML reads as unknown), then 50000 nested elements
//   deep_behind_unknown_tag.cfg       the same in a configuration file
//   no_native_size.imageset           an imageset without a native size, its images drawn
//   huge_coordinates.imageset         images two billion pixels out, native size 1 x 1
//   bmp_claims_16384x32000.bmp        a 54-byte BMP header and nothing after it
//   bmp_4096_no_pixels.bmp            a BMP header of 4096 x 4096 and no pixels
//   png_1bit_8192_zeros.png           a valid 8192 x 8192 1-bit PNG of zeros (8 KB; 256 MB as a texture)
//   png_cut_in_half.png               a 16 x 16 PNG cut after half its bytes
//   png_inflates_to_16mb.png          a 16 x 16 PNG whose image data inflates to 16 MB of zeros
//   jpeg_claims_65535.jpg             a 1 x 1 JPEG whose frame header claims 65535 x 65535
//   dds_dxt5_claims_8192.dds          a DXT5 DDS header of 8192 x 8192 and one block
//   dds_claims_4g.dds                 a DDS header of 4294967295 x 4294967295
//   tga_cut_short.tga                 an uncompressed 64 x 64 TGA holding 100 bytes of pixels
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "stb_image_write.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void write(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::exit(3);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
void write(const std::string& path, const std::string& text) { write(path, Bytes(text.begin(), text.end())); }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

void put32le(Bytes& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put32be(Bytes& v, std::uint32_t x) {
    for (int i = 3; i >= 0; --i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Deflate's bit order: values least significant bit first, Huffman codes most
// significant bit first.
struct Bit_Writer {
    Bytes out;
    int used = 8;
    void bit(unsigned b) {
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        out.back() = static_cast<std::uint8_t>(out.back() | (b << used++));
    }
    void value(unsigned v, int bits) {
        for (int i = 0; i < bits; ++i) bit((v >> i) & 1);
    }
    void code(unsigned c, int bits) {
        for (int i = bits - 1; i >= 0; --i) bit((c >> i) & 1);
    }
};

// A zlib stream of n zero bytes in one dynamic-Huffman block: a literal 0,
// then matches of 258 at distance 1, two bits each.
Bytes zlib_zeros(std::size_t n) {
    Bit_Writer w;
    w.value(1, 1);   // last block
    w.value(2, 2);   // dynamic Huffman codes
    w.value(29, 5);  // 286 literal/length codes
    w.value(0, 5);   // 1 distance code
    w.value(14, 4);  // 18 code-length code lengths
    // Code-length alphabet: 18 -> "0", 1 -> "10", 2 -> "11"; in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1.
    const unsigned lengths[18] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    for (unsigned l : lengths) w.value(l, 3);
    auto zeros = [&](unsigned count) {  // symbol 18: 11..138 zero lengths
        w.code(0, 1);
        w.value(count - 11, 7);
    };
    // Literal/length lengths: 0 -> 2, 1..255 -> 0, 256 -> 2, 257..284 -> 0, 285 -> 1; distance 0 -> 1.
    w.code(3, 2);
    zeros(138);
    zeros(117);
    w.code(3, 2);
    zeros(28);
    w.code(2, 2);
    w.code(2, 2);
    // Literal/length codes: 285 -> "0", 0 -> "10", 256 -> "11"; distance 0 -> "0".
    w.code(2, 2);
    std::size_t left = n - 1;
    for (; left >= 258; left -= 258) {
        w.code(0, 1);
        w.code(0, 1);
    }
    for (; left > 0; --left) w.code(2, 2);
    w.code(3, 2);
    Bytes z = {0x78, 0x01};
    z.insert(z.end(), w.out.begin(), w.out.end());
    put32be(z, static_cast<std::uint32_t>((n % 65521) << 16 | 1));  // Adler-32 of zeros
    return z;
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
    put32be(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32be(png, crc32(png.data() + at, png.size() - at));
}

// A grey PNG of w x h whose image data inflates to inflated zero bytes.
Bytes png_zeros(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::size_t inflated) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32be(ihdr, w);
    put32be(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, 0, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlib_zeros(inflated));
    chunk(png, "IEND", {});
    return png;
}

Bytes png_zeros(std::uint32_t w, std::uint32_t h, std::uint8_t depth) {
    return png_zeros(w, h, depth, static_cast<std::size_t>(h) * (1 + (static_cast<std::size_t>(w) * depth + 7) / 8));
}

void append(void* context, void* data, int size) {
    Bytes* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

Bytes bmp_header(std::uint32_t w, std::uint32_t h) {
    Bytes b = {'B', 'M'};
    put32le(b, 54);
    put32le(b, 0);
    put32le(b, 54);
    put32le(b, 40);
    put32le(b, w);
    put32le(b, h);
    b.insert(b.end(), {1, 0, 24, 0});
    b.resize(54, 0);
    return b;
}

Bytes dds_header(std::uint32_t w, std::uint32_t h, std::uint32_t fourcc) {
    Bytes d = {'D', 'D', 'S', ' '};
    d.resize(128, 0);
    auto put = [&](int at, std::uint32_t v) { std::memcpy(d.data() + 4 + at, &v, 4); };
    put(0, 124);
    put(4, 0x1007);
    put(8, h);
    put(12, w);
    put(24, 1);
    put(72, 32);
    put(76, fourcc ? 0x4 : 0x41);
    put(80, fourcc);
    put(84, fourcc ? 0 : 32);
    put(88, 0x00FF0000);
    put(92, 0x0000FF00);
    put(96, 0x000000FF);
    put(100, 0xFF000000u);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostilegen <dir>\n");
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    write(dir + "deep_behind_unknown_tag.imageset", "<Imageset Name=\"Deep\"><1 <x>" + repeat("<a>", 50000));
    write(dir + "deep_behind_unknown_tag.cfg", "<VemoConfig><1 <x>" + repeat("<a>", 50000));
    write(dir + "no_native_size.imageset",
          "<Imageset Name=\"NoSize\" Imagefile=\"../support/texture.png\">"
          "<Image Name=\"z\" XPos=\"1\" YPos=\"1\" Width=\"1\" Height=\"1\"/></Imageset>");
    write(dir + "huge_coordinates.imageset",
          "<Imageset Name=\"Huge\" Imagefile=\"../support/texture.png\" NativeHorzRes=\"1\" NativeVertRes=\"1\">"
          "<Image Name=\"far\" XPos=\"2000000000\" YPos=\"-2000000000\" Width=\"2000000000\" Height=\"1\"/>"
          "<Image Name=\"wide\" XPos=\"0\" YPos=\"0\" Width=\"2147483647\" Height=\"2147483647\"/></Imageset>");

    write(dir + "bmp_claims_16384x32000.bmp", bmp_header(16384, 32000));
    write(dir + "bmp_4096_no_pixels.bmp", bmp_header(4096, 4096));
    write(dir + "png_1bit_8192_zeros.png", png_zeros(8192, 8192, 1));
    write(dir + "png_inflates_to_16mb.png", png_zeros(16, 16, 8, std::size_t(16) << 20));
    Bytes small;
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 0x80);
    stbi_write_png_to_func(append, &small, 16, 16, 4, rgba.data(), 16 * 4);
    small.resize(small.size() / 2);
    write(dir + "png_cut_in_half.png", small);
    Bytes jpeg;
    stbi_write_jpg_to_func(append, &jpeg, 1, 1, 4, rgba.data(), 90);
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = 0xFF;
            break;
        }
    }
    write(dir + "jpeg_claims_65535.jpg", jpeg);
    Bytes dxt5 = dds_header(8192, 8192, 0x35545844);  // "DXT5"
    dxt5.resize(dxt5.size() + 16, 0);
    write(dir + "dds_dxt5_claims_8192.dds", dxt5);
    write(dir + "dds_claims_4g.dds", dds_header(0xFFFFFFFFu, 0xFFFFFFFFu, 0));
    Bytes tga(18, 0);
    tga[2] = 2;
    tga[12] = tga[14] = 64;
    tga[16] = 24;
    tga.resize(18 + 100, 0x40);
    write(dir + "tga_cut_short.tga", tga);
    return 0;
}
