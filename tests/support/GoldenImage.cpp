/*
 * Compares the frame a device has drawn with a stored PNG, pixel by pixel, and explains a mismatch
 * with pictures. The kind of rasterizer is found first, because it sets how far a channel may
 * differ and whether pixels on colour edges are counted apart as strays. Each pixel then counts as
 * matching, stray or bad, and a difference image grows in the same pass. That image and the actual
 * frame are written only if the verdict is a failure.
 */
#include "support/GoldenImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "stb_image.h"
#include "stb_image_write.h"
#include "support/BackBuffer.h"

#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS
#include "d3d9/D3D9.h"
#endif

namespace vemo_test {

namespace {

// Another rasterizer (Windows' Direct3D, or a GPU through our OpenGL
// executor): the rule of thumb for comparing it with ours.
constexpr int other_rasterizer_tolerance = 2;
constexpr double other_rasterizer_stray_fraction = 0.001;

// Whether the device draws with a rasterizer other than ours; a run that asked
// for OpenGL and did not get it fails.
::testing::AssertionResult other_rasterizer(vemo_platform::IDirect3DDevice9* device, bool* other) {
#if !VEMO_PLATFORM_HOOKS
    (void)device;
    *other = true;
#else
    vemo_platform::D3D9ExecutorInfo info;
    if (!vemo_platform::D3D9_GetExecutorInfo(device, &info)) return ::testing::AssertionFailure() << "no device";
    *other = info.name != "software";
    // Without this check a run meant for OpenGL could fall back to another executor and pass
    // without having tested OpenGL at all.
    const char* wanted = std::getenv("VEMO_RENDERER");
    if (wanted && std::string(wanted) == "gl" && info.name != "opengl") {
        return ::testing::AssertionFailure() << "VEMO_RENDERER=gl, but the device draws with " << info.name;
    }
#endif
    return ::testing::AssertionSuccess();
}

// The largest difference among red, green and blue: 0xFF102030 against the bytes 10 22 2F differs
// by 0, 2 and 1, which gives 2.
int channel_difference(std::uint32_t p, const unsigned char* e) {
    return std::max({std::abs(static_cast<int>((p >> 16) & 0xFF) - e[0]),
                     std::abs(static_cast<int>((p >> 8) & 0xFF) - e[1]), std::abs(static_cast<int>(p & 0xFF) - e[2])});
}

// Whether the golden picture changes colour next to (x, y).
bool on_edge(const unsigned char* golden, int w, int h, int x, int y) {
    const unsigned char* c = golden + (static_cast<std::size_t>(y) * w + x) * 4;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            // Neighbours outside the picture are skipped, so the picture's border does not count
            // as an edge by itself.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const unsigned char* n = golden + (static_cast<std::size_t>(ny) * w + nx) * 4;
            if (n[0] != c[0] || n[1] != c[1] || n[2] != c[2]) return true;
        }
    }
    return false;
}

}  // namespace

::testing::AssertionResult matches_golden(vemo_platform::IDirect3DDevice9* device, const std::string& golden_dir,
                                          const std::string& name, int tolerance, bool ties_on_edges) {
    const std::string golden = golden_dir + "/" + name + ".png";
    const std::string actual_path = std::string(VEMO_TEST_OUTPUT_DIR) + "/" + name + ".actual.png";
    Back_Buffer frame;
    if (!read_back_buffer(device, &frame)) return ::testing::AssertionFailure() << "no device";

    int w = 0, h = 0, n = 0;
    // The 4 makes stb_image deliver RGBA whatever the file holds, which the index arithmetic below
    // relies on. Every return from here on has to free the result first.
    unsigned char* expected = stbi_load(golden.c_str(), &w, &h, &n, 4);
    if (!expected) {
        const char* update = std::getenv("VEMO_UPDATE_GOLDEN");
        // Only a missing golden is written. An existing one that no longer matches is never
        // replaced, so it must be deleted before an update run.
        if (update && std::string(update) == "1") {
            save_png(frame, golden);
            return ::testing::AssertionSuccess();
        }
        save_png(frame, actual_path);
        return ::testing::AssertionFailure() << "golden " << golden << " missing; actual frame in " << actual_path;
    }
    // The loops below use the golden's width and height to index the frame too, so the sizes must
    // agree first.
    if (static_cast<unsigned>(w) != frame.width || static_cast<unsigned>(h) != frame.height) {
        stbi_image_free(expected);
        return ::testing::AssertionFailure() << "size " << frame.width << "x" << frame.height << " vs golden " << w
                                             << "x" << h;
    }
    bool other = false;
    if (auto checked = other_rasterizer(device, &other); !checked) {
        stbi_image_free(expected);
        return checked;
    }
    // The larger limit wins: with another rasterizer a tolerance of 0 becomes 2, while 5 stays 5.
    const int allowed = std::max(tolerance, other ? other_rasterizer_tolerance : 0);
    const double stray_fraction = other ? other_rasterizer_stray_fraction : 0.0;
    std::vector<unsigned char> diff(static_cast<std::size_t>(w) * h * 4, 0);
    int bad = 0, stray = 0, worst = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* e = expected + (static_cast<std::size_t>(y) * w + x) * 4;
            const int m = channel_difference(frame.at(static_cast<unsigned>(x), static_cast<unsigned>(y)), e);
            worst = std::max(worst, m);
            unsigned char* o = &diff[(static_cast<std::size_t>(y) * w + x) * 4];
            // The difference image is opaque black where pixels are equal, green where they differ
            // within the limit and red beyond it, strays included.
            o[3] = 255;
            if (m <= allowed) {
                if (m > 0) o[1] = 160;
                continue;
            }
            o[0] = 255;
            // With our software rasterizer the fraction is 0, so no pixel becomes a stray and
            // edges get no leniency.
            if (stray_fraction > 0 && on_edge(expected, w, h, x, y)) {
                ++stray;
                continue;
            }
            // Remembers the first bad pixel in row order. The position stays -1,-1 when only the
            // strays cause the failure.
            if (bad++ == 0) {
                first_x = x;
                first_y = y;
            }
        }
    }
    stbi_image_free(expected);
    // At 640x480 a fraction of 0.001 allows 307 strays. ties_on_edges lifts this cap, but bad
    // pixels away from edges still fail the check.
    const bool strays_ok = ties_on_edges || stray <= static_cast<int>(stray_fraction * w * h);
    if (bad == 0 && strays_ok) return ::testing::AssertionSuccess();
    save_png(frame, actual_path);
    const std::string diff_path = std::string(VEMO_TEST_OUTPUT_DIR) + "/" + name + ".diff.png";
    stbi_write_png(diff_path.c_str(), w, h, 4, diff.data(), w * 4);
    return ::testing::AssertionFailure() << bad << " pixels differ by more than " << allowed << " (worst " << worst
                                         << ", first at " << first_x << "," << first_y << "), " << stray
                                         << " more on edges, from " << golden << "; actual " << actual_path
                                         << ", difference " << diff_path;
}

}  // namespace vemo_test
