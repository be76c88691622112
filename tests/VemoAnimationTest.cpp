/*
 * Checks that an animation keeps its key frames sorted by time, finds them by index or by exact
 * time, and reports misuse through scene_error. Frames are defined and looked up directly, with no
 * drawing involved. Removing a frame that isn't there is allowed, while reading one or defining a
 * time twice is an error.
 */
#include <gtest/gtest.h>

#include "VemoAnimation.h"
#include "VemoException.h"

using vemo::Animation;

namespace {

// Returns the message of the scene_error that f throws, or a marker when nothing is thrown, so one
// comparison covers both. An exception of another type passes through and fails the test.
template <class F>
std::string error_of(F f) {
    try {
        f();
    } catch (const vemo::scene_error& e) {
        EXPECT_STREQ(e.get_file(), "src/VemoAnimation");
        return e.what();
    }
    return "<no error>";
}

}  // namespace

TEST(AnimationTest, FramesKeepAscendingTimeWhateverTheDefinitionOrder) {
    Animation walk("walk", 1.0f, 4);
    walk.define_frame(0.5f, "b");
    walk.define_frame(0.0f, "a");
    ASSERT_EQ(walk.get_frame_count(), 2);
    EXPECT_EQ(walk.get_frame(0).get_time(), 0.0f);
    EXPECT_EQ(walk.get_frame(0).get_value(), "a");
    EXPECT_EQ(walk.get_frame(1).get_value(), "b");
    EXPECT_EQ(walk.get_frame(1).get_animation(), &walk);
    // The argument type selects the lookup: an int is a position in time order, a float is a time.
    EXPECT_EQ(walk.get_frame(0.5f).get_value(), "b");
    EXPECT_TRUE(walk.is_frame_defined(0.5f));
    // Times must match exactly; there is no search for the nearest frame.
    EXPECT_FALSE(walk.is_frame_defined(0.49f));
}

TEST(AnimationTest, ErrorsNameTheAnimation) {
    Animation walk("walk", 1.0f, 0);
    walk.define_frame(0.5f, "b");
    // Messages are compared in full, so their spacing and spelling count.
    EXPECT_EQ(error_of([&] { walk.define_frame(0.5f, "c"); }), "walk define_frame is defined ");
    EXPECT_EQ(error_of([&] { walk.get_frame(0.49f); }), "walk key frame not exisit");
    EXPECT_EQ(error_of([&] { walk.get_frame(-1); }), "walkout of bounds!");
    // With one frame defined, 1 is the first index past the end.
    EXPECT_EQ(error_of([&] { walk.get_frame(1); }), "walkout of bounds!");
    EXPECT_EQ(walk.get_frame(0.5f).get_value(), "b");  // the refused frame changed nothing
}

TEST(AnimationTest, UndefiningAbsentFramesIsQuiet) {
    Animation walk("walk", 2.0f, 0);
    walk.define_frame(0.0f, "a");
    walk.undefine_frame(0.3f);
    EXPECT_EQ(walk.get_frame_count(), 1);
    walk.undefine_frame(0.0f);
    EXPECT_EQ(walk.get_frame_count(), 0);
    walk.define_frame(1.0f, "x");
    walk.undefine_all_frame();
    EXPECT_EQ(walk.get_frame_count(), 0);
    // Removing the frames leaves the duration as constructed; it doesn't follow from them.
    EXPECT_EQ(walk.get_duration(), 2.0f);
}

TEST(AnimationTest, DefaultKeyFrameBelongsToNoAnimation) {
    vemo::Animation_Key_Frame frame;
    EXPECT_EQ(frame.get_time(), 0.0f);
    EXPECT_EQ(frame.get_value(), "");
    EXPECT_EQ(frame.get_animation(), nullptr);
}
