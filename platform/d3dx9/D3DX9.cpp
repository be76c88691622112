#include "d3dx9/D3DX9.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "d3dx9/Dxt.h"
#include "stb_image.h"

namespace vemo_platform {

namespace {

D3DVECTOR sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR cross(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR normal(const D3DVECTOR& a) {
    const float len = std::sqrt(dot(a, a));
    if (len == 0.0f) return a;
    return {a.x / len, a.y / len, a.z / len};
}

UINT round_up_pow2(UINT v) {
    UINT p = 1;
    while (p < v) p <<= 1;
    return p;
}

std::uint32_t read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A decoded source image: either 0xAARRGGBB texels or DXT blocks.
struct Image {
    UINT width = 0, height = 0, mip_levels = 1;
    D3DFORMAT format = D3DFMT_UNKNOWN;  // as stored in the file
    D3DXIMAGE_FILEFORMAT file_format = D3DXIFF_BMP;
    std::vector<std::uint32_t> texels;
    std::vector<std::uint8_t> blocks;
};

// What loading one image may cost in memory, estimated from its header before
// anything is decoded: the decoder's working copies, the decoded texels and
// the texture. A 4096 x 4096 texture from an 8-bit PNG (about 128 MiB) fits;
// a larger or costlier image is refused.
constexpr std::uint64_t max_load_bytes = std::uint64_t(192) << 20;
constexpr UINT max_texture_side = 8192;  // as the device's CreateTexture

// An image's size and its decoder's peak memory per pixel, output included,
// as the header tells them.
struct Header {
    UINT width = 0, height = 0;
    std::uint64_t decode_bytes_per_pixel = 0;
};

constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;

bool read_dds(const std::uint8_t* data, std::size_t size, Image& img) {
    if (size < 128 || read32(data + 4) != 124) return false;
    const std::uint8_t* h = data + 4;
    img.height = read32(h + 8);
    img.width = read32(h + 12);
    img.mip_levels = std::max<std::uint32_t>(1, read32(h + 24));
    const std::uint32_t pf_flags = read32(h + 76), fourcc = read32(h + 80), bits = read32(h + 84);
    const std::uint32_t rmask = read32(h + 88), gmask = read32(h + 92), bmask = read32(h + 96), amask = read32(h + 100);
    img.file_format = D3DXIFF_DDS;
    if (img.width == 0 || img.height == 0 || img.width > 8192 || img.height > 8192) return false;
    const std::uint8_t* pixels = data + 128;
    const std::size_t available = size - 128;
    if (pf_flags & DDPF_FOURCC) {
        const D3DFORMAT f = static_cast<D3DFORMAT>(fourcc);
        const UINT block = dxt_block_bytes(f);
        if (!block) return false;
        const std::size_t need = static_cast<std::size_t>((img.width + 3) / 4) * ((img.height + 3) / 4) * block;
        if (available < need) return false;
        img.format = f;
        img.blocks.assign(pixels, pixels + need);
        return true;
    }
    if (!(pf_flags & DDPF_RGB) || (bits != 32 && bits != 24)) return false;
    const bool bgr = rmask == 0x00FF0000u && gmask == 0x0000FF00u && bmask == 0x000000FFu;
    const bool rgb = rmask == 0x000000FFu && gmask == 0x0000FF00u && bmask == 0x00FF0000u;
    if (!bgr && !(rgb && bits == 32)) return false;
    const bool alpha = bits == 32 && (pf_flags & DDPF_ALPHAPIXELS) && amask == 0xFF000000u;
    const std::size_t bpp = bits / 8;
    const std::size_t need = static_cast<std::size_t>(img.width) * img.height * bpp;
    if (available < need) return false;
    img.format = bits == 24 ? D3DFMT_R8G8B8
                            : bgr ? (alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8)
                                  : (alpha ? D3DFMT_A8B8G8R8 : D3DFMT_X8B8G8R8);
    img.texels.resize(static_cast<std::size_t>(img.width) * img.height);
    for (std::size_t i = 0; i < img.texels.size(); ++i) {
        const std::uint8_t* p = pixels + i * bpp;
        std::uint32_t v = bpp == 4 ? read32(p) : (p[0] | (p[1] << 8) | (p[2] << 16));
        if (rgb) v = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
        if (!alpha) v |= 0xFF000000u;
        img.texels[i] = v;
    }
    return true;
}

bool read_dds_header(const std::uint8_t* data, std::size_t size, Header& header) {
    if (size < 128 || read32(data + 4) != 124) return false;
    header.height = read32(data + 4 + 8);
    header.width = read32(data + 4 + 12);
    header.decode_bytes_per_pixel = 4;  // the decoded texels; the file's bytes are already in memory
    return true;
}

// stb_image's working memory differs by format: a 16-bit PNG decodes through
// 16-bit copies, a JPEG through per-component planes and coefficients, a
// Radiance file through floats.
bool read_stb_header(const std::uint8_t* data, std::size_t size, Header& header) {
    if (size > 0x7FFFFFFF) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) || w <= 0 || h <= 0) return false;
    header.width = static_cast<UINT>(w);
    header.height = static_cast<UINT>(h);
    const bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    const bool hdr = size >= 2 && data[0] == '#' && data[1] == '?';
    const bool wide = stbi_is_16_bit_from_memory(data, static_cast<int>(size)) != 0;
    if (hdr) {
        header.decode_bytes_per_pixel = 20;
    } else if ((png || bmp) && !wide) {
        header.decode_bytes_per_pixel = 8;
    } else {
        header.decode_bytes_per_pixel = 16;
    }
    return true;
}

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t read32be(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// stb_image allocates a PNG's image data as long as a chunk claims before
// reading it, and inflates it into a buffer that grows with whatever the
// stream gives. So the chunks must lie within the file, and the image data
// must inflate, within a bound its header sets, to an end.
bool png_body_complete(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> compressed;
    bool iphone = false;  // Apple's variant: raw deflate without the zlib header
    std::uint64_t raw = 0, rows = 0;
    for (std::size_t at = 8; at + 12 <= size;) {
        const std::uint32_t length = read32be(data + at);
        if (length > size - at - 12) return false;
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = data + at + 8;
        if (std::memcmp(type, "CgBI", 4) == 0) iphone = true;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
            const std::uint64_t w = read32be(body), h = read32be(body + 4);
            const int colour = body[9] < 7 ? channels[body[9]] : 4;
            raw = h * (1 + (w * body[8] * colour + 7) / 8);
            rows = h;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) compressed.insert(compressed.end(), body, body + length);
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += 12 + static_cast<std::size_t>(length);
    }
    // Room for the image's rows, interlaced ones and a little trailing data.
    const std::uint64_t limit = raw + 16 * rows + 65536;
    if (raw == 0 || limit > 0x7FFFFFFF || compressed.size() > 0x7FFFFFFF) return false;
    // Left uninitialised: only what the stream gives is ever touched.
    std::unique_ptr<char[]> inflated(new char[static_cast<std::size_t>(limit)]);
    const char* in = reinterpret_cast<const char*>(compressed.data());
    const int n = static_cast<int>(compressed.size());
    const int got = iphone ? stbi_zlib_decode_noheader_buffer(inflated.get(), static_cast<int>(limit), in, n)
                           : stbi_zlib_decode_buffer(inflated.get(), static_cast<int>(limit), in, n);
    return got >= 0;
}

// stb_image reads missing pixels of an uncompressed BMP or TGA as zeros; a
// file cut short is refused instead of loading as a partly black image.
bool body_complete(const std::uint8_t* data, std::size_t size, UINT width, UINT height) {
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return png_body_complete(data, size);
    if (size >= 30 && data[0] == 'B' && data[1] == 'M') {
        const std::uint32_t offset = read32(data + 10), header = read32(data + 14);
        const std::uint32_t bits = header == 12 ? read16(data + 24) : read16(data + 28);
        const std::uint32_t compression = header == 12 || size < 34 ? 0 : read32(data + 30);
        if (compression == 1 || compression == 2) return true;  // run-length coded: stb_image refuses it
        // Any other value stb_image reads as uncompressed rows.
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        return static_cast<std::uint64_t>(offset) + stride * height <= size;
    }
    const bool other = (size >= 8 && data[0] == 0x89 && data[1] == 'P') || (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) ||
                       (size >= 4 && (std::memcmp(data, "GIF8", 4) == 0 || std::memcmp(data, "8BPS", 4) == 0)) ||
                       (size >= 2 && (data[0] == 'P' || data[0] == '#'));
    if (other || size < 18 || data[2] < 1 || data[2] > 3) return true;  // not an uncompressed TGA
    const std::uint64_t map = data[1] ? static_cast<std::uint64_t>(read16(data + 5)) * ((data[7] + 7u) / 8) : 0;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height * ((data[16] + 7u) / 8);
    return 18 + data[0] + map + pixels <= size;
}

bool read_stb(const std::uint8_t* data, std::size_t size, Image& img) {
    if (size > 0x7FFFFFFF) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) return false;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        stbi_image_free(pixels);
        return false;
    }
    if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        img.file_format = D3DXIFF_PNG;
    } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        img.file_format = D3DXIFF_JPG;
    } else if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        img.file_format = D3DXIFF_BMP;
    } else {
        img.file_format = D3DXIFF_TGA;
    }
    img.width = static_cast<UINT>(w);
    img.height = static_cast<UINT>(h);
    const bool alpha = channels == 2 || channels == 4;
    img.format = alpha ? D3DFMT_A8R8G8B8 : (img.file_format == D3DXIFF_JPG ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8);
    img.texels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < img.texels.size(); ++i) {
        const stbi_uc* p = pixels + i * 4;
        img.texels[i] = (static_cast<std::uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    }
    stbi_image_free(pixels);
    return true;
}

