/*
 * Builds view and projection matrices and turns an image file in memory into a one-level Direct3D
 * 9 texture. The loader picks a reader from the file's first bytes and reads only the header. It
 * settles format, size and memory cost from that, and creates and locks a texture only once those
 * checks pass. Pixels are then copied as DXT blocks, decoded straight into the locked rows, or
 * decoded to a buffer and sampled. Failures leave their message in a string kept per thread, which
 * d3dx_texture_error returns.
 */
#include "d3dx9/D3DX9.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "d3dx9/Dxt.h"
#include "d3dx9/Picture.h"

namespace vemo_platform {

namespace {

D3DVECTOR sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR cross(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of length 0 comes back unchanged, so degenerate input gives zeros instead of NaN.
D3DVECTOR normal(const D3DVECTOR& a) {
    const float len = std::sqrt(dot(a, a));
    if (len == 0.0f) return a;
    return {a.x / len, a.y / len, a.z / len};
}

// 300 gives 512, 512 stays 512 and 0 gives 1. v must not exceed 2^31: beyond that p would shift
// out to 0 and the loop would not end. The loader compares the picture's sides with the device
// limit before it gets here.
UINT round_up_pow2(UINT v) {
    UINT p = 1;
    while (p < v) p <<= 1;
    return p;
}

std::uint32_t read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// What loading one picture may cost in memory besides its file: the texture
// and the decoder's own buffers, both computed from the header before
// anything is decoded. An 8192 x 8192 texture is 256 MB; a progressive
// JPEG of that size keeps another 192 MB of coefficients (colour halved both
// ways, as encoders write it by default).
constexpr std::uint64_t max_load_bytes = std::uint64_t(512) << 20;

// The largest texture side the device takes.
struct Device_Limit {
    UINT width, height;
};
Device_Limit device_limit(IDirect3DDevice9* device) {
#if defined(_WIN32)
    D3DCAPS9 caps{};
    // Caps that report a side of 0 count as no answer, and the fallback below is used.
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth && caps.MaxTextureHeight) {
        return {caps.MaxTextureWidth, caps.MaxTextureHeight};
    }
    return {2048, 2048};  // what every Direct3D 9 card takes
#else
    (void)device;
    return {8192, 8192};  // our device's CreateTexture
#endif
}

// Rounded up, so a single byte shows as 1 MB and a need just over the limit does not read as equal
// to it.
std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB"; }
std::string sides(UINT w, UINT h) { return std::to_string(w) + " x " + std::to_string(h); }

// Why the last texture of this thread did not load.
thread_local std::string last_error;

// The loader's failing returns all go through here, so the message and the HRESULT always belong
// together. A new failing exit must do the same, or d3dx_texture_error would return an empty
// string for it.
HRESULT fail(const Picture_Failure& failure) {
    last_error = failure.message;
    return failure.result;
}

enum class Kind { dds, png, jpeg, bmp, tga };

// Formats the engine does not read, by their first bytes, so that the error
// says what the file is.
const char* unlisted_format(const std::uint8_t* d, std::size_t n) {
    // Lengths are passed explicitly because some signatures contain zero bytes. The size test runs
    // before memcmp, so a short file simply does not match. The last argument is where the
    // signature lies, such as 8 for WEBP inside a RIFF file.
    auto starts = [&](const char* magic, std::size_t k, std::size_t at = 0) {
        return n >= at + k && std::memcmp(d + at, magic, k) == 0;
    };
    if (starts("GIF8", 4)) return "a GIF picture";
    if (n >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '7') return "a PNM picture (PBM, PGM, PPM or PAM)";
    if (starts("#?", 2)) return "a Radiance HDR picture";
    if (starts("8BPS", 4)) return "a Photoshop document";
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return "a TIFF picture";
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "a WebP picture";
    if (starts("\x53\x80\xF6\x34", 4)) return "a Softimage PIC picture";
    if (starts("ftyp", 4, 4)) return "an HEIF or AVIF picture";
    if (starts("\xFF\x0A", 2) || starts("\0\0\0\x0CJXL ", 8)) return "a JPEG XL picture";
    if (starts("\0\0\0\x0CjP  ", 8) || starts("\xFF\x4F\xFF\x51", 4)) return "a JPEG 2000 picture";
    return nullptr;
}

const char* const formats_read = "the engine reads PNG, JPEG, BMP, TGA and DDS";

// A DDS file: its layout and the nearest Direct3D format of its pixels.
struct Dds_Layout {
    // The defaults describe an opaque, uncompressed picture with one level. For DXT blocks
    // texel_bytes stays 0, and sizes come from dxt_block_bytes instead.
    UINT width = 0, height = 0, mip_levels = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool blocks = false;     // DXT blocks, else 24- or 32-bit texels
    bool rgb_order = false;  // texels R, G, B[, A] in memory
    bool alpha = false;
    std::size_t texel_bytes = 0;
};

constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;

Picture_Failure dds_header(const std::uint8_t* data, std::size_t size, Dds_Layout& dds, Picture_Header& header) {
    // 128 is the 4-byte signature plus the 124-byte header. Later code relies on this check when
    // it computes size - 128 and reads pixels from data + 128.
    if (size < 128 || read32(data + 4) != 124) return invalid_picture("malformed DDS: no 124-byte header");
    const std::uint8_t* h = data + 4;
    dds.height = read32(h + 8);
    dds.width = read32(h + 12);
    // A stored count of 0 means one level. The count only reaches the caller's image info; the
    // pixels used are those of the first level.
    dds.mip_levels = std::max<std::uint32_t>(1, read32(h + 24));
    const std::uint32_t pf_flags = read32(h + 76), fourcc = read32(h + 80), bits = read32(h + 84);
    const std::uint32_t rmask = read32(h + 88), gmask = read32(h + 92), bmask = read32(h + 96), amask = read32(h + 100);
    if (dds.width == 0 || dds.height == 0) return invalid_picture("malformed DDS: a side of 0 pixels");
    if (pf_flags & DDPF_FOURCC) {
        dds.format = static_cast<D3DFORMAT>(fourcc);
        // The four-character code is used as the D3DFORMAT value itself, and a block size of 0
        // marks the ones not read here.
        if (!dxt_block_bytes(dds.format)) {
            char code[5] = {static_cast<char>(fourcc), static_cast<char>(fourcc >> 8), static_cast<char>(fourcc >> 16),
                            static_cast<char>(fourcc >> 24), 0};
            // Unprintable bytes become '?' so that the message stays readable. Zero bytes are
            // kept, and the first one ends the text.
            for (char& ch : code) {
                if (ch && (ch < 32 || ch > 126)) ch = '?';
            }
            return invalid_picture(std::string("unsupported DDS: pixel format \"") + code +
                                   "\" (the engine reads DXT1 to DXT5 and 24- or 32-bit RGB)");
        }
        dds.blocks = true;
    } else {
        const bool bgr = rmask == 0x00FF0000u && gmask == 0x0000FF00u && bmask == 0x000000FFu;
        const bool rgb = rmask == 0x000000FFu && gmask == 0x0000FF00u && bmask == 0x00FF0000u;
        // 24-bit texels are accepted only in B, G, R order, while 32-bit texels may have either
        // order.
        if (!(pf_flags & DDPF_RGB) || (bits != 32 && bits != 24) || !(bgr || (rgb && bits == 32))) {
            return invalid_picture("unsupported DDS: pixel format (the engine reads DXT1 to DXT5 and 24- or 32-bit RGB)");
        }
        dds.rgb_order = rgb;
        // Alpha counts only if both the flag and the mask declare it. Otherwise dds_decode
        // overwrites the top byte with 255, whatever the file holds there.
        dds.alpha = bits == 32 && (pf_flags & DDPF_ALPHAPIXELS) && amask == 0xFF000000u;
        dds.texel_bytes = bits / 8;
        dds.format = bits == 24 ? D3DFMT_R8G8B8
                                : bgr ? (dds.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8)
                                      : (dds.alpha ? D3DFMT_A8B8G8R8 : D3DFMT_X8B8G8R8);
    }
    header.width = dds.width;
    header.height = dds.height;
    header.format = dds.format;
    header.file_format = D3DXIFF_DDS;
    // This must match the band buffer in dds_decode: four rows of 4-byte texels, so 16384 bytes
    // for a width of 1024.
    header.working_bytes = dds.blocks ? static_cast<std::uint64_t>(dds.width) * 4 * 4 : 0;  // one row of blocks
    return {};
}

// Size of the first level only, with rows packed without padding. Partial blocks count whole: a 5
// x 5 DXT1 picture has 2 x 2 blocks of 8 bytes, 32 in all. The loader compares the sides with the
// device limit before calling this.
std::uint64_t dds_pixel_bytes(const Dds_Layout& dds) {
    if (dds.blocks) {
        return static_cast<std::uint64_t>((dds.width + 3) / 4) * ((dds.height + 3) / 4) * dxt_block_bytes(dds.format);
    }
    return static_cast<std::uint64_t>(dds.width) * dds.height * dds.texel_bytes;
}

// The DDS pixels as texels into rows (the caller checked they are all there).
void dds_decode(const std::uint8_t* data, const Dds_Layout& dds, const Picture_Rows& rows) {
    const std::uint8_t* pixels = data + 128;
    if (dds.blocks) {
        const UINT block = dxt_block_bytes(dds.format);
        const std::size_t block_row = static_cast<std::size_t>((dds.width + 3) / 4) * block;
        std::vector<std::uint32_t> band(static_cast<std::size_t>(dds.width) * 4);
        for (UINT y = 0; y < dds.height; y += 4) {
            // The last band may be short: a height of 10 gives bands of 4, 4 and 2 rows. Passing n
            // keeps dxt_decode from producing rows below the picture.
            const UINT n = std::min<UINT>(4, dds.height - y);
            dxt_decode(dds.format, pixels + (y / 4) * block_row, dds.width, n, band.data());
            for (UINT i = 0; i < n; ++i) {
                // Texels go through the band because dxt_decode writes rows packed at the
                // picture's width, while the destination rows have their own pitch.
                std::memcpy(rows.row(y + i), band.data() + static_cast<std::size_t>(i) * dds.width, dds.width * 4u);
            }
        }
        return;
    }
    for (UINT y = 0; y < dds.height; ++y) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(y) * dds.width * dds.texel_bytes;
        std::uint32_t* out = rows.row(y);
        for (UINT x = 0; x < dds.width; ++x, p += dds.texel_bytes) {
            std::uint32_t v = dds.texel_bytes == 4 ? read32(p) : (p[0] | (p[1] << 8) | (p[2] << 16));
            // Swaps red and blue and leaves alpha and green in place: 0x80112233 becomes
            // 0x80332211.
            if (dds.rgb_order) v = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
            if (!dds.alpha) v |= 0xFF000000u;
            out[x] = v;
        }
    }
}

// Which reader a file is for, and its header.
Picture_Failure read_header(const std::uint8_t* data, std::size_t size, Kind& kind, Picture_Header& header,
                            Dds_Layout& dds) {
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) {
        kind = Kind::dds;
        return dds_header(data, size, dds, header);
    }
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        kind = Kind::png;
        return png_header(data, size, header);
    }
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        kind = Kind::jpeg;
        return jpeg_header(data, size, header);
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        kind = Kind::bmp;
        return bmp_header(data, size, header);
    }
    if (const char* other = unlisted_format(data, size)) {
        return invalid_picture(std::string("unsupported: ") + other + ", and " + formats_read);
    }
    // TGA has no signature: a header that does not hold together is no TGA.
    kind = Kind::tga;
    Picture_Failure f = tga_header(data, size, header);
    // This compares the reader's message text, so rewording "not a TGA picture" in the TGA reader
    // would change which error the user sees. Other TGA errors pass through unchanged, as the file
    // did look like one.
    if (f.failed() && (size < 18 || f.message == "not a TGA picture")) {
        return invalid_picture(std::string("unsupported: not a picture format the engine reads (") + formats_read +
                               ")");
    }
    return f;
}

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::dds: return "DDS";
        case Kind::png: return "PNG";
        case Kind::jpeg: return "JPEG";
        case Kind::bmp: return "BMP";
        case Kind::tga: return "TGA";
    }
    return "";
}

