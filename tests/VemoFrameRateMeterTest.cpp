/*
 * Feeds Frame_Rate_Meter made-up timestamps and checks the rate it gives: intervals (one fewer
 * than frames) divided by the time they span, and 0 until a first window is full.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VemoFrameRateMeter.h"

using vemo::Frame_Rate_Meter;

TEST(FrameRateMeter, MeasuresFramesOverEachFullWindow) {
    struct Case {
        const char* what;
        unsigned long start, step;
        int frames;
        float expected;  // after the frames
    };
    const Case cases[] = {
        {"nothing measured before a window has passed", 0, 16, 31, 0.0f},  // 30 intervals: 480 ms
        {"62.5 per second at 16 ms a frame", 0, 16, 33, 62.5f},             // 32 intervals: 512 ms
        {"30.3 per second at 33 ms a frame", 1000, 33, 17, 1000.0f / 33},
        {"a clock that wraps past 32 bits", 0xFFFFFF00ul, 20, 30, 50.0f},
        {"one slow frame fills a window alone", 0, 800, 2, 1.25f},
    };
    for (const Case& c : cases) {
        Frame_Rate_Meter meter;
        unsigned long t = c.start;
        // The mask keeps t a 32-bit clock even where unsigned long has 64 bits, so the wrap case
        // really wraps.
        for (int i = 0; i < c.frames; ++i, t = (t + c.step) & 0xFFFFFFFFul) meter.frame(t);
        EXPECT_NEAR(meter.fps(), c.expected, 0.01f) << c.what;
    }
}

TEST(FrameRateMeter, ResetForgetsTheFramesBefore) {
    Frame_Rate_Meter meter(100);
    // Eleven timestamps make ten intervals in 100 ms, hence 100 per second. After the reset, 5000
    // to 5050 fills half a window, and 5100 completes it with two intervals: 20 per second.
    for (unsigned long t = 0; t <= 100; t += 10) meter.frame(t);
    EXPECT_FLOAT_EQ(meter.fps(), 100.0f);
    meter.reset();
    EXPECT_FLOAT_EQ(meter.fps(), 0.0f);
    // The gap before the reset is not counted as a frame.
    meter.frame(5000);
    meter.frame(5050);
    EXPECT_FLOAT_EQ(meter.fps(), 0.0f);
    meter.frame(5100);
    EXPECT_FLOAT_EQ(meter.fps(), 20.0f);
}