// The source as 0xAARRGGBB texels (DXT blocks decoded).
const std::vector<std::uint32_t>& argb_of(Image& img) {
    if (img.texels.empty() && !img.blocks.empty()) {
        img.texels.resize(static_cast<std::size_t>(img.width) * img.height);
        dxt_decode(img.format, img.blocks.data(), img.width, img.height, img.texels.data());
    }
    return img.texels;
}

// Row by row, whatever else the platform's D3DMATRIX holds beside m.
D3DXMATRIX matrix(const float (&rows)[4][4]) {
    D3DXMATRIX result;
    std::memcpy(result.m, rows, sizeof rows);
    return result;
}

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
    const D3DVECTOR z = normal(sub(*eye, *at));
    const D3DVECTOR x = normal(cross(*up, z));
    const D3DVECTOR y = cross(z, x);
    *out = matrix({{x.x, y.x, z.x, 0},
                   {x.y, y.y, z.y, 0},
                   {x.z, y.z, z.z, 0},
                   {-dot(x, *eye), -dot(y, *eye), -dot(z, *eye), 1}});
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
    const float y_scale = 1.0f / std::tan(fovy / 2.0f);
    const float x_scale = y_scale / aspect;
    *out = matrix({{x_scale, 0, 0, 0},
                   {0, y_scale, 0, 0},
                   {0, 0, zf / (zn - zf), -1},
                   {0, 0, zn * zf / (zn - zf), 0}});
    return out;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* src, UINT size, UINT width,
                                            UINT height, UINT, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD, D3DCOLOR color_key, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY*, IDirect3DTexture9** out) {
    if (!device || !src || size == 0 || !out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(src);
    const bool dds = size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0;

    // The header first: an image too large to load is refused before decoding.
    Header header;
    if (!(dds ? read_dds_header(bytes, size, header) : read_stb_header(bytes, size, header))) {
        return D3DXERR_INVALIDDATA;
    }
    if (header.width == 0 || header.height == 0 || header.width > max_texture_side ||
        header.height > max_texture_side) {
        return D3DXERR_INVALIDDATA;
    }
    {
        const UINT tw = target_size(width, header.width), th = target_size(height, header.height);
        if (tw == 0 || th == 0 || tw > max_texture_side || th > max_texture_side) return D3DERR_INVALIDCALL;
        const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * header.height;
        // The device keeps a texture's texels as 32 bits each, and its blocks too when compressed.
        const std::uint64_t texture = static_cast<std::uint64_t>(tw) * th * (4 + 1);
        const std::uint64_t decoding = pixels * header.decode_bytes_per_pixel;
        const std::uint64_t creating = pixels * 4 + texture;
        if (std::max(decoding, creating) > max_load_bytes) return D3DERR_OUTOFVIDEOMEMORY;
    }

    if (!dds && !body_complete(bytes, size, header.width, header.height)) return D3DXERR_INVALIDDATA;

    Image img;
    if (!(dds ? read_dds(bytes, size, img) : read_stb(bytes, size, img))) return D3DXERR_INVALIDDATA;
    if (img.width != header.width || img.height != header.height) return D3DXERR_INVALIDDATA;

    // The texture's format: the file's own (as near as a texture can hold it) or the one asked for.
    D3DFORMAT tex_format = format;
    if (tex_format == D3DFMT_UNKNOWN) {
        switch (img.format) {
            case D3DFMT_DXT1:
            case D3DFMT_DXT2:
            case D3DFMT_DXT3:
            case D3DFMT_DXT4:
            case D3DFMT_DXT5:
            case D3DFMT_A8R8G8B8:
            case D3DFMT_X8R8G8B8: tex_format = img.format; break;
            case D3DFMT_A8B8G8R8: tex_format = D3DFMT_A8R8G8B8; break;
            default: tex_format = D3DFMT_X8R8G8B8; break;
        }
    }
    const bool to_blocks = dxt_block_bytes(tex_format) != 0;
    if (to_blocks && tex_format != img.format) return D3DERR_INVALIDCALL;  // no compressor
    if (!to_blocks && tex_format != D3DFMT_A8R8G8B8 && tex_format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;

    const UINT w = target_size(width, img.width), h = target_size(height, img.height);
    IDirect3DTexture9* tex = nullptr;
    HRESULT hr = device->CreateTexture(w, h, 1, usage, tex_format, pool, &tex, nullptr);
    if (FAILED(hr)) return hr;
    D3DLOCKED_RECT locked;
    hr = tex->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        tex->Release();
        return hr;
    }
    auto* dst = static_cast<std::uint8_t*>(locked.pBits);
    if (to_blocks) {
        // Block rows copied to the top-left; the rest transparent black.
        const UINT block = dxt_block_bytes(tex_format);
        const UINT sbw = (img.width + 3) / 4, sbh = (img.height + 3) / 4;
        const UINT dbw = (w + 3) / 4, dbh = (h + 3) / 4;
        std::uint8_t empty[16] = {};
        if (tex_format == D3DFMT_DXT1) std::memset(empty + 4, 0xFF, 4);
        for (UINT by = 0; by < dbh; ++by) {
            for (UINT bx = 0; bx < dbw; ++bx) {
                std::uint8_t* d = dst + by * locked.Pitch + bx * block;
                if (bx < sbw && by < sbh) {
                    std::memcpy(d, img.blocks.data() + (static_cast<std::size_t>(by) * sbw + bx) * block, block);
                } else {
                    std::memcpy(d, empty, block);
                }
            }
        }
    } else {
        const std::vector<std::uint32_t>& s = argb_of(img);
        const bool scale = filter != D3DX_FILTER_NONE && (w != img.width || h != img.height);
        for (UINT y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::size_t>(y) * locked.Pitch);
            for (UINT x = 0; x < w; ++x) {
                std::uint32_t v = 0;
                if (scale) {
                    // Nearest source texel of the texel's centre.
                    const UINT sx = static_cast<UINT>((x + 0.5) * img.width / w);
                    const UINT sy = static_cast<UINT>((y + 0.5) * img.height / h);
                    v = s[static_cast<std::size_t>(sy) * img.width + sx];
                } else if (x < img.width && y < img.height) {
                    v = s[static_cast<std::size_t>(y) * img.width + x];
                }
                if (color_key != 0 && v == color_key) v = 0;
                row[x] = v;
            }
        }
    }
    tex->UnlockRect(0);
    if (info) {
        *info = D3DXIMAGE_INFO{img.width, img.height, 1, img.mip_levels, img.format, D3DRTYPE_TEXTURE,
                               img.file_format};
    }
    *out = tex;
    return D3D_OK;
}

}  // namespace vemo_platform
