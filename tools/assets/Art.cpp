/*
 * Paints the game's pictures in code: button states, panel and pointer, sprite frames, a sky and a
 * ground. A shape is a function of x and y that is negative inside, and a fill joins it with a
 * paint; later fills cover earlier ones, so the order of calls is the order of layers. draw_ui and
 * draw_sprites pack many pictures on one canvas and return the name and rectangle of each, which
 * must be kept in step with the drawing coordinates. draw_sky and draw_ground scale to the whole
 * canvas and return nothing.
 */
#include "Art.h"

#include <cmath>
#include <string>

namespace assets {

namespace {

const float pi = 3.14159265f;

struct Button_Look {
    const char* name;
    // Six-digit RGB colours; the opacity comes from alpha, which also scales the shadow and the
    // gloss.
    std::uint32_t top, bottom, border;
    float alpha;
    float shift;  // the pushed look sinks a little
};

// The bottom edge sinks half as far as the top, so a pushed button also gets flatter: with h 44
// and shift 2 the top moves from y + 2 to y + 4 and the bottom only from y + 42 to y + 43. The
// clip matters because the buttons are stacked with no gap, and a shadow would otherwise run into
// the next one.
void draw_button(Canvas& c, int x, int y, int w, int h, const Button_Look& look) {
    c.set_clip(x, y, x + w, y + h);
    const float l = x + 2, t = y + 2 + look.shift, r = x + w - 2, b = y + h - 2 + look.shift * 0.5f;
    // The shadow lies lower than the body and goes first, so the body hides all but its rim.
    c.glow(rounded_rect(l, t + 2, r, b + 1, 12), 2.5f, rgba(0, 0, 0, 0.45f * look.alpha));
    const Shape body = rounded_rect(l, t, r, b - 1, 12);
    c.fill(body, vertical(t, b, hex(look.top, look.alpha), hex(look.bottom, look.alpha)));
    // Gloss on the upper half.
    c.fill(rounded_rect(l + 4, t + 3, r - 4, t + (b - t) * 0.48f, 9),
           vertical(t, t + (b - t) * 0.5f, rgba(1, 1, 1, 0.35f * look.alpha), rgba(1, 1, 1, 0.05f * look.alpha)));
    c.fill(ring(body, 0.9f), solid(hex(look.border, look.alpha)));
    c.reset_clip();
}

void draw_check(Canvas& c, int x, int y, bool on, const Button_Look& look) {
    const int s = 28;
    c.set_clip(x, y, x + s, y + s);
    const float shift = look.shift * 0.5f;
    const Shape box = rounded_rect(x + 2, y + 2 + shift, x + s - 2, y + s - 2 + shift, 6);
    c.fill(box, vertical(y, y + s, hex(0x1a2040, look.alpha), hex(0x2c3460, look.alpha)));
    c.fill(ring(box, 1.0f), solid(hex(look.border, look.alpha)));
    if (on) {
        // Three points as x, y pairs, measured from the corner of the 28 pixel cell.
        std::vector<float> tick = {7, 14, 11.5f, 19, 21, 8};
        for (size_t i = 0; i < tick.size(); i += 2) {
            tick[i] += x;
            tick[i + 1] += y + shift;
        }
        // The last argument works as a switch: 1 gives the grey for a look with alpha below 1, 0
        // gives the green.
        const Rgba green = mix(hex(0x4be37a), hex(0x9a9a9a), look.alpha < 1 ? 1.0f : 0.0f);
        // Joins neighbouring points: i = 0 draws the first to the second, i = 2 the second to the
        // third, and i = 4 stops because 4 + 3 is past the six values.
        for (size_t i = 0; i + 3 < tick.size(); i += 2)
            c.fill(segment(tick[i], tick[i + 1], tick[i + 2], tick[i + 3], 2.2f), solid(mix(green, hex(look.top), 0.15f)));
    }
    c.reset_clip();
}

}  // namespace

// The rectangles reach x 512 and y 248, so the canvas must be at least that large. The clipped
// cells and the unclipped bars are placed by hand; moving one means checking its neighbours and
// its entry in the list.
std::vector<Image_Def> draw_ui(Canvas& c) {
    std::vector<Image_Def> images;
    const Button_Look looks[4] = {
        {"Normal", 0x4a7ee8, 0x2447a8, 0x9cc0ff, 1.0f, 0.0f},
        {"Hover", 0x8cb8ff, 0x4a7cec, 0xffffff, 1.0f, 0.0f},
        {"Pushed", 0x1f3c8a, 0x3a64c4, 0x9cc0ff, 1.0f, 2.0f},
        {"Disabled", 0x8a8f9c, 0x5c606a, 0xb0b4bc, 0.75f, 0.0f},
    };
    const int bw = 176, bh = 44;
    for (int i = 0; i < 4; ++i) {
        draw_button(c, 0, i * bh, bw, bh, looks[i]);
        images.push_back({std::string("Button") + looks[i].name, 0, i * bh, bw, bh});
    }
    for (int on = 0; on < 2; ++on) {
        for (int i = 0; i < 4; ++i) {
            // The four unchecked boxes come first, then the four checked ones: CheckOnPushed has
            // on = 1 and i = 2, so x = 6 * 28 = 168.
            const int x = (on * 4 + i) * 28, y = 180;
            draw_check(c, x, y, on != 0, looks[i]);
            images.push_back({std::string(on ? "CheckOn" : "CheckOff") + looks[i].name, x, y, 28, 28});
        }
    }
    // Progress bar: a trough and its fill.
    c.fill(rounded_rect(1, 213, 239, 231, 8), vertical(213, 231, hex(0x0c1024, 0.9f), hex(0x1e2444, 0.9f)));
    c.fill(ring(rounded_rect(1, 213, 239, 231, 8), 0.8f), solid(hex(0x8aa4e0)));
    images.push_back({"ProgressFrame", 0, 212, 240, 20});
    c.fill(rounded_rect(0.5f, 236.5f, 231.5f, 247.5f, 5.5f), vertical(236, 248, hex(0x8cf5ff), hex(0x1f9ad6)));
    c.fill(rounded_rect(3, 238, 229, 241.5f, 2), solid(rgba(1, 1, 1, 0.35f)));
    // Eight pixels less than the frame both ways, which leaves a margin of 4 on each side when the
    // fill is centred in it.
    images.push_back({"ProgressFill", 0, 236, 232, 12});

    // Mouse pointer, its tip at the image's top-left corner.
    const std::vector<float> arrow = {1.5f, 1.5f, 1.5f, 23, 7, 18, 11, 27, 15, 25.5f, 11, 16.5f, 18, 16.5f};
    std::vector<float> moved = arrow;
    // Only x is shifted, as the pointer's cell starts at y 0.
    for (size_t i = 0; i < moved.size(); i += 2) moved[i] += 184;
    c.set_clip(184, 0, 208, 32);
    c.glow(inset(polygon(moved), -0.5f), 2.0f, rgba(0, 0, 0, 0.5f));
    c.fill(polygon(moved), vertical(0, 28, hex(0xffffff), hex(0xc8d8ff)));
    c.fill(ring(polygon(moved), 0.75f), solid(hex(0x101830)));
    c.reset_clip();
    images.push_back({"Cursor", 184, 0, 24, 32});

    // A white patch; the image keeps off its edges so filtering stays white.
    c.fill(rounded_rect(216, 0, 224, 8, 0.01f), solid(hex(0xffffff)));
    images.push_back({"White", 218, 2, 4, 4});

    // The pause panel.
    const Shape panel = rounded_rect(258, 2, 510, 158, 18);
    c.set_clip(256, 0, 512, 160);
    c.fill(panel, vertical(0, 160, hex(0x1c2250, 0.92f), hex(0x0e1230, 0.92f)));
    c.fill(rounded_rect(266, 10, 502, 40, 10), vertical(10, 40, rgba(1, 1, 1, 0.16f), rgba(1, 1, 1, 0.02f)));
    c.fill(ring(panel, 1.2f), solid(hex(0x9cc0ff)));
    c.reset_clip();
    images.push_back({"Panel", 256, 0, 256, 160});
    return images;
}

namespace {

void draw_ship(Canvas& c, int x, int y, int frame) {
    c.set_clip(x, y, x + 64, y + 48);
    const float cx = x + 32;
    // Exhaust flame under the hull, its length flickering.
    const float flame = 8 + 4 * ((frame * 5) % 3) * 0.5f + (frame % 2) * 2.0f;
    c.glow(polygon({cx - 9, y + 33.0f, cx + 9, y + 33.0f, cx, y + 34 + flame}), 4, hex(0xff9a30, 0.6f));
    c.fill(polygon({cx - 7, y + 33.0f, cx + 7, y + 33.0f, cx, y + 33 + flame}),
           vertical(y + 33.0f, y + 33 + flame, hex(0xfff2a0), hex(0xff5a20, 0.6f)));
    // Glass dome.
    c.fill(circle(cx, y + 20.0f, 12), radial(cx - 4, y + 15.0f, 14, hex(0xbff6ff, 0.95f), hex(0x2a8ccc, 0.85f)));
    c.fill(circle(cx - 4, y + 15.0f, 3.5f), solid(rgba(1, 1, 1, 0.7f)));
    // Hull.
    const Shape hull = rounded_rect(x + 3.0f, y + 22.0f, x + 61.0f, y + 34.0f, 6);
    // Painted after the flame and the dome: it hides the flame's upper edge at y + 33 and the dome
    // below y + 22, so the dome seems to sit in the hull.
    c.fill(hull, vertical(y + 22.0f, y + 34.0f, hex(0xe8ecf8), hex(0x6a7090)));
    c.fill(ring(hull, 0.7f), solid(hex(0x303650)));
    // Running lights, one lit per frame.
    for (int i = 0; i < 4; ++i) {
        const float lx = x + 14.0f + i * 12, ly = y + 28.0f;
        const bool lit = i == frame % 4;
        if (lit) c.glow(circle(lx, ly, 2.5f), 4, hex(0xffe060, 0.8f));
        c.fill(circle(lx, ly, 2.5f), solid(lit ? hex(0xfff4b0) : hex(0x8a5a20)));
    }
    c.reset_clip();
}

void draw_star(Canvas& c, int x, int y, int frame) {
    c.set_clip(x, y, x + 32, y + 32);
    const float cx = x + 16, cy = y + 16;
    // Eight frames make a fifth of a turn, 9 degrees each. A five-pointed star looks the same
    // after a fifth, so the last frame runs on into the first without a jump. The pulse and the
    // glint each complete one full cycle in the same eight frames; another frame count needs all
    // three divisors changed.
    const float turn = frame * (2 * pi / 5) / 8;
    const float pulse = 1.0f + 0.08f * std::sin(frame * 2 * pi / 8);
    c.glow(star(cx, cy, 11 * pulse, 5 * pulse, 5, turn), 4, hex(0xffd040, 0.55f));
    c.fill(star(cx, cy, 12 * pulse, 5.5f * pulse, 5, turn), radial(cx - 2, cy - 3, 12, hex(0xfffbd0), hex(0xffb020)));
    c.fill(ring(star(cx, cy, 12 * pulse, 5.5f * pulse, 5, turn), 0.6f), solid(hex(0xb06a00)));
    // A glint that travels round the star.
    const float ga = frame * 2 * pi / 8;
    c.fill(circle(cx + 4 * std::cos(ga), cy + 4 * std::sin(ga), 1.6f), solid(rgba(1, 1, 1, 0.9f)));
    c.reset_clip();
}

// The seed decides the outline and then the pits, all from one sequence, so an added or removed
// draw changes everything after it. Corners lie 13 to 17 from the centre, which keeps them at
// least 3 pixels inside the 40 pixel cell.
void draw_meteor(Canvas& c, int x, int y, std::uint32_t seed) {
    Random rnd(seed);
    c.set_clip(x, y, x + 40, y + 40);
    const float cx = x + 20, cy = y + 20;
    std::vector<float> rock;
    for (int i = 0; i < 11; ++i) {
        const float a = i * 2 * pi / 11, r = rnd.range(13, 17);
        rock.push_back(cx + r * std::cos(a));
        rock.push_back(cy + r * std::sin(a));
    }
    c.glow(polygon(rock), 3, hex(0xff6030, 0.35f));
    c.fill(polygon(rock), radial(cx - 5, cy - 6, 24, hex(0xb09488), hex(0x4a3630)));
    for (int i = 0; i < 4; ++i) {
        const float px = cx + rnd.range(-8, 8), py = cy + rnd.range(-8, 8), pr = rnd.range(2, 4);
        c.fill(circle(px, py, pr), solid(hex(0x3a2a26, 0.8f)));
        c.fill(ring(circle(px + 0.6f, py + 0.6f, pr), 0.5f), solid(hex(0xd0b8a8, 0.5f)));
    }
    c.fill(ring(polygon(rock), 0.6f), solid(hex(0x2a1c18)));
    c.reset_clip();
}

void draw_burst(Canvas& c, int x, int y, int frame) {
    c.set_clip(x, y, x + 32, y + 32);
    // t runs 0.25, 0.5, 0.75, 1 and is never 0. By the last frame the core has shrunk to radius 0,
    // the opacity is down to 0.4 and the sparks are 14 from the centre, still within the cell's
    // 16.
    const float cx = x + 16, cy = y + 16, t = (frame + 1) / 4.0f;
    const float fade = 1.0f - t * 0.6f;
    c.glow(circle(cx, cy, 3 * (1 - t)), 6 + 6 * t, hex(0xfff0a0, 0.7f * fade));
    c.fill(ring(circle(cx, cy, 3 + 9 * t), 2.0f - t), solid(hex(0xffe070, fade)));
    for (int i = 0; i < 8; ++i) {
        const float a = i * 2 * pi / 8 + 0.3f, r = 4 + 10 * t;
        c.fill(star(cx + r * std::cos(a), cy + r * std::sin(a), 3.2f - t * 1.6f, 1.2f - t * 0.5f, 4, a),
               solid(hex(0xffffff, fade)));
    }
    c.reset_clip();
}

}  // namespace

// Needs a canvas of at least 256 x 176. Frame numbers in the names start at 1, while the drawing
// functions count from 0.
std::vector<Image_Def> draw_sprites(Canvas& c) {
    std::vector<Image_Def> images;
    for (int f = 0; f < 4; ++f) {
        draw_ship(c, f * 64, 0, f);
        images.push_back({"Ship" + std::to_string(f + 1), f * 64, 0, 64, 48});
    }
    for (int f = 0; f < 8; ++f) {
        draw_star(c, f * 32, 48, f);
        images.push_back({"Star" + std::to_string(f + 1), f * 32, 48, 32, 32});
    }
    for (int i = 0; i < 2; ++i) {
        draw_meteor(c, i * 40, 80, 17u + 31u * i);
        images.push_back({"Meteor" + std::to_string(i + 1), i * 40, 80, 40, 40});
    }
    // Heart for the lives.
    c.set_clip(80, 80, 104, 104);
    {
        // The smallest of the three distances is negative wherever any one is, so two circles and
        // a triangle merge into one outline, symmetric about x = 92.
        const Shape heart = [](float x, float y) {
            const float l = std::hypot(x - 87.5f, y - 88.5f) - 5.5f;
            const float r = std::hypot(x - 96.5f, y - 88.5f) - 5.5f;
            const float tri = polygon({82.5f, 90, 101.5f, 90, 92, 101})(x, y);
            return std::min(std::min(l, r), tri);
        };
        c.fill(heart, vertical(82, 101, hex(0xff7a9a), hex(0xd0204a)));
        c.fill(circle(87, 87, 2), solid(rgba(1, 1, 1, 0.6f)));
    }
    c.reset_clip();
    images.push_back({"Heart", 80, 80, 24, 24});
    // A twinkle for the sky.
    c.set_clip(104, 80, 120, 96);
    c.glow(circle(112, 88, 1.5f), 6, hex(0xffffff, 0.8f));
    c.fill(segment(105, 88, 119, 88, 0.6f), solid(rgba(1, 1, 1, 0.7f)));
    c.fill(segment(112, 81, 112, 95, 0.6f), solid(rgba(1, 1, 1, 0.7f)));
    c.reset_clip();
    images.push_back({"Twinkle", 104, 80, 16, 16});
    // A ringed planet for the menu.
    c.set_clip(128, 80, 192, 144);
    {
        const float cx = 160, cy = 112;
        // A circle of radius 11.5 in stretched coordinates, so an ellipse reaching about 29.9
        // sideways and 8.6 up and down. The stretch makes the band wider at the sides than at top
        // and bottom.
        const Shape back_ring = ring([=](float x, float y) { return std::hypot((x - cx) / 2.6f, (y - cy) / 0.75f) * 1.0f - 11.5f; }, 1.4f);
        // The far half goes before the disc and the near half after it, so the ring passes round
        // the planet. 1e9 counts as far outside and cuts off the other half.
        c.fill([=](float x, float y) { return y < cy ? back_ring(x, y) : 1e9f; }, solid(hex(0xe8c890, 0.9f)));
        c.fill(circle(cx, cy, 17), radial(cx - 7, cy - 8, 30, hex(0xffb0d0), hex(0x6a2a8a)));
        // The larger of two distances is negative only where both are, which trims each stripe to
        // a circle of 16.5, just inside the planet's 17.
        for (int band = -1; band <= 1; ++band)
            c.fill([=](float x, float y) { return std::max(std::fabs(y - cy - band * 7.0f) - 1.2f, std::hypot(x - cx, y - cy) - 16.5f); },
                   solid(hex(0xffffff, 0.18f)));
        c.fill([=](float x, float y) { return y >= cy ? back_ring(x, y) : 1e9f; }, solid(hex(0xf4dcaa)));
    }
    c.reset_clip();
    images.push_back({"Planet", 128, 80, 64, 64});
    for (int f = 0; f < 4; ++f) {
        draw_burst(c, f * 32, 144, f);
        images.push_back({"Burst" + std::to_string(f + 1), f * 32, 144, 32, 32});
    }
    return images;
}

void draw_sky(Canvas& c) {
    const float h = static_cast<float>(c.height()), w = static_cast<float>(c.width());
    // Negative everywhere, so the gradient covers the whole canvas.
    c.fill([](float, float) { return -1.0f; },
           [=](float, float y) {
               const float t = y / h;
               // Both parts give the same colour at t = 0.6, so no seam shows.
               return t < 0.6f ? mix(hex(0x070b24), hex(0x24184e), t / 0.6f) : mix(hex(0x24184e), hex(0x4a2a64), (t - 0.6f) / 0.4f);
           });
    // Nebulae and stars share this sequence: changing the number of nebulae moves every star.
    Random rnd(7);
    // Soft nebulae.
    const std::uint32_t tints[3] = {0x5a2a8a, 0x1a5a8a, 0x8a2a5a};
    for (int i = 0; i < 6; ++i) {
        const float x = rnd.range(0, w), y = rnd.range(0, h * 0.8f), r = rnd.range(w * 0.15f, w * 0.3f);
        c.glow(circle(x, y, r * 0.2f), r, hex(tints[i % 3], 0.22f));
    }
    for (int i = 0; i < 70; ++i) {
        const float x = rnd.range(0, w), y = rnd.range(0, h), r = rnd.range(0.35f, 0.8f);
        c.fill(circle(x, y, r), solid(rgba(1, 1, 1, rnd.range(0.3f, 0.8f))));
    }
}

void draw_ground(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // Height of the ground line at x, at most 12 from h * 0.42. Each wave fits a whole number of
    // times across the width (2, 5 and 11), so the left and right edges meet when the picture is
    // repeated.
    auto surface = [=](float x) {
        return h * 0.42f + 6 * std::sin(x / w * 2 * pi * 2) + 4 * std::sin(x / w * 2 * pi * 5 + 1.3f) +
               2 * std::sin(x / w * 2 * pi * 11 + 0.4f);
    };
    // y grows downwards, so this is negative below the line.
    const Shape ground = [=](float x, float y) { return (surface(x) - y) * 0.9f; };
    c.glow(ground, 10, hex(0x9a7aff, 0.35f));
    c.fill(ground, vertical(h * 0.35f, h, hex(0x8a84a8), hex(0x2e2a44)));
    Random rnd(3);
    for (int i = 0; i < 14; ++i) {
        // The range for y needs surface(x) + 10 to stay under h - 6, which holds for canvases from
        // about 49 pixels high. With the largest r, 9, a crater's top is still 1 below the line.
        const float x = rnd.range(0, w), y = rnd.range(surface(x) + 10, h - 6), r = rnd.range(3, 9);
        c.fill(circle(x, y, r), solid(hex(0x3a3654, 0.55f)));
        c.fill(ring(circle(x, y + 1, r), 0.7f), solid(hex(0xc0bce0, 0.35f)));
    }
    // A thin bright band from 0.2 to 1.8 below the line, painted last so that it stays unbroken.
    c.fill([=](float x, float y) { return std::fabs(y - surface(x) - 1.0f) - 0.8f; }, solid(hex(0xe0d8ff, 0.8f)));
}

}  // namespace assets
