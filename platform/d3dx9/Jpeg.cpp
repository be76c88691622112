// JPEG through libjpeg-turbo, decoded straight into 32-bit BGRA rows (the
// bytes of 0xAARRGGBB texels) by its own colour conversion; CMYK and YCCK
// pictures come out as CMYK and are converted in their row.
//
// libjpeg reports errors through its error manager, which jumps back here:
// the functions that set the jump point hold nothing with a destructor, and
// what they change that is read after a jump lives in the context.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "d3dx9/Picture.h"

// After the platform's types, whose TRUE and FALSE are constants, not macros.
#if defined(_WIN32) && !defined(HAVE_BOOLEAN)
#define HAVE_BOOLEAN  // rpcndr.h's boolean, as libjpeg-turbo's Windows build has it
#endif
#include <jpeglib.h>
#include <jerror.h>

namespace vemo_platform {

namespace {

// A progressive picture is read scan by scan, each over the whole image: a
// small file of endless scans would take minutes. Encoders write about ten.
constexpr int max_scans = 500;

struct Jpeg_Context {
    jpeg_error_mgr manager;  // first: libjpeg hands its address back as the context
    std::jmp_buf jump;
    bool truncated;
    bool too_many_scans;
    bool unsupported;
    char message[JMSG_LENGTH_MAX];
};

void jpeg_failed(j_common_ptr info) {
    auto* c = reinterpret_cast<Jpeg_Context*>(info->err);
    if (!c->message[0]) (*info->err->format_message)(info, c->message);
    std::longjmp(c->jump, 1);
}

// libjpeg warns, and pads with grey, when the file ends early or a scan's
// data ends at a marker before its blocks do: here both are errors. Other
// warnings (stray bytes in damaged data) are borne, as every viewer does.
void jpeg_message(j_common_ptr info, int level) {
    if (level >= 0) return;
    if (info->err->msg_code != JWRN_JPEG_EOF && info->err->msg_code != JWRN_HIT_MARKER) return;
    reinterpret_cast<Jpeg_Context*>(info->err)->truncated = true;
    jpeg_failed(info);
}

void jpeg_progress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= max_scans) return;
    auto* c = reinterpret_cast<Jpeg_Context*>(info->err);
    c->too_many_scans = true;
    std::longjmp(c->jump, 1);
}

struct Jpeg_Frame {
    JDIMENSION width, height;
    int components;
    J_COLOR_SPACE space;
    bool progressive;
    std::uint64_t working_bytes;
};

std::uint64_t round_up(std::uint64_t v, std::uint64_t m) { return (v + m - 1) / m * m; }

// The decoder's memory as libjpeg allocates it: a picture read in more than
// one scan keeps every component's coefficients (128 bytes a block); one read
// in a single scan keeps a few block rows of each component and of the
// output. Plus its tables and state.
std::uint64_t jpeg_working_bytes(const jpeg_decompress_struct& info, bool whole_image) {
    std::uint64_t bytes = std::uint64_t(1) << 20;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& comp = info.comp_info[i];
        const std::uint64_t blocks_wide = round_up(comp.width_in_blocks, comp.h_samp_factor);
        const std::uint64_t blocks_high = round_up(comp.height_in_blocks, comp.v_samp_factor);
        if (whole_image) bytes += blocks_wide * blocks_high * sizeof(JBLOCK);
        // Sample rows with the context rows of fancy upsampling, upsampled rows.
        bytes += blocks_wide * 8 * comp.v_samp_factor * 8 * 4;
        bytes += static_cast<std::uint64_t>(info.image_width) * info.max_v_samp_factor * 8 * 2;
    }
    return bytes;
}

