// Pictures decoded into textures the way the engine decodes them
// (D3DXCreateTextureFromFileInMemoryEx, A8R8G8B8 first, the file's own format
// next; DDS the other way round).
//
//   bench_picture_decoding                   2048 x 2048 JPEG and PNG (Google Benchmark)
//   bench_picture_decoding --table DIR [OTHER]
//       writes every valid kind of picture the engine reads at 1024, 2048 and
//       4096 square, 4096 x 1024 and 8192 square into DIR (kept for later
//       runs) and loads each in a child process of this program, and of the
//       program OTHER (another build of it) when given: peak memory and CPU
//       time, beside the texture's own size and the file's.
//   bench_picture_decoding --load FILE       one load, as the children do it
#include <benchmark/benchmark.h>

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "d3d9/D3D9.h"
#include "d3dx9/D3DX9.h"

// After the platform's types, whose TRUE and FALSE are constants.
#include <jpeglib.h>

using namespace vemo_platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture with gradients, edges and some noise, as a game's art has.
void texel(std::uint32_t w, std::uint32_t h, std::uint32_t x, std::uint32_t y, std::uint8_t out[4]) {
    // Unsigned products wrap, so the noise depends on x and y alone and each run draws the same
    // picture.
    std::uint32_t n = x * 73856093u ^ y * 19349663u;
    n = (n ^ (n >> 13)) * 0x5bd1e995u;
    const bool edge = ((x / 64) + (y / 64)) % 2 == 0;
    // The division keeps the value below 255: at w = 1024 the last column gives 1023 * 255 / 1024
    // = 254.
    out[0] = static_cast<std::uint8_t>(x * 255 / w);
    out[1] = static_cast<std::uint8_t>(y * 255 / h);
    // n >> 28 leaves four bits, 0 to 15, so blue is 200 to 215 in one set of 64-texel squares and
    // 40 to 55 in the other.
    out[2] = static_cast<std::uint8_t>((edge ? 200 : 40) + (n >> 28));
    out[3] = static_cast<std::uint8_t>(edge ? 255 : 128 + ((x + y) & 127));
}

// Reached by the write callback through libpng's I/O pointer; it has to outlive the png struct.
struct Sink {
    Bytes bytes;
};
void png_write_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->bytes.insert(sink->bytes.end(), data, data + n);
}
// Passed in place of null, for which libpng would use its own flush, and that takes the I/O
// pointer for a FILE.
void png_flush_nothing(png_structp) {}

// colour: a PNG colour type; depth 8 or 16.
Bytes encode_png(std::uint32_t w, std::uint32_t h, int colour, int depth) {
    Sink sink;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callback set, libpng's errors jump back here, and a picture that can't be
    // encoded ends the program.
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &sink, png_write_bytes, png_flush_nothing);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, w, h, depth, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes it out. The third component
    // wraps at 256: entry 40 gets 280 - 256 = 24.
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        for (int i = 0; i < 256; ++i) {
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
        }
        png_set_PLTE(png, info, palette, 256);
    }
    png_write_info(png, info);
    const int channels = colour == PNG_COLOR_TYPE_RGBA ? 4 : colour == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // One row is reused for the whole picture: 4096 wide, RGB at depth 16, takes 4096 * 3 * 2 =
    // 24576 bytes.
    std::vector<png_byte> row(static_cast<std::size_t>(w) * channels * (depth / 8));
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t t[4];
            texel(w, h, x, y, t);
            if (colour == PNG_COLOR_TYPE_PALETTE || colour == PNG_COLOR_TYPE_GRAY) {
                row[x] = colour == PNG_COLOR_TYPE_GRAY ? t[0] : static_cast<png_byte>(t[0] ^ t[2]);
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                if (depth == 8) {
                    row[x * channels + c] = t[c];
                } else {
                    // PNG stores 16-bit samples high byte first, so the 8-bit value stays on top
                    // and the low byte is filled with something different: 0xC8 becomes 0xC892.
                    row[(x * channels + c) * 2] = t[c];
                    row[(x * channels + c) * 2 + 1] = static_cast<png_byte>(t[c] ^ 0x5A);
                }
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A member of a local is not moved by a plain return, so without std::move the whole file
    // would be copied.
    return std::move(sink.bytes);
}

