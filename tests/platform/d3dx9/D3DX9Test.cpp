// Our D3DX subset, on both platforms: on Windows it makes its textures on the
// real Direct3D 9 device.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Platform.h"
#include "stb_image.h"
#include "stb_image_write.h"

#include <png.h>
// After the platform's types, whose TRUE and FALSE are constants.
#if defined(_WIN32) && !defined(HAVE_BOOLEAN)
#define HAVE_BOOLEAN  // rpcndr.h's boolean, as libjpeg-turbo's Windows build has it
#endif
#include <jpeglib.h>
#include "support/DeviceWindow.h"

using namespace vemo_platform;

namespace {

// Checks the texture loader against pictures of many kinds, good and damaged, and the view and
// projection matrices against their formulas. Builders make file bytes in memory, through stb,
// libpng and libjpeg or by hand; the fixture's load turns them into a texture, and texels reads it
// back. Good files are compared with stb_image's decoding of the same bytes. Bad ones go through
// expect_refusals, which checks the result code, the cleared pointer and the text of
// d3dx_texture_error, so that text must be read before another load. Textures are released before
// TearDown releases the device they came from.
void append(std::vector<std::uint8_t>* out, const void* data, int size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
void write_to(void* context, void* data, int size) { append(static_cast<std::vector<std::uint8_t>*>(context), data, size); }

// A 3 x 2 RGBA image, in the given file format.
const std::uint8_t rgba[3 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                      10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};

// An unknown kind gives an empty vector. PNG also takes the row stride, 3 x 4 = 12 bytes. JPEG
// stores no alpha and changes the colours slightly, so tests treat it as lossy.
std::vector<std::uint8_t> encode(const char* kind) {
    std::vector<std::uint8_t> out;
    if (!std::strcmp(kind, "png")) stbi_write_png_to_func(write_to, &out, 3, 2, 4, rgba, 12);
    if (!std::strcmp(kind, "bmp")) stbi_write_bmp_to_func(write_to, &out, 3, 2, 4, rgba);
    if (!std::strcmp(kind, "tga")) stbi_write_tga_to_func(write_to, &out, 3, 2, 4, rgba);
    if (!std::strcmp(kind, "jpg")) stbi_write_jpg_to_func(write_to, &out, 3, 2, 4, rgba, 100);
    return out;
}

// The 128 bytes before body are the 4-byte magic and a 124-byte header. put's offsets start after
// the magic: put(8, h) writes file bytes 12 to 15. Nothing ties body's length to w and h, so a
// caller can make a file that is cut short.
std::vector<std::uint8_t> dds(UINT w, UINT h, std::uint32_t pf_flags, std::uint32_t fourcc, std::uint32_t bits,
                              std::uint32_t amask, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out(128 + body.size(), 0);
    std::copy(body.begin(), body.end(), out.begin() + 128);
    std::memcpy(out.data(), "DDS ", 4);
    auto put = [&](int at, std::uint32_t v) { std::memcpy(out.data() + 4 + at, &v, 4); };
    put(0, 124);
    put(4, 0x1007);
    put(8, h);
    put(12, w);
    put(24, 1);
    put(72, 32);
    put(76, pf_flags);
    put(80, fourcc);
    put(84, bits);
    put(88, 0x00FF0000);
    put(92, 0x0000FF00);
    put(96, 0x000000FF);
    put(100, amask);
    return out;
}

class D3DX9Test : public ::testing::Test {
protected:
    void SetUp() override {
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 8;
        pp.BackBufferHeight = 8;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        ASSERT_NE(d3d_, nullptr);
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.hwnd(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev_),
                  D3D_OK);
    }
    // Runs even when an assertion in SetUp failed, so a pointer may still be null. The window is a
    // member and outlives the device released here.
    void TearDown() override {
        if (dev_) dev_->Release();
        if (d3d_) d3d_->Release();
    }
    // Default sizes round up to powers of two, and D3DX_FILTER_NONE pads the picture instead of
    // scaling it: 13 x 7 becomes 16 x 8 with the picture at the top left. The caller releases *tex
    // after a success; info may be null.
    HRESULT load(const std::vector<std::uint8_t>& bytes, D3DFORMAT format, IDirect3DTexture9** tex, D3DXIMAGE_INFO* info) {
        return D3DXCreateTextureFromFileInMemoryEx(dev_, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                   D3DX_DEFAULT, 0, info, nullptr, tex);
    }
    // Rows are copied one at a time because Pitch may be larger than Width * 4. Index the result
    // as y * texture width + x, not with the picture's width. It fits formats of 32 bits a texel,
    // so not a texture kept as DXT1.
    std::vector<std::uint32_t> texels(IDirect3DTexture9* tex) {
        D3DSURFACE_DESC d;
        tex->GetLevelDesc(0, &d);
        D3DLOCKED_RECT r;
        tex->LockRect(0, &r, nullptr, 0);
        std::vector<std::uint32_t> out(d.Width * d.Height);
        for (UINT y = 0; y < d.Height; ++y) std::memcpy(&out[y * d.Width], static_cast<char*>(r.pBits) + y * r.Pitch, d.Width * 4);
        tex->UnlockRect(0);
        return out;
    }
    vemo_test::Device_Window window_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* dev_ = nullptr;
};

TEST_F(D3DX9Test, ImageFilesDecodeToPowerOfTwoArgbWithSourceSize) {
    const struct {
        const char* kind;
        D3DXIMAGE_FILEFORMAT file_format;
        bool lossless;
    } cases[] = {{"png", D3DXIFF_PNG, true}, {"bmp", D3DXIFF_BMP, true}, {"tga", D3DXIFF_TGA, true},
                 {"jpg", D3DXIFF_JPG, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        IDirect3DTexture9* tex = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(load(encode(c.kind), D3DFMT_A8R8G8B8, &tex, &info), D3D_OK);
        EXPECT_EQ(info.Width, 3u);
        EXPECT_EQ(info.Height, 2u);
        EXPECT_EQ(info.ImageFileFormat, c.file_format);
        D3DSURFACE_DESC d;
        ASSERT_EQ(tex->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_EQ(d.Width, 4u);
        EXPECT_EQ(d.Height, 2u);
        EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
        const std::vector<std::uint32_t> t = texels(tex);
        // In a texture 4 wide, t[5] is x 1, y 1, whose source is 40, 50, 60, 255, hence
        // 0xFF28323C. t[1] shows that alpha 128 survives as 0x80. A lossy file cannot promise
        // exact values.
        if (c.lossless) {
            EXPECT_EQ(t[0], 0xFFFF0000u);
            EXPECT_EQ(t[1], 0x8000FF00u);
            EXPECT_EQ(t[5], 0xFF28323Cu);
        }
        EXPECT_EQ(t[3], 0u);  // outside the image: transparent black
        tex->Release();
    }
}

TEST_F(D3DX9Test, DdsKeepsItsFormatOrDecodes) {
    // One DXT1 block: colour0 red, colour1 blue, all indices 0 except texel 1 (index 1).
    const std::vector<std::uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0x04, 0x00, 0x00, 0x00};
    const auto file = dds(4, 4, 0x4, D3DFMT_DXT1, 0, 0, block);
    IDirect3DTexture9* tex = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(load(file, D3DFMT_UNKNOWN, &tex, &info), D3D_OK);
    D3DSURFACE_DESC d;
    tex->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, D3DFMT_DXT1);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    tex->Release();
    // The same file again, now with a format asked for, so the block is decoded. Index byte 0x04
    // holds two bits a texel from the low end: 00 for texel 0, 01 for texel 1, which makes them
    // red and blue.
    ASSERT_EQ(load(file, D3DFMT_A8R8G8B8, &tex, &info), D3D_OK);
    const auto t = texels(tex);
    EXPECT_EQ(t[0], 0xFFFF0000u);
    EXPECT_EQ(t[1], 0xFF0000FFu);
    tex->Release();

    // Uncompressed 32-bit with alpha, 3 x 1: rounded up to 4 x 1.
    std::vector<std::uint8_t> body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(load(dds(3, 1, 0x41, 0, 32, 0xFF000000u, body), D3DFMT_UNKNOWN, &tex, &info), D3D_OK);
    tex->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(d.Width, 4u);
    EXPECT_EQ(info.Width, 3u);
    // The second pixel's bytes 5, 6, 7, 8 form the little-endian word 0x08070605, so they pass
    // through in order with 8 as the alpha.
    EXPECT_EQ(texels(tex)[1], 0x08070605u);
    tex->Release();
}

// A 54-byte BMP header claiming w x h at 24 bits, with no pixels after it.
std::vector<std::uint8_t> bmp_claiming(std::uint32_t w, std::uint32_t h) {
    // 54 is the 14-byte file header plus the 40-byte info header; it is both the file's size and
    // the offset of its pixels. At 4096 x 4096 the claim needs 4096 x 3 x 4096 = 50331648 bytes,
    // the number BadDataFails expects in the message.
    std::vector<std::uint8_t> out(54, 0);
    auto put = [&](int at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put(2, 54);
    put(10, 54);
    put(14, 40);
    put(18, w);
    put(22, h);
    out[26] = 1;
    out[28] = 24;
    return out;
}

// An uncompressed 24-bit TGA of w x h holding the given number of pixel bytes.
std::vector<std::uint8_t> tga(std::uint16_t w, std::uint16_t h, std::size_t pixel_bytes) {
    // Everything starts as 0x40 and then the 18 header bytes are cleared, so the pixels stay 0x40
    // and decode to 0xFF404040. pixel_bytes is independent of w and h: 4 x 4 needs 48, and 47
    // makes a truncated file.
    std::vector<std::uint8_t> out(18 + pixel_bytes, 0x40);
    std::fill(out.begin(), out.begin() + 18, 0);
    out[2] = 2;
    std::memcpy(out.data() + 12, &w, 2);
    std::memcpy(out.data() + 14, &h, 2);
    out[16] = 24;
    return out;
}

// A small picture through libpng: every colour type and depth, interlaced or
// not, with a transparency chunk when asked.
std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h, int colour, int depth, bool interlaced,
                                 bool transparency) {
    // libpng hands over the file in pieces, and write appends them to the vector registered with
    // png_set_write_fn. flush has nothing to do, as the vector holds no pending output.
    struct Sink {
        static void write(png_structp png, png_bytep data, png_size_t n) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
            out->insert(out->end(), data, data + n);
        }
        static void flush(png_structp) {}
    };
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this comes before the calls that write. The
    // result is then empty, which EveryKindDecodesAsBefore rejects before it decodes anything.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Sink::write, Sink::flush);
    png_set_IHDR(png, info, w, h, depth, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        png_byte alphas[16];
        for (int i = 0; i < 16; ++i) {
            palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16), static_cast<png_byte>(i * 5)};
            alphas[i] = static_cast<png_byte>(i * 17);
        }
        // Depth 2 gives 4 entries; depths 4 and 8 both give 16. The alphas run from 0 to 255 in
        // steps of 17. Palette and transparency must be set before png_write_info, which writes
        // the chunks that precede the image data.
        png_set_PLTE(png, info, palette, 1 << std::min(depth, 4));
        if (transparency) png_set_tRNS(png, info, alphas, 1 << std::min(depth, 4), nullptr);
    } else if (transparency) {
        png_color_16 key{};
        key.red = key.green = key.blue = key.gray = 1;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    // Pixels are packed and each row is rounded up to whole bytes: 13 grey pixels of 1 bit take
    // (13 + 7) / 8 = 2 bytes, 13 RGBA pixels of 16 bits take 104.
    const std::size_t row_bytes = (static_cast<std::size_t>(w) * channels * depth + 7) / 8;
    std::vector<png_byte> image(row_bytes * h);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<png_byte>(i * 37 + i / 7);
    // The palette has 16 entries here, so byte-sized indices must stay below 16. At smaller depths
    // every index the bits can express has an entry.
    if (colour == PNG_COLOR_TYPE_PALETTE && depth == 8) {
        for (png_byte& b : image) b &= 15;
    }
    std::vector<png_bytep> rows(h);
    for (std::uint32_t y = 0; y < h; ++y) rows[y] = image.data() + y * row_bytes;
    // Takes all rows at once because an interlaced file needs several passes over the image, which
    // this call makes by itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A small JPEG through libjpeg: grey or colour, baseline or progressive.
std::vector<std::uint8_t> jpeg_of(std::uint32_t w, std::uint32_t h, bool colour, bool progressive,
                                  bool full_chroma = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long mem_size = 0;
    // libjpeg allocates and may replace the buffer while it writes. mem and mem_size are final
    // only after jpeg_finish_compress, and the buffer is then ours to free.
    jpeg_mem_dest(&c, &mem, &mem_size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = colour ? 3 : 1;
    c.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first; quality, sampling and
    // progression then change what the defaults chose.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    // By default the first component is sampled 2 x 2, which halves the colour both ways; 1 x 1
    // keeps it whole. At 8192 x 8192 and two bytes a coefficient that is 384 MB instead of 192.
    // Beside a 256 MB texture the first passes the 512 MB limit and the second, 448 in all, does
    // not; BadDataFails relies on this difference.
    if (full_chroma) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * c.input_components);
    while (c.next_scanline < h) {
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<JSAMPLE>(i * 3 + c.next_scanline * 5);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> out(mem, mem + mem_size);
    std::free(mem);
    return out;
}

// The picture's frame header (SOF0 or SOF2) made to claim w x h.
std::vector<std::uint8_t> claiming(std::vector<std::uint8_t> jpeg, std::uint16_t w, std::uint16_t h) {
    // After the two marker bytes come a two-byte length and a precision byte, then height and
    // width, high byte first: 8192 is stored as 0x20, 0x00. The scan data is left alone, so it
    // still covers only the original size. Without such a marker the picture comes back unchanged.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(h);
            jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(w);
            break;
        }
    }
    return jpeg;
}

