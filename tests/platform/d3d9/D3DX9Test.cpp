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

// Checks that pictures built in memory load as Direct3D 9 textures with the expected size, format
// and texels, that damaged ones are refused, and that the view and projection matrices follow
// their formulas. encode and dds build the file bytes, the fixture's load turns them into a
// texture on the device SetUp created, and texels reads the result back. A test owns the texture
// that a successful load returns and releases it before TearDown lets go of the device. The matrix
// test needs no device, so it stands outside the fixture.
void append(std::vector<std::uint8_t>* out, const void* data, int size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
void write_to(void* context, void* data, int size) { append(static_cast<std::vector<std::uint8_t>*>(context), data, size); }

// A 3 x 2 RGBA image, in the given file format.
const std::uint8_t rgba[3 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                      10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};

// An unknown kind matches no branch and gives an empty vector. PNG also takes a row stride, 3
// pixels x 4 bytes = 12. JPEG drops the alpha and only approximates the colours, even at quality
// 100.
std::vector<std::uint8_t> encode(const char* kind) {
    std::vector<std::uint8_t> out;
    if (!std::strcmp(kind, "png")) stbi_write_png_to_func(write_to, &out, 3, 2, 4, rgba, 12);
    if (!std::strcmp(kind, "bmp")) stbi_write_bmp_to_func(write_to, &out, 3, 2, 4, rgba);
    if (!std::strcmp(kind, "tga")) stbi_write_tga_to_func(write_to, &out, 3, 2, 4, rgba);
    if (!std::strcmp(kind, "jpg")) stbi_write_jpg_to_func(write_to, &out, 3, 2, 4, rgba, 100);
    return out;
}

// Four magic bytes and a 124-byte header come before body, hence 128. put counts from the end of
// the magic, so put(12, w) lands at file byte 16. body is not checked against w and h, which lets
// BadDataFails ask for too few pixel bytes.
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
    // A failed assertion in SetUp skips the test body but still runs TearDown, so either pointer
    // may be null here.
    void TearDown() override {
        if (dev_) dev_->Release();
        if (d3d_) d3d_->Release();
    }
    // The default sizes round up to powers of two, and without a filter the picture is not
    // stretched but padded. One mip level in the managed pool keeps the texture lockable for
    // texels. info may be null.
    HRESULT load(const std::vector<std::uint8_t>& bytes, D3DFORMAT format, IDirect3DTexture9** tex, D3DXIMAGE_INFO* info) {
        return D3DXCreateTextureFromFileInMemoryEx(dev_, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 1, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                   D3DX_DEFAULT, 0, info, nullptr, tex);
    }
    // Copies row by row because Pitch may exceed Width * 4. The result is packed by the texture's
    // width, not the picture's, and the format must have 32 bits a texel.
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
        // The texture is 4 wide, so t[5] is x 1, y 1: the source's 40, 50, 60, or 0x28, 0x32,
        // 0x3C. JPEG colours are not exact, so they are not compared.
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
    // Bytes 5, 6, 7, 8 are the second pixel; read as a little-endian word they give 0x08070605,
    // alpha on top.
    EXPECT_EQ(texels(tex)[1], 0x08070605u);
    tex->Release();
}

TEST_F(D3DX9Test, BadDataFails) {
    // A non-null start value shows that a failed load itself clears the pointer.
    IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(load(junk, D3DFMT_A8R8G8B8, &tex, nullptr), D3DXERR_INVALIDDATA);
    EXPECT_EQ(tex, nullptr);
    // 64 x 64 in DXT5 is 16 x 16 blocks of 16 bytes, 4096 in all; 100 are given.
    auto truncated = dds(64, 64, 0x4, D3DFMT_DXT5, 0, 0, std::vector<std::uint8_t>(100));
    EXPECT_EQ(load(truncated, D3DFMT_UNKNOWN, &tex, nullptr), D3DXERR_INVALIDDATA);
    auto png = encode("png");
    png.resize(png.size() / 2);
    EXPECT_EQ(load(png, D3DFMT_A8R8G8B8, &tex, nullptr), D3DXERR_INVALIDDATA);
}

TEST(D3DX9Math, LookAtAndPerspectiveFollowTheirFormulas) {
    // t is the tangent of 15 degrees, half the field of view used below. At distance d - 1 half
    // the view's width is (d - 1) * 4/3 * t = 400, so d is about 1120.6.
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
    // With near d / 2 and far 2d, m[2][2] is 2d / -1.5d = -4/3, and m[3][2] is -d / 1.5, about
    // -747; that size explains its wider tolerance.
    D3DXMatrixPerspectiveFovRH(&proj, 0.5235988f, 800.0f / 600.0f, d * 0.5f, d * 2.0f);
    EXPECT_NEAR(proj.m[1][1], 1.0f / t, 1e-4);
    EXPECT_NEAR(proj.m[0][0], 1.0f / t / (800.0f / 600.0f), 1e-4);
    EXPECT_NEAR(proj.m[2][2], 2 * d / (0.5f * d - 2 * d), 1e-4);
    EXPECT_EQ(proj.m[2][3], -1.0f);
    EXPECT_NEAR(proj.m[3][2], d * d / (0.5f * d - 2 * d), 1e-2);
    EXPECT_EQ(proj.m[3][3], 0.0f);
}

}  // namespace