Bytes encode_jpeg(std::uint32_t w, std::uint32_t h, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // Given a null buffer, libjpeg allocates and grows its own with malloc, and the caller has to
    // free it.
    jpeg_mem_dest(&c, &out, &out_size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs in_color_space set already, and resets the settings that follow, so quality and
    // progression come after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which is both the loop's counter and the row to
    // draw.
    while (c.next_scanline < h) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t t[4];
            texel(w, h, x, c.next_scanline, t);
            std::memcpy(&row[x * 3], t, 3);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // out and out_size are final only after jpeg_finish_compress has flushed the last bytes.
    Bytes bytes(out, out + out_size);
    std::free(out);
    return bytes;
}

// Low byte first, as BMP, TGA and DDS store numbers; bits above the sixteenth are dropped.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

Bytes encode_bmp(std::uint32_t w, std::uint32_t h, int bits) {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes, and (15 + 3)
    // / 4 * 4 = 16.
    const std::uint32_t stride = (w * bits / 8 + 3) / 4 * 4;
    Bytes b = {'B', 'M'};
    put32(b, 54 + stride * h);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, w);
    // A positive height means the rows are stored bottom-up, which is why the loop below asks
    // texel for row h - 1 - y.
    put32(b, h);
    put16(b, 1);
    put16(b, bits);
    // These 24 zero bytes complete the 40-byte info header; with the 14 bytes before it the pixels
    // start at 54, as written above. The first zero marks the pixels as uncompressed.
    for (int i = 0; i < 6; ++i) put32(b, 0);
    b.reserve(54 + static_cast<std::size_t>(stride) * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t t[4];
            texel(w, h, x, h - 1 - y, t);
            b.insert(b.end(), {t[2], t[1], t[0]});
            if (bits == 32) b.push_back(t[3]);
        }
        // Adds the row's padding by growing the file to exactly where the next row starts; where
        // the row already fills its stride nothing is added.
        b.resize(54 + static_cast<std::size_t>(stride) * (y + 1), 0);
    }
    return b;
}

Bytes encode_tga(std::uint32_t w, std::uint32_t h, bool run_length) {
    Bytes b(18, 0);
    // Image type 10 is run-length coded true colour, 2 the same uncompressed. The sizes below have
    // 16 bits each, so neither side may exceed 65535.
    b[2] = run_length ? 10 : 2;
    b[12] = static_cast<std::uint8_t>(w);
    b[13] = static_cast<std::uint8_t>(w >> 8);
    b[14] = static_cast<std::uint8_t>(h);
    b[15] = static_cast<std::uint8_t>(h >> 8);
    b[16] = 32;
    b[17] = 0x28;  // top-down, 8 alpha bits
    std::vector<std::uint32_t> row(w);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t t[4];
            texel(w, h, x / 16 * 16, y, t);  // runs of 16 for the run-length coding
            // Packed as 0xAARRGGBB, which put32 writes as blue, green, red, alpha, the order a TGA
            // file wants.
            row[x] = static_cast<std::uint32_t>(t[2]) | (t[1] << 8) | (t[0] << 16) | (static_cast<std::uint32_t>(t[3]) << 24);
        }
        // Each row starts its own runs, so no packet crosses a row's end. Without run-length
        // coding n stays 1 and the pixels are written one by one.
        for (std::uint32_t x = 0; x < w;) {
            std::uint32_t n = 1;
            if (run_length) {
                while (x + n < w && n < 128 && row[x + n] == row[x]) ++n;
                // The packet's low seven bits hold the run's length less one, hence the limit of
                // 128: a run of 16 is written as 0x8F. A lone pixel becomes a run of one, so no
                // raw packets are needed.
                b.push_back(static_cast<std::uint8_t>(0x80 | (n - 1)));
                put32(b, row[x]);
            } else {
                put32(b, row[x]);
            }
            x += n;
        }
    }
    return b;
}