// A BMP of the given bits a pixel (palette of 2^bits grey steps below 16),
// header size and masks, top-down when asked.
std::vector<std::uint8_t> bmp_of(std::uint32_t w, std::uint32_t h, int bits, std::uint32_t header = 40,
                                 const std::vector<std::uint32_t>& masks = {}, bool top_down = false) {
    std::vector<std::uint8_t> out;
    auto put16 = [&](std::uint32_t v) { out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    const std::uint32_t palette = bits <= 8 ? (1u << bits) : 0;
    // After a 40-byte header the masks are a separate block that pushes the pixels back: three of
    // them give 14 + 40 + 12 = 66. A larger header holds them inside itself, so nothing is added.
    const std::uint32_t extra = header == 40 ? static_cast<std::uint32_t>(masks.size()) * 4 : 0;
    const std::uint32_t offset = 14 + header + extra + palette * 4;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16; 9 pixels of 1 bit
    // take 4.
    const std::uint32_t stride = (w * bits + 31) / 32 * 4;
    out.insert(out.end(), {'B', 'M'});
    put32(offset + stride * h);
    put32(0);
    put32(offset);
    put32(header);
    put32(w);
    // A negative height marks a top-down file; 3 is stored as 0xFFFFFFFD.
    put32(top_down ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(h)) : h);
    put16(1);
    put16(bits);
    put32(masks.empty() ? 0 : 3);
    for (int i = 0; i < 5; ++i) put32(0);
    if (header > 40) {
        // The larger header has room for four masks, so absent ones are written as 0. The resize
        // then fills the rest of the header with zeros, up to the offset computed above.
        for (std::size_t i = 0; i < 4; ++i) put32(i < masks.size() ? masks[i] : 0);
        out.resize(14 + header, 0);
    } else {
        for (std::uint32_t m : masks) put32(m);
    }
    // The factor spreads short palettes: with 2 entries it is 16 / 2 + 1 = 9, so entry 1 is
    // 0x999999; with 256 it is 1. The mask keeps the product out of the top byte.
    for (std::uint32_t i = 0; i < palette; ++i) put32(0xFF000000u | ((i * 0x00111111u * (16 / palette + 1)) & 0xFFFFFF));
    for (std::uint32_t i = 0; i < stride * h; ++i) out.push_back(static_cast<std::uint8_t>(i * 29 + i / 5));
    return out;
}