// 0: failed (the context says why); 1: done. Without rows, reads the header
// into frame; with them, decodes within memory_limit bytes of libjpeg's own.
int jpeg_run(Jpeg_Context* c, const std::uint8_t* data, std::size_t size, Jpeg_Frame* frame,
             const Picture_Rows* rows, long memory_limit) {
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
    info.err = jpeg_std_error(&c->manager);
    c->manager.error_exit = jpeg_failed;
    c->manager.emit_message = jpeg_message;
    progress.progress_monitor = jpeg_progress;
    if (setjmp(c->jump)) {
        jpeg_destroy_decompress(&info);
        return 0;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress;
    info.mem->max_memory_to_use = memory_limit;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    frame->width = info.image_width;
    frame->height = info.image_height;
    frame->components = info.num_components;
    frame->space = info.jpeg_color_space;
    frame->progressive = info.progressive_mode != 0;
    // Only a picture in one scan of all its components streams.
    frame->working_bytes = jpeg_working_bytes(info, info.progressive_mode || info.comps_in_scan < info.num_components);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (!cmyk && info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB) {
        c->unsupported = true;
        jpeg_destroy_decompress(&info);
        return 0;
    }
    if (rows) {
        info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        // A progressive picture is read whole by now: one that ended before
        // its last scans would come out blurred or grey. Encoders send every
        // coefficient of every component.
        if (info.progressive_mode) {
            for (int i = 0; i < info.num_components; ++i) {
                for (int k = 0; k < DCTSIZE2; ++k) {
                    if (info.coef_bits[i][k] < 0) {
                        c->truncated = true;
                        jpeg_destroy_decompress(&info);
                        return 0;
                    }
                }
            }
        }
        if (info.output_width != frame->width || info.output_height != frame->height || info.output_components != 4) {
            ERREXIT(&info, JERR_NOT_COMPILED);
        }
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rows->base + info.output_scanline * rows->pitch;
            jpeg_read_scanlines(&info, &row, 1);
            if (cmyk) {
                // Adobe's inverted CMYK: each colour times black, as stb_image did.
                for (JDIMENSION x = 0; x < info.output_width; ++x) {
                    std::uint8_t* p = row + x * 4;
                    const unsigned k = p[3];
                    auto times = [k](unsigned v) {
                        const unsigned t = v * k + 128;
                        return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
                    };
                    const std::uint8_t r = times(p[0]), g = times(p[1]), b = times(p[2]);
                    p[0] = b;
                    p[1] = g;
                    p[2] = r;
                    p[3] = 255;
                }
            }
        }
        // The rest of the file (markers after the last scan) is not needed.
        jpeg_abort_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return 1;
}

Picture_Failure jpeg_failure(const Jpeg_Context& c, const Jpeg_Frame& frame) {
    if (c.truncated) return invalid_picture("truncated JPEG: the file ends before its pixels do");
    if (c.too_many_scans) {
        return invalid_picture("malformed JPEG: more than " + std::to_string(max_scans) + " scans");
    }
    if (c.unsupported) {
        return invalid_picture("unsupported JPEG: " + std::to_string(frame.components) +
                               " components in an unknown colour space (the engine reads grey, YCbCr, RGB and CMYK)");
    }
    return invalid_picture(std::string("malformed JPEG: ") + (c.message[0] ? c.message : "libjpeg failed"));
}

}  // namespace

Picture_Failure jpeg_header(const std::uint8_t* data, std::size_t size, Picture_Header& header) {
    Jpeg_Context c{};
    Jpeg_Frame frame{};
    if (!jpeg_run(&c, data, size, &frame, nullptr, 0)) return jpeg_failure(c, frame);
    header.width = frame.width;
    header.height = frame.height;
    header.file_format = D3DXIFF_JPG;
    header.format = D3DFMT_X8R8G8B8;
    header.working_bytes = frame.working_bytes;
    return {};
}

Picture_Failure jpeg_decode(const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                            const Picture_Rows& rows) {
    Jpeg_Context c{};
    Jpeg_Frame frame{};
    // libjpeg refuses to go beyond what the header promised (with room for
    // its small allocations), should the estimate ever fall short.
    const long limit = static_cast<long>(header.working_bytes + (std::uint64_t(4) << 20));
    if (!jpeg_run(&c, data, size, &frame, &rows, limit)) return jpeg_failure(c, frame);
    return {};
}

}  // namespace vemo_platform
