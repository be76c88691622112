// Our D3DX subset, on both platforms: on Windows it makes its textures on the
// real Direct3D 9 device.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform.h"
#include "stb_image_write.h"
#include "support/DeviceWindow.h"

using namespace vemo_platform;

namespace {

void append(std::vector<std::uint8_t>* out, const void* data, int size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
void write_to(void* context, void* data, int size) { append(static_cast<std::vector<std::uint8_t>*>(context), data, size); }

// A 3 x 2 RGBA image, in the given file format.
const std::uint8_t rgba[3 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                      10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};

std::vector<std::uint8_t> encode(const char* kind) {
    std::vector<std::uint8_t> out;
    if (!std::strcmp(kind, "png")) stbi_write_png_to_func(write_to, &out, 3, 2, 4, rgba, 12);
    if (!std::strcmp(kind, "bmp")) stbi_write_bmp_to_func(write_to, &out, 3, 2, 4, rgba);
    if (!std::strcmp(kind, "tga")) stbi_write_tga_to_func(write_to, &out, 3, 2, 4, rgba);
    if (!std::strcmp(kind, "jpg")) stbi_write_jpg_to_func(write_to, &out, 3, 2, 4, rgba, 100);
    return out;
}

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
    void TearDown() override {
        if (dev_) dev_->Release();
        if (d3d_) d3d_->Release();
    }
    HRESULT load(const std::vector<std::uint8_t>& bytes, D3DFORMAT format, IDirect3DTexture9** tex, D3DXIMAGE_INFO* info) {
        return D3DXCreateTextureFromFileInMemoryEx(dev_, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                   D3DX_DEFAULT, 0, info, nullptr, tex);
    }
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
    EXPECT_EQ(texels(tex)[1], 0x08070605u);
    tex->Release();
}

TEST_F(D3DX9Test, BadDataFails) {
    IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(load(junk, D3DFMT_A8R8G8B8, &tex, nullptr), D3DXERR_INVALIDDATA);
    EXPECT_EQ(tex, nullptr);
    auto truncated = dds(64, 64, 0x4, D3DFMT_DXT5, 0, 0, std::vector<std::uint8_t>(100));
    EXPECT_EQ(load(truncated, D3DFMT_UNKNOWN, &tex, nullptr), D3DXERR_INVALIDDATA);
    auto png = encode("png");
    png.resize(png.size() / 2);
    EXPECT_EQ(load(png, D3DFMT_A8R8G8B8, &tex, nullptr), D3DXERR_INVALIDDATA);
}

// A PNG whose header claims w x h with the given bit depth and colour type,
// followed by data that does not decode.
std::vector<std::uint8_t> png_claiming(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const std::uint32_t n = static_cast<std::uint32_t>(data.size());
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(n >> s));
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), 4, 0);  // stb_image does not check the CRC
    };
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {w, h}) {
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    }
    ihdr.insert(ihdr.end(), {depth, colour, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF});
    chunk("IEND", {});
    return out;
}

// The 3 x 2 JPEG with its frame header claiming w x h.
std::vector<std::uint8_t> jpeg_claiming(std::uint16_t w, std::uint16_t h) {
    std::vector<std::uint8_t> out = encode("jpg");
    for (std::size_t i = 0; i + 8 < out.size(); ++i) {
        if (out[i] == 0xFF && out[i + 1] == 0xC0) {
            out[i + 5] = static_cast<std::uint8_t>(h >> 8);
            out[i + 6] = static_cast<std::uint8_t>(h);
            out[i + 7] = static_cast<std::uint8_t>(w >> 8);
            out[i + 8] = static_cast<std::uint8_t>(w);
            break;
        }
    }
    return out;
}

// A 54-byte BMP header claiming w x h at 24 bits, with no pixels after it.
std::vector<std::uint8_t> bmp_claiming(std::uint32_t w, std::uint32_t h) {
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
    std::vector<std::uint8_t> out(18 + pixel_bytes, 0x40);
    std::fill(out.begin(), out.begin() + 18, 0);
    out[2] = 2;
    std::memcpy(out.data() + 12, &w, 2);
    std::memcpy(out.data() + 14, &h, 2);
    out[16] = 24;
    return out;
}

// An image whose header promises more than a texture may cost (its decoding,
// its texels and the texture together) is refused before any decoding: the
// bodies here do not decode, so only the header can have refused them.
TEST_F(D3DX9Test, ImagesTooCostlyToLoadAreRefusedFromTheirHeader) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        HRESULT result;
    };
    const Case cases[] = {
        {"8-bit RGBA PNG of 4096 x 4096: within the limit, decoded, and bad",
         png_claiming(4096, 4096, 8, 6), D3DXERR_INVALIDDATA},
        {"8-bit RGBA PNG of 8192 x 8192", png_claiming(8192, 8192, 8, 6), D3DERR_OUTOFVIDEOMEMORY},
        {"4097 x 4097 rounds up to an 8192 x 8192 texture", png_claiming(4097, 4097, 8, 6), D3DERR_OUTOFVIDEOMEMORY},
        {"16-bit RGBA PNG of 4096 x 4096", png_claiming(4096, 4096, 16, 6), D3DERR_OUTOFVIDEOMEMORY},
        {"8-bit RGB PNG of 8192 x 2048: within the limit", png_claiming(8192, 2048, 8, 2), D3DXERR_INVALIDDATA},
        {"PNG wider than any texture", png_claiming(16384, 1, 8, 6), D3DXERR_INVALIDDATA},
        {"JPEG of 4096 x 4096", jpeg_claiming(4096, 4096), D3DERR_OUTOFVIDEOMEMORY},
        {"BMP of 16384 x 32000", bmp_claiming(16384, 32000), D3DXERR_INVALIDDATA},
        {"BMP of 4096 x 4096 with no pixels", bmp_claiming(4096, 4096), D3DXERR_INVALIDDATA},
        {"DXT1 DDS of 8192 x 8192", dds(8192, 8192, 0x4, D3DFMT_DXT1, 0, 0, {}), D3DERR_OUTOFVIDEOMEMORY},
        {"uncompressed TGA cut short", tga(4, 4, 47), D3DXERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(load(c.file, D3DFMT_A8R8G8B8, &tex, nullptr), c.result) << c.what;
        EXPECT_EQ(tex, nullptr) << c.what;
    }
    // The same TGA whole loads.
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(load(tga(4, 4, 48), D3DFMT_A8R8G8B8, &tex, nullptr), D3D_OK);
    EXPECT_EQ(texels(tex)[0], 0xFF404040u);
    tex->Release();
}

TEST(D3DX9Math, LookAtAndPerspectiveFollowTheirFormulas) {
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
    D3DXMatrixPerspectiveFovRH(&proj, 0.5235988f, 800.0f / 600.0f, d * 0.5f, d * 2.0f);
    EXPECT_NEAR(proj.m[1][1], 1.0f / t, 1e-4);
    EXPECT_NEAR(proj.m[0][0], 1.0f / t / (800.0f / 600.0f), 1e-4);
    EXPECT_NEAR(proj.m[2][2], 2 * d / (0.5f * d - 2 * d), 1e-4);
    EXPECT_EQ(proj.m[2][3], -1.0f);
    EXPECT_NEAR(proj.m[3][2], d * d / (0.5f * d - 2 * d), 1e-2);
    EXPECT_EQ(proj.m[3][3], 0.0f);
}

}  // namespace