// A TGA: type 2/3/1 (+8 run-length), the given bits a pixel; pixels as bytes
// follow, or packets when run-length coded.
std::vector<std::uint8_t> tga_of(std::uint16_t w, std::uint16_t h, int type, int bits, bool top_down,
                                 const std::vector<std::uint8_t>& body, int map_entries = 0) {
    // With map_entries the header announces a map of 24-bit colours, and their 3 bytes each go
    // between the header and body. body is appended as given, so the caller must match it to type,
    // bits and size, or leave it short on purpose.
    std::vector<std::uint8_t> out(18, 0);
    out[1] = map_entries ? 1 : 0;
    out[2] = static_cast<std::uint8_t>(type);
    out[5] = static_cast<std::uint8_t>(map_entries);
    out[7] = map_entries ? 24 : 0;
    std::memcpy(out.data() + 12, &w, 2);
    std::memcpy(out.data() + 14, &h, 2);
    out[16] = static_cast<std::uint8_t>(bits);
    out[17] = top_down ? 0x20 : 0;
    for (int i = 0; i < map_entries * 3; ++i) out.push_back(static_cast<std::uint8_t>(i * 11));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A fixed pattern, the same in every run; seed shifts it so that the TGA cases differ. Seed 1
// starts 1, 32, 63, 95.
std::vector<std::uint8_t> bytes_of(std::size_t n, int seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 31 + seed + i / 3);
    return v;
}