Bytes encode_dds(std::uint32_t w, std::uint32_t h, bool dxt5) {
    Bytes b = {'D', 'D', 'S', ' '};
    // 31 words make 124 bytes, the size given in the first of them; the four magic bytes before
    // them are not counted.
    const std::uint32_t fields[31] = {124, 0x81007, h, w, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0x4,
                                      dxt5 ? 0x35545844u : 0x31545844u, 0, 0, 0, 0, 0, 0x1000, 0, 0, 0, 0};
    for (std::uint32_t f : fields) put32(b, f);
    // One step per 4 x 4 block. The divisions round down, so both sides have to be multiples of 4
    // for the data to match the header.
    for (std::uint32_t by = 0; by < h / 4; ++by) {
        for (std::uint32_t bx = 0; bx < w / 4; ++bx) {
            std::uint8_t t[4];
            texel(w, h, bx * 4, by * 4, t);
            if (dxt5) {
                // DXT5 puts eight bytes of alpha before the colours: two end values, then 3-bit
                // indices. texel's alpha is at least 128, so the first end is always the greater,
                // which selects the mode with eight interpolated values.
                b.insert(b.end(), {t[3], static_cast<std::uint8_t>(t[3] / 2), 0x24, 0x92, 0x49, 0x24, 0x92, 0x49});
            }
            // Packed as 5-6-5 bits: red 254, green 254, blue 200 become 31, 63 and 25, or 0xFFF9.
            put16(b, ((t[0] >> 3) << 11) | ((t[1] >> 2) << 5) | (t[2] >> 3));
            // The same texel with its channels rotated, to give a second end colour. Either end
            // may be the greater, so DXT1 files hold both four-colour blocks and blocks with three
            // colours and transparency.
            put16(b, ((t[2] >> 3) << 11) | ((t[0] >> 2) << 5) | (t[1] >> 3));
            // The product wraps and changes from column to column, so neighbouring blocks get
            // different index patterns.
            put32(b, 0x1B1B1B1Bu ^ (bx * 2654435761u));
        }
    }
    return b;
}

struct Kind {
    // Used for the table's row and for the file name. In kinds with blocks, table reads the
    // character at index 7 to tell DXT1 from DXT5, so keep that position when renaming.
    const char* name;
    const char* extension;
    std::function<Bytes(std::uint32_t, std::uint32_t)> encode;
    bool blocks;  // the texture keeps DXT blocks beside its texels
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"PNG RGBA 8", "png", [](std::uint32_t w, std::uint32_t h) { return encode_png(w, h, PNG_COLOR_TYPE_RGBA, 8); }, false},
        {"PNG RGB 8", "png", [](std::uint32_t w, std::uint32_t h) { return encode_png(w, h, PNG_COLOR_TYPE_RGB, 8); }, false},
        {"PNG grey 8", "png", [](std::uint32_t w, std::uint32_t h) { return encode_png(w, h, PNG_COLOR_TYPE_GRAY, 8); }, false},
        {"PNG palette", "png", [](std::uint32_t w, std::uint32_t h) { return encode_png(w, h, PNG_COLOR_TYPE_PALETTE, 8); }, false},
        {"PNG RGB 16", "png", [](std::uint32_t w, std::uint32_t h) { return encode_png(w, h, PNG_COLOR_TYPE_RGB, 16); }, false},
        {"PNG RGBA 16", "png", [](std::uint32_t w, std::uint32_t h) { return encode_png(w, h, PNG_COLOR_TYPE_RGBA, 16); }, false},
        {"JPEG baseline", "jpg", [](std::uint32_t w, std::uint32_t h) { return encode_jpeg(w, h, false); }, false},
        {"JPEG progressive", "jpg", [](std::uint32_t w, std::uint32_t h) { return encode_jpeg(w, h, true); }, false},
        {"BMP 24", "bmp", [](std::uint32_t w, std::uint32_t h) { return encode_bmp(w, h, 24); }, false},
        {"BMP 32", "bmp", [](std::uint32_t w, std::uint32_t h) { return encode_bmp(w, h, 32); }, false},
        {"TGA 32", "tga", [](std::uint32_t w, std::uint32_t h) { return encode_tga(w, h, false); }, false},
        {"TGA 32 RLE", "tga", [](std::uint32_t w, std::uint32_t h) { return encode_tga(w, h, true); }, false},
        {"DDS DXT1", "dds", [](std::uint32_t w, std::uint32_t h) { return encode_dds(w, h, false); }, true},
        {"DDS DXT5", "dds", [](std::uint32_t w, std::uint32_t h) { return encode_dds(w, h, true); }, true},
    };
    return all;
}