// The header and DDS layout must be those read_header filled from the same bytes. Only the DDS
// branch cannot fail, because the loader has already compared its pixel size with the file. The
// other readers may fail with some rows already written.
Picture_Failure decode(Kind kind, const std::uint8_t* data, std::size_t size, const Picture_Header& header,
                       const Dds_Layout& dds, const Picture_Rows& rows) {
    switch (kind) {
        case Kind::dds: dds_decode(data, dds, rows); return {};
        case Kind::png: return png_decode(data, size, header, rows);
        case Kind::jpeg: return jpeg_decode(data, size, header, rows);
        case Kind::bmp: return bmp_decode(data, size, header, rows);
        case Kind::tga: return tga_decode(data, size, header, rows);
    }
    return invalid_picture("unknown reader");
}

// Row by row, whatever else the platform's D3DMATRIX holds beside m.
D3DXMATRIX matrix(const float (&rows)[4][4]) {
    D3DXMATRIX result;
    // rows is a reference to the whole array, so sizeof gives all 16 floats and not the size of a
    // pointer.
    std::memcpy(result.m, rows, sizeof rows);
    return result;
}

// The special values are large unsigned numbers, D3DX_DEFAULT being -1 cast to UINT, so they must
// be recognised before the result is used as a size. For a source of 300, 0 and D3DX_DEFAULT give
// 512, D3DX_FROM_FILE gives 300, and a plain 64 gives 64.
UINT target_size(UINT requested, UINT source) {
    if (requested == D3DX_DEFAULT || requested == 0) return round_up_pow2(source);
    if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return source;
    return requested;
}

}  // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = matrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // z points from the target back to the eye, so the view looks along negative z, as
    // right-handed views do. If eye and at coincide, all three axes become 0.
    const D3DVECTOR z = normal(sub(*eye, *at));
    const D3DVECTOR x = normal(cross(*up, z));
    // No normalising is needed, as z and x are already perpendicular unit vectors. The dot
    // products in the last row move the eye to the origin, for row vectors multiplied from the
    // left.
    const D3DVECTOR y = cross(z, x);
    *out = matrix({{x.x, y.x, z.x, 0},
                   {x.y, y.y, z.y, 0},
                   {x.z, y.z, z.z, 0},
                   {-dot(x, *eye), -dot(y, *eye), -dot(z, *eye), 1}});
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
    // fovy is the full vertical angle in radians; a right angle gives a scale of 1. Depth runs
    // from 0 at z = -zn to 1 at z = -zf, where the row sums to zf and is divided by w = zf. zn and
    // zf must differ, and aspect must not be 0.
    const float y_scale = 1.0f / std::tan(fovy / 2.0f);
    const float x_scale = y_scale / aspect;
    *out = matrix({{x_scale, 0, 0, 0},
                   {0, y_scale, 0, 0},
                   {0, 0, zf / (zn - zf), -1},
                   {0, 0, zn * zf / (zn - zf), 0}});
    return out;
}