// Every kind of picture the engine reads decodes to the texels stb_image gave
// for it (the decoder the engine used before); JPEG within the rounding of
// two IDCTs.
TEST_F(D3DX9Test, EveryKindDecodesAsBefore) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        // The largest difference allowed in any channel of any pixel, out of 255; 0 asks for exact
        // equality.
        int tolerance;
    };
    // A packet's low 7 bits are its pixel count less one, and the top bit marks a run. 0x82
    // repeats one pixel 3 times; 0x01 holds 2 separate pixels, the fourth and fifth, so it crosses
    // the end of the 4-pixel row.
    const std::vector<std::uint8_t> run_length = {0x82, 1, 2, 3, 4, 0x01, 9, 8, 7, 6, 5, 4, 3, 2,
                                                  0x83, 10, 20, 30, 40, 0x80, 50, 60, 70, 80};
    const Case cases[] = {
        {"PNG RGBA 8", png_of(13, 7, PNG_COLOR_TYPE_RGBA, 8, false, false), 0},
        {"PNG RGB 8 with a colour key", png_of(13, 7, PNG_COLOR_TYPE_RGB, 8, false, true), 0},
        {"PNG grey 8", png_of(13, 7, PNG_COLOR_TYPE_GRAY, 8, false, false), 0},
        {"PNG grey 1", png_of(13, 7, PNG_COLOR_TYPE_GRAY, 1, false, false), 0},
        {"PNG grey 4 interlaced", png_of(13, 7, PNG_COLOR_TYPE_GRAY, 4, true, false), 0},
        {"PNG grey and alpha 16", png_of(13, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false), 0},
        {"PNG palette 8 with alphas", png_of(13, 7, PNG_COLOR_TYPE_PALETTE, 8, false, true), 0},
        {"PNG palette 2", png_of(13, 7, PNG_COLOR_TYPE_PALETTE, 2, false, false), 0},
        {"PNG RGB 16", png_of(13, 7, PNG_COLOR_TYPE_RGB, 16, false, false), 0},
        {"PNG RGBA 16 interlaced", png_of(13, 7, PNG_COLOR_TYPE_RGBA, 16, true, false), 0},
        {"JPEG grey", jpeg_of(21, 11, false, false), 3},
        {"JPEG colour", jpeg_of(21, 11, true, false), 8},
        {"JPEG colour, progressive", jpeg_of(21, 11, true, true), 8},
        {"BMP 24", bmp_of(5, 3, 24), 0},
        {"BMP 32", bmp_of(5, 3, 32), 0},
        {"BMP 32 top-down", bmp_of(5, 3, 32, 40, {}, true), 0},
        {"BMP 16", bmp_of(5, 3, 16), 0},
        {"BMP 16 as 565", bmp_of(5, 3, 16, 40, {0xF800, 0x07E0, 0x001F}), 0},
        {"BMP 32 with V4 masks", bmp_of(5, 3, 32, 108, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}), 0},
        {"BMP 8", bmp_of(5, 3, 8), 0},
        {"BMP 4", bmp_of(5, 3, 4), 0},
        {"BMP 1", bmp_of(9, 3, 1), 0},
        {"TGA 32 bottom-up", tga_of(3, 2, 2, 32, false, bytes_of(24, 1)), 0},
        {"TGA 24 top-down", tga_of(3, 2, 2, 24, true, bytes_of(18, 2)), 0},
        {"TGA 16", tga_of(3, 2, 2, 16, false, bytes_of(12, 3)), 0},
        {"TGA grey", tga_of(3, 2, 3, 8, false, bytes_of(6, 4)), 0},
        {"TGA colour-mapped", tga_of(3, 2, 1, 8, false, {0, 1, 2, 3, 1, 0}, 4), 0},
        {"TGA 32 run-length, a packet across rows", tga_of(4, 2, 10, 32, false, run_length), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        int w = 0, h = 0, channels = 0;
        // The final 4 asks for RGBA output whatever the file holds, while channels still receives
        // the file's own count. That count decides below whether info.Format should have alpha:
        // with 2 (grey and alpha) or 4, yes.
        stbi_uc* expected = stbi_load_from_memory(c.file.data(), static_cast<int>(c.file.size()), &w, &h, &channels, 4);
        ASSERT_NE(expected, nullptr) << stbi_failure_reason();
        IDirect3DTexture9* tex = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(load(c.file, D3DFMT_A8R8G8B8, &tex, &info), D3D_OK) << d3dx_texture_error();
        EXPECT_EQ(info.Width, static_cast<UINT>(w));
        EXPECT_EQ(info.Height, static_cast<UINT>(h));
        EXPECT_EQ(info.Format == D3DFMT_A8R8G8B8, channels == 2 || channels == 4);
        D3DSURFACE_DESC d;
        tex->GetLevelDesc(0, &d);
        const std::vector<std::uint32_t> t = texels(tex);
        int worst = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const stbi_uc* p = expected + (y * w + x) * 4;
                const std::uint32_t v = t[y * d.Width + x];
                // Reorders the ARGB texel into stb_image's R, G, B, A byte order. The two indices
                // differ in row length: w for the picture, d.Width for the padded texture.
                const int got[4] = {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255), int(v >> 24)};
                for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(got[k] - p[k]));
            }
        }
        EXPECT_LE(worst, c.tolerance);
        // The last texel of the first row is padding when the width was rounded up, as from 13 to
        // 16. A picture 4 wide has none to check.
        if (d.Width > info.Width) {
            EXPECT_EQ(t[d.Width - 1], 0u) << "outside the picture: transparent black";
        }
        stbi_image_free(expected);
        tex->Release();
    }
}

