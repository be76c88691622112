// PNG through libpng, decoded by its own transforms straight into 32-bit
// BGRA rows (the bytes of 0xAARRGGBB texels): palettes, grey, 1-, 2- and
// 4-bit pixels, transparency chunks and 16-bit channels are converted row by
// row, so nothing but libpng's row buffers lives beside the texture.
//
// libpng reports errors by longjmp: the functions that set the jump point
// hold nothing with a destructor, and everything they change that is read
// after a jump lives in the context, not in locals.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "d3dx9/Picture.h"

namespace vemo_platform {

namespace {

struct Png_Context {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    bool truncated;
    bool overlong;  // image data runs on after the last row
    char message[200];
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* c = static_cast<Png_Context*>(png_get_io_ptr(png));
    if (n > c->size - c->at) {
        c->truncated = true;
        png_error(png, "the file ends before its pixels do");
    }
    std::memcpy(out, c->data + c->at, n);
    c->at += n;
}

void png_failed(png_structp png, png_const_charp message) {
    auto* c = static_cast<Png_Context*>(png_get_error_ptr(png));
    if (!c->message[0]) std::snprintf(c->message, sizeof c->message, "%s", message);
    png_longjmp(png, 1);
}

// libpng only warns of image data longer than the image; such a file is
// damaged, and inflating the rest would cost what the picture does not need.
void png_warned(png_structp png, png_const_charp message) {
    auto* c = static_cast<Png_Context*>(png_get_error_ptr(png));
    if (std::strstr(message, "Too much image data") || std::strstr(message, "Extra compressed data")) {
        c->overlong = true;
    }
}

struct Png_Ihdr {
    png_uint_32 width, height;
    int depth, colour, interlace;
    bool transparency;
};

// 0: failed (the context says why); 1: done. With rows, decodes the pixels.
int png_run(Png_Context* c, Png_Ihdr* ihdr, const Picture_Rows* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, c, png_failed, png_warned);
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    png_set_read_fn(png, c, png_read_bytes);
    png_read_info(png, info);
    png_get_IHDR(png, info, &ihdr->width, &ihdr->height, &ihdr->depth, &ihdr->colour, &ihdr->interlace, nullptr,
                 nullptr);
    ihdr->transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (rows) {
        // As stb_image did: the high byte of a 16-bit channel, no gamma.
        if (ihdr->depth == 16) png_set_strip_16(png);
        if (ihdr->colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (ihdr->colour == PNG_COLOR_TYPE_GRAY && ihdr->depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (ihdr->transparency) png_set_tRNS_to_alpha(png);
        if (!(ihdr->colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<png_size_t>(ihdr->width) * 4) {
            png_error(png, "rows do not convert to 32 bits a pixel");
        }
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < ihdr->height; ++y) png_read_row(png, rows->base + y * rows->pitch, nullptr);
        }
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

Picture_Failure png_failure(const Png_Context& c) {
    if (c.truncated) return invalid_picture("truncated PNG: the file ends before its pixels do");
    if (c.overlong) return invalid_picture("malformed PNG: its image data runs on after the last row");
    return invalid_picture(std::string("malformed PNG: ") + (c.message[0] ? c.message : "libpng failed"));
}

}  // namespace

Picture_Failure png_header(const std::uint8_t* data, std::size_t size, Picture_Header& header) {
    Png_Context c{data, size, 0, false, false, {}};
    Png_Ihdr ihdr{};
    if (!png_run(&c, &ihdr, nullptr)) return png_failure(c);
    header.width = ihdr.width;
    header.height = ihdr.height;
    header.file_format = D3DXIFF_PNG;
    const bool alpha = (ihdr.colour & PNG_COLOR_MASK_ALPHA) || ihdr.transparency;
    header.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8;
    // libpng's rows: the row read, the row before it (filters refer to it)
    // and the row widened by the transforms, each at most 8 bytes a pixel;
    // and zlib's window and state.
    header.working_bytes = 3 * (static_cast<std::uint64_t>(ihdr.width) * 8 + 64) + (std::uint64_t(64) << 10);
    return {};
}

Picture_Failure png_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                           const Picture_Rows& rows) {
    Png_Context c{data, size, 0, false, false, {}};
    Png_Ihdr ihdr{};
    if (!png_run(&c, &ihdr, &rows)) return png_failure(c);
    if (c.overlong) return png_failure(c);
    if (ihdr.width != header.width || ihdr.height != header.height) return invalid_picture("malformed PNG");
    return {};
}

}  // namespace vemo_platform