// The reference is to the calling thread's own string, and the next load on that thread changes
// it. Copy the text to keep it.
const std::string& d3dx_texture_error() { return last_error; }

// The unnamed parameters, the level count, mip filter and palette, are ignored. On success the
// caller owns the reference in *out. After the argument check *out is null until the very end, so
// a failed load never hands out a texture.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* src, UINT size, UINT width,
                                            UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY*, IDirect3DTexture9** out) {
    last_error.clear();
    if (!device || !src || size == 0 || !out) return fail({D3DERR_INVALIDCALL, "no device, data or texture pointer"});
    *out = nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(src);

    // The header first: a picture too large to load is refused before decoding.
    Kind kind = Kind::tga;
    Picture_Header header;
    Dds_Layout dds;
    Picture_Failure failure = read_header(bytes, size, kind, header, dds);
    if (failure.failed()) return fail(failure);
    if (header.width == 0 || header.height == 0) {
        return fail(invalid_picture(std::string("malformed ") + kind_name(kind) + ": a side of 0 pixels"));
    }
    // The sides are limited before any size is computed from them, which keeps the products below
    // small.
    const Device_Limit limit = device_limit(device);
    if (header.width > limit.width || header.height > limit.height) {
        return fail(invalid_picture(sides(header.width, header.height) + " is larger than the device's " +
                                    (limit.width == limit.height ? std::to_string(limit.width)
                                                                 : sides(limit.width, limit.height))));
    }
    if (kind == Kind::dds && dds_pixel_bytes(dds) > size - 128) {
        return fail(invalid_picture("truncated DDS: " + std::to_string(dds_pixel_bytes(dds)) +
                                    " bytes of pixels needed, " + std::to_string(size - 128) + " present"));
    }

    // The texture's format: the file's own (as near as a texture can hold it) or the one asked for.
    D3DFORMAT tex_format = format;
    if (tex_format == D3DFMT_UNKNOWN) {
        switch (header.format) {
            case D3DFMT_DXT1:
            case D3DFMT_DXT2:
            case D3DFMT_DXT3:
            case D3DFMT_DXT4:
            case D3DFMT_DXT5:
            case D3DFMT_A8R8G8B8:
            case D3DFMT_X8R8G8B8: tex_format = header.format; break;
            // dds_decode has already put red and blue in A8R8G8B8 order, so the texture takes that
            // format and not the file's. The default case covers files without alpha, such as
            // R8G8B8 and X8B8G8R8.
            case D3DFMT_A8B8G8R8: tex_format = D3DFMT_A8R8G8B8; break;
            default: tex_format = D3DFMT_X8R8G8B8; break;
        }
    }
    const bool to_blocks = dxt_block_bytes(tex_format) != 0;
    // Blocks are copied and never encoded, so a DXT5 texture from a DXT1 file is refused. The
    // reverse works: a DXT file asked for as A8R8G8B8 is decoded.
    if (to_blocks && tex_format != header.format) {
        return fail({D3DERR_INVALIDCALL, "a block-compressed texture is made only from a DDS file of that format"});
    }
    if (!to_blocks && tex_format != D3DFMT_A8R8G8B8 && tex_format != D3DFMT_X8R8G8B8) {
        return fail({D3DERR_INVALIDCALL, "textures are made as A8R8G8B8, X8R8G8B8 or DXT1 to DXT5"});
    }

    const UINT w = target_size(width, header.width), h = target_size(height, header.height);
    if (w == 0 || h == 0 || w > limit.width || h > limit.height) {
        return fail({D3DERR_INVALIDCALL, sides(header.width, header.height) + " becomes a " + sides(w, h) +
                                             " texture, larger than the device's " + std::to_string(limit.width)});
    }
    // Any filter other than D3DX_FILTER_NONE leads to the same nearest-texel sampling. Blocks are
    // never scaled, whatever the filter.
    const bool scale = !to_blocks && filter != D3DX_FILTER_NONE && (w != header.width || h != header.height);
    {
        // The device keeps a texture's texels as 32 bits each, and its blocks too when compressed.
        std::uint64_t texture = static_cast<std::uint64_t>(w) * h * 4;
        if (to_blocks) texture += static_cast<std::uint64_t>((w + 3) / 4) * ((h + 3) / 4) * dxt_block_bytes(tex_format);
        std::uint64_t decoding = header.working_bytes;
        if (scale) decoding += static_cast<std::uint64_t>(header.width) * header.height * 4;  // the unscaled picture
        if (texture + decoding > max_load_bytes) {
            return fail({D3DERR_OUTOFVIDEOMEMORY,
                         "a " + sides(header.width, header.height) + " " + kind_name(kind) + " needs " +
                             megabytes(texture + decoding) + " (a " + megabytes(texture) + " texture and " +
                             megabytes(decoding) + " of decoding), the limit is " + megabytes(max_load_bytes)});
        }
    }

    IDirect3DTexture9* tex = nullptr;
    HRESULT hr = device->CreateTexture(w, h, 1, usage, tex_format, pool, &tex, nullptr);
    if (FAILED(hr)) return fail({hr, "the device did not make a " + sides(w, h) + " texture"});
    D3DLOCKED_RECT locked;
    hr = tex->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        tex->Release();
        return fail({hr, "the device did not lock its new texture"});
    }
    auto* dst = static_cast<std::uint8_t*>(locked.pBits);
    // The pitch comes from the device and may be longer than w * 4, so rows are reached through it
    // and not by multiplying the width.
    const Picture_Rows rows{dst, static_cast<std::size_t>(locked.Pitch)};
    if (to_blocks) {
        // Block rows copied to the top-left; the rest transparent black.
        const UINT block = dxt_block_bytes(tex_format);
        const UINT sbw = (header.width + 3) / 4, sbh = (header.height + 3) / 4;
        const UINT dbw = (w + 3) / 4, dbh = (h + 3) / 4;
        std::uint8_t empty[16] = {};
        // Zeroed 16-byte blocks already have alpha 0. A zeroed DXT1 block would be opaque black,
        // so its indices are all set to 3: with equal end colours, that entry is transparent
        // black.
        if (tex_format == D3DFMT_DXT1) std::memset(empty + 4, 0xFF, 4);
        const std::uint8_t* blocks = bytes + 128;
        for (UINT by = 0; by < dbh; ++by) {
            for (UINT bx = 0; bx < dbw; ++bx) {
                std::uint8_t* d = dst + static_cast<std::size_t>(by) * locked.Pitch + bx * block;
                if (bx < sbw && by < sbh) {
                    // Blocks in the file are packed by the file's own block width sbw, while the
                    // destination follows the texture's pitch.
                    std::memcpy(d, blocks + (static_cast<std::size_t>(by) * sbw + bx) * block, block);
                } else {
                    std::memcpy(d, empty, block);
                }
            }
        }
    } else if (!scale) {
        // Straight into the texture; the rest transparent black.
        failure = decode(kind, bytes, size, header, dds, rows);
        if (!failure.failed()) {
            for (UINT y = 0; y < h; ++y) {
                std::uint32_t* row = rows.row(y);
                const UINT from = y < header.height ? header.width : 0;
                std::fill(row + from, row + w, 0u);
            }
        }
    } else {
        // This buffer is the unscaled picture counted in the memory check above; the two sizes
        // must stay in step.
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(header.width) * header.height);
        const Picture_Rows source{reinterpret_cast<std::uint8_t*>(picture.data()), header.width * 4u};
        failure = decode(kind, bytes, size, header, dds, source);
        if (!failure.failed()) {
            for (UINT y = 0; y < h; ++y) {
                std::uint32_t* row = rows.row(y);
                // Nearest source texel of the texel's centre.
                const UINT sy = static_cast<UINT>((y + 0.5) * header.height / h);
                for (UINT x = 0; x < w; ++x) {
                    const UINT sx = static_cast<UINT>((x + 0.5) * header.width / w);
                    row[x] = picture[static_cast<std::size_t>(sy) * header.width + sx];
                }
            }
        }
    }
    // The texture exists and is locked by now, so a failed decode has to unlock and release it
    // here or it would leak.
    if (failure.failed()) {
        tex->UnlockRect(0);
        tex->Release();
        return fail(failure);
    }
    // A key of 0 turns this off. The whole 32-bit value is compared, alpha included: 0xFF000000
    // removes opaque black, while 0x00000000 could not name it. It runs after scaling, on the
    // final texels, and skips block textures, whose memory holds no single texels.
    if (color_key != 0 && !to_blocks) {
        for (UINT y = 0; y < h; ++y) {
            std::uint32_t* row = rows.row(y);
            for (UINT x = 0; x < w; ++x) {
                if (row[x] == color_key) row[x] = 0;
            }
        }
    }
    tex->UnlockRect(0);
    // Describes the file, not the texture: a 300 x 300 picture in a 512 x 512 texture reports 300,
    // and a DDS reports its stored level count. It is left untouched when the load fails.
    if (info) {
        *info = D3DXIMAGE_INFO{header.width, header.height, 1, kind == Kind::dds ? dds.mip_levels : 1, header.format,
                               D3DRTYPE_TEXTURE, header.file_format};
    }
    *out = tex;
    return D3D_OK;
}

}  // namespace vemo_platform