// A device as the engine's renderer makes it (headless where no window is).
IDirect3DDevice9* make_device() {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    IDirect3DDevice9* device = nullptr;
    if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                         &device))) {
        // Exits before a result line is printed, so in a child the parent's measure reports that
        // it did not run.
        std::fprintf(stderr, "no device\n");
        std::exit(3);
    }
    return device;
}

// As the engine's texture does it: two formats, the second if the first fails.
IDirect3DTexture9* load(IDirect3DDevice9* device, const Bytes& file) {
    // A8R8G8B8 has the picture converted to 32 bits; D3DFMT_UNKNOWN takes the format from the
    // file, so trying it first lets a DDS keep its blocks.
    D3DFORMAT formats[2] = {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN};
    if (file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0) std::swap(formats[0], formats[1]);
    for (D3DFORMAT format : formats) {
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        // The default width and height come from the file, rounded up to powers of two, and one
        // mip level is asked for; table computes the texture's size on the same terms. The caller
        // releases the texture.
        if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()),
                                                          D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED,
                                                          D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr,
                                                          &texture))) {
            return texture;
        }
    }
    return nullptr;
}

// Read at its size at once, so that the peak before loading is the file's.
Bytes read_file(const std::string& path) {
    // The vector zero-fills its memory, so the pages count towards the peak before the load
    // begins.
    Bytes bytes(std::filesystem::file_size(path));
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time of all the process's threads, so work handed to worker threads is
    // counted too.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Kilobytes on Linux. It is a high-water mark that never falls, so a second load in the same
    // process would hide behind the first; hence one child per load.
    return u.ru_maxrss;
}

// The child: "<peak kB before> <peak kB after> <cpu s> <ok|fail>".
int load_one(const std::string& path) {
    IDirect3DDevice9* device = make_device();
    const Bytes file = read_file(path);
    // Taken once the device and the file are in memory, so their cost stays out of the difference.
    // A load that stays under an earlier peak shows a growth of 0.
    const long before = peak_kb();
    const double start = cpu_seconds();
    IDirect3DTexture9* texture = load(device, file);
    const double cpu = cpu_seconds() - start;
    // The second peak is read here, with the texture still held. measure parses these four fields,
    // so the format has to change in both places.
    std::printf("%ld %ld %.3f %s\n", before, peak_kb(), cpu, texture ? "ok" : "fail");
    if (texture) texture->Release();
    device->Release();
    return texture ? 0 : 1;
}

struct Measure {
    // ran means a full result line was read; ok means the texture loaded as well. The defaults
    // stand for a child that gave no result.
    bool ran = false, ok = false;
    double extra_mb = 0, peak_mb = 0, cpu = 0;
};

Measure measure(const std::string& program, const std::string& path) {
    Measure m;
    // The quotes keep paths with spaces whole for the shell, and the child's messages are dropped
    // so that they don't break up the table.
    const std::string command = "'" + program + "' --load '" + path + "' 2>/dev/null";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return m;
    long before = 0, after = 0;
    char result[16] = {};
    // All four fields are required, and %15s leaves room for the terminator in result. A child
    // that printed "fail" still counts as having run.
    if (std::fscanf(child, "%ld %ld %lf %15s", &before, &after, &m.cpu, result) == 4) {
        m.ran = true;
        m.ok = std::strcmp(result, "ok") == 0;
        m.peak_mb = after / 1024.0;
        m.extra_mb = (after - before) / 1024.0;
    }
    pclose(child);
    return m;
}