// Why a texture did not load, by the result and by what the message says.
struct Refusal {
    const char* what;
    std::vector<std::uint8_t> file;
    HRESULT result;
    // Matched as a substring, so a case can name just the part that matters; an empty one would
    // match every message.
    std::string message;  // a part of d3dx_texture_error()
};

// The largest side the device takes: ours 8192, a real card what it reports.
UINT device_max_side(IDirect3DDevice9* device) {
#if defined(_WIN32)
    D3DCAPS9 caps{};
    // A low fallback when the caps cannot be read, so the size cases still have a number to work
    // from.
    if (FAILED(device->GetDeviceCaps(&caps))) return 2048;
    return std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
#else
    (void)device;
    return 8192;
#endif
}

// load is passed in because this free function cannot reach the fixture's protected member. The
// pointer starts as a non-null dummy, so the null check proves that the loader cleared it.
// Expectations do not stop the loop, so one run reports all cases that go wrong.
void expect_refusals(const std::vector<Refusal>& cases, const std::function<HRESULT(const std::vector<std::uint8_t>&,
                                                                                    IDirect3DTexture9**)>& load) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(load(c.file, &tex), c.result) << d3dx_texture_error();
        EXPECT_EQ(tex, nullptr);
        EXPECT_NE(d3dx_texture_error().find(c.message), std::string::npos) << d3dx_texture_error();
    }
}

