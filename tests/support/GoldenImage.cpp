#include "support/GoldenImage.h"

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <vector>

#include "stb_image.h"
#include "stb_image_write.h"

namespace vemo_test {

::testing::AssertionResult matches_golden(vemo_platform::IDirect3DDevice9* device, const std::string& golden_dir,
                                          const std::string& name, int tolerance) {
    const std::string golden = golden_dir + "/" + name + ".png";
    const std::string actual_path = std::string(VEMO_TEST_OUTPUT_DIR) + "/" + name + ".actual.png";
    vemo_platform::D3D9Frame frame;
    if (!vemo_platform::D3D9_GetBackBuffer(device, &frame)) return ::testing::AssertionFailure() << "no device";

    int w = 0, h = 0, n = 0;
    unsigned char* expected = stbi_load(golden.c_str(), &w, &h, &n, 4);
    if (!expected) {
        const char* update = std::getenv("VEMO_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            vemo_platform::D3D9_SaveBackBufferPng(device, golden);
            return ::testing::AssertionSuccess();
        }
        vemo_platform::D3D9_SaveBackBufferPng(device, actual_path);
        return ::testing::AssertionFailure() << "golden " << golden << " missing; actual frame in " << actual_path;
    }
    if (static_cast<unsigned>(w) != frame.width || static_cast<unsigned>(h) != frame.height) {
        stbi_image_free(expected);
        return ::testing::AssertionFailure() << "size " << frame.width << "x" << frame.height << " vs golden " << w
                                             << "x" << h;
    }
    // The back buffer is X8R8G8B8 for these tests: alpha is not compared.
    std::vector<unsigned char> diff(static_cast<std::size_t>(w) * h * 4, 0);
    int bad = 0, worst = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.pitch + x];
            const unsigned char* e = expected + (static_cast<std::size_t>(y) * w + x) * 4;
            const int d[3] = {std::abs(static_cast<int>((p >> 16) & 0xFF) - e[0]),
                              std::abs(static_cast<int>((p >> 8) & 0xFF) - e[1]),
                              std::abs(static_cast<int>(p & 0xFF) - e[2])};
            const int m = std::max({d[0], d[1], d[2]});
            worst = std::max(worst, m);
            unsigned char* o = &diff[(static_cast<std::size_t>(y) * w + x) * 4];
            o[3] = 255;
            if (m > tolerance) {
                if (bad++ == 0) {
                    first_x = x;
                    first_y = y;
                }
                o[0] = 255;
            } else if (m > 0) {
                o[1] = 160;
            }
        }
    }
    stbi_image_free(expected);
    if (bad == 0) return ::testing::AssertionSuccess();
    vemo_platform::D3D9_SaveBackBufferPng(device, actual_path);
    const std::string diff_path = std::string(VEMO_TEST_OUTPUT_DIR) + "/" + name + ".diff.png";
    stbi_write_png(diff_path.c_str(), w, h, 4, diff.data(), w * 4);
    return ::testing::AssertionFailure() << bad << " pixels differ by more than " << tolerance << " (worst " << worst
                                         << ", first at " << first_x << "," << first_y << ") from " << golden
                                         << "; actual " << actual_path << ", difference " << diff_path;
}

}  // namespace vemo_test