// The smallest power of two not below v: 1024 stays 1024, 1025 gives 2048, and 0 gives 1. v may be
// at most 2^31, the highest power p can hold.
std::uint32_t pow2(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

int table(const std::string& dir, const std::string& self, const std::string& other) {
    std::filesystem::create_directories(dir);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1024, 1024}, {2048, 2048}, {4096, 4096}, {4096, 1024},
                                                             {8192, 8192}};
    std::printf("Peak memory: the load's growth of the process's peak (file already read); limit 1.5 x texture.\n");
    std::printf("%-17s %-11s %8s %8s | %-26s | %-26s | %s\n", "picture", "size", "file MB", "tex MB",
                other.empty() ? "" : "before: load MB, cpu s", "after: load MB, cpu s", "within 1.5 x");
    for (const Kind& kind : kinds()) {
        for (const auto& size : sizes) {
            const std::uint32_t w = size.first, h = size.second;
            std::string name = std::string(kind.name) + "_" + std::to_string(w) + "x" + std::to_string(h);
            for (char& c : name) {
                if (c == ' ') c = '_';
            }
            const std::string path = dir + "/" + name + "." + kind.extension;
            // A file already there is used as it is, so after a change to an encoder or to texel
            // the old files have to be deleted from the directory.
            if (!std::filesystem::exists(path)) {
                const Bytes bytes = kind.encode(w, h);
                // The temporary stream is closed at the end of this statement, so the file is
                // complete before its size is read and a child opens it.
                std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
            }
            const double file_mb = std::filesystem::file_size(path) / 1048576.0;
            // Four bytes per texel: 4096 x 1024 gives 4 * 1 * 4 = 16 MB.
            double texture_mb = pow2(w) / 1024.0 * pow2(h) / 1024.0 * 4;
            // DXT1 blocks take half a byte per texel and DXT5 blocks one: at 2048 square the 16 MB
            // become 18 or 20.
            if (kind.blocks) texture_mb += pow2(w) / 1024.0 * pow2(h) / 1024.0 / (kind.name[7] == '1' ? 2 : 1);
            auto cell = [](const Measure& m) {
                char buf[64];
                if (!m.ran) return std::string("(did not run)");
                std::snprintf(buf, sizeof buf, "%-7s %7.1f %6.2f", m.ok ? "loads" : "REFUSED", m.extra_mb, m.cpu);
                return std::string(buf);
            };
            const Measure before = other.empty() ? Measure{} : measure(other, path);
            const Measure after = measure(self, path);
            // The verdict looks at this program's own load only: with a 16 MB texture it may grow
            // the peak by up to 24 MB. The strings made by cell live until printf returns, so
            // passing their c_str is valid.
            std::printf("%-17s %-11s %8.1f %8.1f | %-26s | %-26s | %s\n", kind.name,
                        (std::to_string(w) + "x" + std::to_string(h)).c_str(), file_mb, texture_mb,
                        other.empty() ? "" : cell(before).c_str(), cell(after).c_str(),
                        after.ok && after.extra_mb <= 1.5 * texture_mb ? "yes" : "NO");
            std::fflush(stdout);
        }
    }
    // A "NO" in the last column does not change the exit code.
    return 0;
}

// --- Google Benchmark: 2048 x 2048 pictures ---------------------------------

void decode(benchmark::State& state, const Bytes& file) {
    // Made on the first call and shared by the benchmarks, so its creation is never timed.
    static IDirect3DDevice9* device = make_device();
    for (auto _ : state) {
        IDirect3DTexture9* texture = load(device, file);
        if (!texture) {
            // Google Benchmark needs the loop to be left after SkipWithError, hence the break.
            state.SkipWithError("did not load");
            break;
        }
        // Released in each iteration so that textures don't pile up; the release is part of the
        // measured time.
        texture->Release();
    }
    // Counts the texels produced, not the file's bytes: 16777216 per iteration. The constants hold
    // only for 2048 x 2048 pictures.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048 * 2048 * 4);
}

void BM_Decode_Jpeg_2048(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the picture is encoded once, outside the timed loop.
    static const Bytes file = encode_jpeg(2048, 2048, false);
    decode(state, file);
}
BENCHMARK(BM_Decode_Jpeg_2048)->Unit(benchmark::kMillisecond);

void BM_Decode_Jpeg_Progressive_2048(benchmark::State& state) {
    static const Bytes file = encode_jpeg(2048, 2048, true);
    decode(state, file);
}
BENCHMARK(BM_Decode_Jpeg_Progressive_2048)->Unit(benchmark::kMillisecond);

void BM_Decode_Png_Rgba_2048(benchmark::State& state) {
    static const Bytes file = encode_png(2048, 2048, PNG_COLOR_TYPE_RGBA, 8);
    decode(state, file);
}
BENCHMARK(BM_Decode_Png_Rgba_2048)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both modes are handled before benchmark::Initialize, since their options would be reported
    // as unrecognised further down.
    if (argc >= 3 && std::strcmp(argv[1], "--load") == 0) return load_one(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--table") == 0) {
        // The children are started through a shell, so this program needs its real path rather
        // than argv[0]. OTHER is made absolute because a bare name would be searched for in PATH.
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        return table(argv[2], self, argc >= 4 ? std::filesystem::absolute(argv[3]).string() : std::string());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