TEST_F(D3DX9Test, BadDataFails) {
    const UINT max = device_max_side(dev_);
    // The limit varies by device, so sizes and messages are built from it: with 8192 they read
    // 8193 and 9000. The first is the smallest width that must be refused.
    const std::string over = std::to_string(max + 1), far_over = std::to_string(max + 808);
    const std::string larger = " is larger than the device's " + std::to_string(max);
    std::vector<Refusal> cases = {
        {"junk", {1, 2, 3, 4, 5, 6, 7, 8}, D3DXERR_INVALIDDATA, "unsupported: not a picture format the engine reads"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, D3DXERR_INVALIDDATA, "unsupported: a GIF picture"},
        {"a 17-byte PPM claiming 4000 x 3000", {'P', '6', '\n', '4', '0', '0', '0', ' ', '3', '0', '0', '0', '\n', '2',
                                               '5', '5', '\n'},
         D3DXERR_INVALIDDATA, "unsupported: a PNM picture"},
        {"DXT5 DDS cut short", dds(64, 64, 0x4, D3DFMT_DXT5, 0, 0, std::vector<std::uint8_t>(100)),
         D3DXERR_INVALIDDATA, "truncated DDS: 4096 bytes of pixels needed, 100 present"},
        {"DDS of an unknown four-character code", dds(4, 4, 0x4, 0x30313233, 0, 0, std::vector<std::uint8_t>(64)),
         D3DXERR_INVALIDDATA, "unsupported DDS: pixel format \"3210\""},
        {"BMP of 4096 x 4096 with no pixels", bmp_claiming(4096, 4096), D3DXERR_INVALIDDATA,
         "truncated BMP: 50331648 bytes of pixels needed, 0 present"},
        {"run-length BMP", [] {
             auto b = bmp_of(4, 4, 8);
             // Byte 30 is the low byte of the compression field, 16 bytes into the info header;
             // bmp_of leaves it 0 when no masks are given.
             b[30] = 1;
             return b;
         }(),
         D3DXERR_INVALIDDATA, "unsupported BMP: run-length coded"},
        {"uncompressed TGA cut short", tga(4, 4, 47), D3DXERR_INVALIDDATA,
         "truncated TGA: 48 bytes of pixels needed, 47 present"},
        {"run-length TGA of 18 bytes", tga_of(1024, 1024, 10, 32, false, {}), D3DXERR_INVALIDDATA,
         "truncated TGA: its run-length data ends before its pixels do"},
        {"run-length TGA one pixel short", tga_of(4, 2, 10, 32, false, {0x86, 1, 2, 3, 4}), D3DXERR_INVALIDDATA,
         "truncated TGA"},
        {"TGA of 64 bits a pixel", tga_of(1, 1, 2, 64, false, bytes_of(8, 0)), D3DXERR_INVALIDDATA,
         "unsupported TGA: 64 bits a pixel"},
        {"PNG with a bad checksum", [] {
             auto p = png_of(8, 8, PNG_COLOR_TYPE_RGB, 8, false, false);
             // The file ends with a 12-byte IEND chunk, and the 4 bytes before it are the image
             // chunk's checksum. 20 from the end is thus still in the data that checksum covers,
             // which no longer matches.
             p[p.size() - 20] ^= 0x55;  // inside the image data
             return p;
         }(),
         D3DXERR_INVALIDDATA, "malformed PNG"},
        {"JPEG whose Huffman table claims more than 256 codes", [] {
             auto j = jpeg_of(16, 16, true, false);
             for (std::size_t i = 0; i + 1 < j.size(); ++i) {
                 if (j[i] == 0xFF && j[i + 1] == 0xC4) {
                     // 9 x 255 codes of 8 to 16 bits: 2 + 1 + 16 + 2295 bytes.
                     std::vector<std::uint8_t> dht = {0xFF, 0xC4, 0x09, 0x0A, 0x13};
                     for (int k = 0; k < 16; ++k) dht.push_back(k < 7 ? 0 : 255);
                     dht.resize(dht.size() + 9 * 255, 7);
                     // Goes before the first existing table, so the decoder meets it first. The
                     // loop must stop here, since the insertion itself begins with the marker it
                     // looks for.
                     j.insert(j.begin() + static_cast<std::ptrdiff_t>(i), dht.begin(), dht.end());
                     break;
                 }
             }
             return j;
         }(),
         D3DXERR_INVALIDDATA, "malformed JPEG: Bogus Huffman table definition"},
        {"a PNG one pixel wider than the device", png_of(max + 1, 1, PNG_COLOR_TYPE_GRAY, 8, false, false),
         D3DXERR_INVALIDDATA, over + " x 1" + larger},
        {"a JPEG claiming more than the device", claiming(jpeg_of(16, 16, true, false), static_cast<std::uint16_t>(max + 808), 16),
         D3DXERR_INVALIDDATA, far_over + " x 16" + larger},
        {"JPEG claiming 65535 x 65535", claiming(jpeg_of(16, 16, true, false), 65535, 65535), D3DXERR_INVALIDDATA,
         "malformed JPEG: Maximum supported image dimension is 65500 pixels"},
        {"JPEG whose scan data stops early, then ends properly", [] {
             auto j = jpeg_of(64, 64, true, false);
             j.erase(j.end() - 200, j.end() - 2);  // keeps the end-of-image marker
             return j;
         }(),
         D3DXERR_INVALIDDATA, "truncated JPEG"},
        {"progressive JPEG that ends after its first scan", [] {
             auto j = jpeg_of(64, 64, true, true);
             // The first scan holds only the colours' averages (libjpeg's
             // simple progression): end the file at the second.
             std::size_t sos = 0;
             // n counts the start-of-scan markers, and the second one's position becomes the new
             // end. The end marker appended afterwards leaves a file that closes properly but
             // lacks its later scans.
             for (std::size_t i = 0, n = 0; i + 1 < j.size(); ++i) {
                 if (j[i] == 0xFF && j[i + 1] == 0xDA && ++n == 2) {
                     sos = i;
                     break;
                 }
             }
             j.resize(sos);
             j.insert(j.end(), {0xFF, 0xD9});
             return j;
         }(),
         D3DXERR_INVALIDDATA, "truncated JPEG"},
        // Within the limits, so decoded: the data ends at once.
        {"baseline JPEG claiming 8192 x 8192", claiming(jpeg_of(16, 16, true, false), 8192, 8192),
         D3DXERR_INVALIDDATA, "truncated JPEG: the file ends before its pixels do"},
        // A progressive JPEG keeps its coefficients: with colour at full
        // resolution, 384 MB beside the 256 MB texture.
        {"progressive JPEG claiming 8192 x 8192, full-resolution colour",
         claiming(jpeg_of(16, 16, true, true, true), 8192, 8192), D3DERR_OUTOFVIDEOMEMORY,
         "MB of decoding), the limit is 512 MB"},
        {"progressive JPEG claiming 8192 x 8192, colour halved", claiming(jpeg_of(16, 16, true, true), 8192, 8192),
         D3DXERR_INVALIDDATA, "truncated JPEG"},
    };
    // A picture cut anywhere fails: the ends of each kind's data.
    const std::pair<const char*, std::vector<std::uint8_t>> whole[] = {
        {"PNG", png_of(16, 16, PNG_COLOR_TYPE_RGBA, 8, false, false)},
        {"interlaced PNG", png_of(16, 16, PNG_COLOR_TYPE_RGB, 16, true, false)},
        {"JPEG", jpeg_of(32, 32, true, false)},
        {"progressive JPEG", jpeg_of(32, 32, true, true)},
        {"BMP", bmp_of(8, 8, 24)},
        {"TGA", tga_of(4, 2, 10, 32, false, {0x82, 1, 2, 3, 4, 0x01, 9, 8, 7, 6, 5, 4, 3, 2, 0x83, 1, 2, 3, 4})},
    };
    for (const auto& w : whole) {
        // Three cuts for each kind: half, three quarters, and all but 16 bytes. In a PNG the last
        // removes the IEND chunk and the image chunk's checksum, so even complete pixel data must
        // be refused. The TGA has 37 bytes, so its cuts keep 18, the bare header, then 27 and 21.
        for (std::size_t keep : {w.second.size() / 2, w.second.size() * 3 / 4, w.second.size() - 16}) {
            std::vector<std::uint8_t> cut(w.second.begin(), w.second.begin() + static_cast<std::ptrdiff_t>(keep));
            cases.push_back({w.first, cut, D3DXERR_INVALIDDATA, "truncated"});
        }
    }
    expect_refusals(cases, [&](const std::vector<std::uint8_t>& file, IDirect3DTexture9** tex) {
        return load(file, D3DFMT_A8R8G8B8, tex, nullptr);
    });
    // The message goes with the next success.
    IDirect3DTexture9* tex = nullptr;
    // 48 bytes are exactly 4 x 4 x 3, one more than the case refused above. The earlier refusals
    // left a message behind, so the empty string shows that a success clears it. The file has no
    // alpha, hence the 0xFF on top of the 0x40 bytes.
    ASSERT_EQ(load(tga(4, 4, 48), D3DFMT_A8R8G8B8, &tex, nullptr), D3D_OK);
    EXPECT_EQ(d3dx_texture_error(), "");
    EXPECT_EQ(texels(tex)[0], 0xFF404040u);
    tex->Release();
}

