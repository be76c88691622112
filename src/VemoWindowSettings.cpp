/*
 * Converts scale modes and window kinds to and from their names, and computes where the game's
 * picture lies in the client area. picture_rect places the picture for a mode, and client_to_game
 * takes such a rectangle to map a client pixel back to a game pixel. Both work in 64-bit integers,
 * so products of two sizes do not overflow 32 bits and rounding is the same on each platform. The
 * functions keep no state.
 */
#include "VemoWindowSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "VemoException.h"

namespace vemo {

namespace {

const char* const source_file = "src/VemoWindowSettings";

std::string lower(const std::string& text) {
    std::string out = text;
    // The cast matters: tolower is undefined for negative char values other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// floor(a / b) for b > 0: pixels left of the picture map below 0.
long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Before C++17 a static constexpr member needs this definition once something binds a reference to
// it.
constexpr unsigned int Window_Settings::max_game_size;

// Case does not matter, but spaces do: "Letterbox" is accepted and " letterbox" throws. The error
// quotes the name as it was given.
Scale_Mode Window_Settings::scale_mode_from_name(const std::string& name) {
    const std::string n = lower(name);
    if (n == "none") return SCALE_NONE;
    if (n == "letterbox") return SCALE_LETTERBOX;
    if (n == "integer") return SCALE_INTEGER;
    if (n == "stretch") return SCALE_STRETCH;
    throw render_error("unknown scale mode \"" + name + "\" (none, letterbox, integer or stretch)", __LINE__,
                       source_file);
}

const char* Window_Settings::scale_mode_name(Scale_Mode mode) {
    switch (mode) {
        case SCALE_LETTERBOX: return "letterbox";
        case SCALE_INTEGER: return "integer";
        case SCALE_STRETCH: return "stretch";
        default: return "none";
    }
}

Window_Kind Window_Settings::window_kind_from_name(const std::string& name) {
    const std::string n = lower(name);
    if (n == "popup") return WINDOW_POPUP;
    if (n == "normal") return WINDOW_NORMAL;
    throw render_error("unknown window kind \"" + name + "\" (popup or normal)", __LINE__, source_file);
}

const char* Window_Settings::window_kind_name(Window_Kind kind) { return kind == WINDOW_NORMAL ? "normal" : "popup"; }

// Returns the picture's rectangle in client pixels. With no scaling, or if a size is 0, it is the
// game's size at the origin; stretching fills the client.
Rect Window_Settings::picture_rect(Scale_Mode mode, unsigned int game_width, unsigned int game_height,
                                   unsigned int client_width, unsigned int client_height) {
    const long long gw = game_width, gh = game_height, cw = client_width, ch = client_height;
    if (mode == SCALE_NONE || gw == 0 || gh == 0 || cw == 0 || ch == 0) {
        return Rect(0.0f, 0.0f, static_cast<float>(gw), static_cast<float>(gh));
    }
    long long w = cw, h = ch;
    // Takes the largest whole factor that fits both sides: 320 by 200 in 1920 by 1080 gives min(6,
    // 5) = 5, so 1600 by 1000 at (160, 40). A client smaller than the game has no such factor and
    // is letterboxed instead.
    if (mode == SCALE_INTEGER && cw >= gw && ch >= gh) {
        const long long k = std::min(cw / gw, ch / gh);
        w = gw * k;
        h = gh * k;
    } else if (mode == SCALE_LETTERBOX || mode == SCALE_INTEGER) {
        // The side that limits keeps the client's size; the other is rounded.
        if (cw * gh <= ch * gw) {
            h = std::max(1LL, (2 * gh * cw + gw) / (2 * gw));
        } else {
            // Adding half the divisor rounds to nearest. For 320 by 200 in 1920 by 1080 the height
            // limits, and w = 691400 / 400 = 1728. The minimum of 1 keeps a very thin picture from
            // vanishing.
            w = std::max(1LL, (2 * gw * ch + gh) / (2 * gh));
        }
    }
    // Centres the picture; an odd leftover pixel goes to the right or bottom.
    const long long x = (cw - w) / 2, y = (ch - h) / 2;
    return Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h));
}

Point Window_Settings::client_to_game(const Point& client, const Rect& picture, unsigned int game_width,
                                      unsigned int game_height) {
    const long long left = std::lround(picture.left), top = std::lround(picture.top);
    const long long w = std::lround(picture.right) - left, h = std::lround(picture.bottom) - top;
    // An empty picture cannot be divided by, so the point is returned unmapped.
    if (w <= 0 || h <= 0) return client;
    const long long px = static_cast<long long>(std::floor(client.x)), py = static_cast<long long>(std::floor(client.y));
    // The pixel whose centre lies under the client pixel's centre, as the picture is drawn.
    const long long gx = floor_div((2 * (px - left) + 1) * static_cast<long long>(game_width), 2 * w);
    // Doubling keeps the half-pixel centre in integers. With the picture at x 160, 1600 wide for
    // 320 game pixels, client x 164 gives 9 * 320 / 3200 = 0 and 165 gives 11 * 320 / 3200 = 1.
    // Results are not clamped: x 159 gives -1.
    const long long gy = floor_div((2 * (py - top) + 1) * static_cast<long long>(game_height), 2 * h);
    return Point(static_cast<float>(gx), static_cast<float>(gy));
}

}  // namespace vemo