// The largest pictures the device takes load, whatever their kind; the memory
// they cost is the texture's and the decoder's rows.
TEST_F(D3DX9Test, PicturesOfTheDevicesLargestSizeLoad) {
    // Large pictures from small files: the grey PNG has 1 bit a pixel, 8 MB before compression. In
    // the TGA, 0xFF is a run of 128 pixels, so 524288 packets of 5 bytes, about 2.6 MB, fill 8192
    // x 8192.
    const std::vector<std::uint8_t> files[] = {
        png_of(8192, 8192, PNG_COLOR_TYPE_GRAY, 1, false, false),
        jpeg_of(8192, 16, true, true),
        tga_of(8192, 8192, 10, 32, true, [] {
            std::vector<std::uint8_t> packets;
            for (int i = 0; i < 8192 * 8192 / 128; ++i) packets.insert(packets.end(), {0xFF, 1, 2, 3, 4});
            return packets;
        }()),
    };
    for (const auto& file : files) {
        IDirect3DTexture9* tex = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(load(file, D3DFMT_A8R8G8B8, &tex, &info), D3D_OK) << d3dx_texture_error();
        EXPECT_EQ(info.Width, 8192u);
        tex->Release();
    }
}

TEST(D3DX9Math, LookAtAndPerspectiveFollowTheirFormulas) {
    // t is tan(15 degrees), for the 30-degree field of view passed below. d solves (d - 1) * 4/3 *
    // t = 400: at that distance the view is 800 wide and 600 high.
    const float t = 0.2679492f;
    const float d = 400.0f / ((800.0f / 600.0f) * t) + 1.0f;
    D3DXVECTOR3 eye{400, 300, -d}, at{400, 300, 1}, up{0, -1, 0};
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    // x stays, y and z flip; the eye goes to the origin.
    const float expected[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {-400, 300, -d, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(view.m[r][c], expected[r][c], 1e-3) << r << "," << c;
    }
    D3DXMATRIX proj;
    // The planes at d / 2 and 2d make m[2][2] = 2d / -1.5d = -4/3 and m[3][2] = -d / 1.5, about
    // -747, too large in float for the tolerance of the others. The -1 in m[2][3] makes w the
    // distance in front of the eye.
    D3DXMatrixPerspectiveFovRH(&proj, 0.5235988f, 800.0f / 600.0f, d * 0.5f, d * 2.0f);
    EXPECT_NEAR(proj.m[1][1], 1.0f / t, 1e-4);
    EXPECT_NEAR(proj.m[0][0], 1.0f / t / (800.0f / 600.0f), 1e-4);
    EXPECT_NEAR(proj.m[2][2], 2 * d / (0.5f * d - 2 * d), 1e-4);
    EXPECT_EQ(proj.m[2][3], -1.0f);
    EXPECT_NEAR(proj.m[3][2], d * d / (0.5f * d - 2 * d), 1e-2);
    EXPECT_EQ(proj.m[3][3], 0.0f);
}

}  // namespace
