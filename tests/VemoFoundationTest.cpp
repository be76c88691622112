// Errors, singletons, the timer, raw data and the name order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VemoContainerFile.h"
#include "VemoException.h"
#include "VemoRawDataContainer.h"
#include "VemoSingleton.h"
#include "VemoTimer.h"
#include "VemoUtility.h"
#include "support/TestClock.h"

namespace {

// The error is thrown as one kind and read through the base reference, so the three values must
// survive the constructor chain. what() and get_file() are compared as text, not as pointers.
TEST(Errors, CarryMessageLineAndFileUnchanged) {
    try {
        throw vemo::scene_error("hero layer already exists.", 42, "src/VemoScene");
    } catch (const vemo::base_error& e) {
        EXPECT_STREQ(e.what(), "hero layer already exists.");
        EXPECT_EQ(e.get_line(), 42);
        EXPECT_STREQ(e.get_file(), "src/VemoScene");
    }
}

// A kind that did not derive publicly from base_error would land in the catch-all and give false,
// so the test reports it instead of ending on an uncaught exception. E needs a constructor taking
// message, line and file.
template <class E>
bool caught_as_base() {
    try {
        throw E("m", 1, "f");
    } catch (const vemo::base_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST(Errors, EveryKindIsABaseError) {
    EXPECT_TRUE(caught_as_base<vemo::render_error>());
    EXPECT_TRUE(caught_as_base<vemo::resource_error>());
    EXPECT_TRUE(caught_as_base<vemo::root_error>());
    EXPECT_TRUE(caught_as_base<vemo::scene_error>());
    EXPECT_TRUE(caught_as_base<vemo::sound_error>());
    EXPECT_TRUE(caught_as_base<vemo::xml_error>());
}

TEST(Errors, KindsDoNotCatchEachOther) {
    bool wrong = false, right = false;
    try {
        // If xml_error derived from scene_error, the inner handler would take it, the outer one
        // would not run and right would stay false.
        try {
            throw vemo::xml_error("x", 1, "f");
        } catch (const vemo::scene_error&) {
            wrong = true;
        }
    } catch (const vemo::xml_error& e) {
        right = true;
        EXPECT_STREQ(e.what(), "x");
    }
    EXPECT_FALSE(wrong);
    EXPECT_TRUE(right);
}

// Its virtual destructor and int give this base a size of its own, so the Singleton base listed
// after it need not start where Only_One starts.
struct Base_Padding { virtual ~Base_Padding() = default; int pad = 0; };
// The singleton points at the derived object even when Singleton is not the first base.
class Only_One : public Base_Padding, public vemo::Singleton<Only_One> {
public:
    int value = 7;
};

TEST(Singleton, NullBeforeAndAfterItsObject) {
    EXPECT_EQ(Only_One::singleton(), nullptr);
    {
        Only_One one;
        EXPECT_EQ(Only_One::singleton(), &one);
        EXPECT_EQ(Only_One::singleton()->value, 7);
        Only_One second;  // a second one silently takes over
        EXPECT_EQ(Only_One::singleton(), &second);
    }
    // The two objects died in reverse order, second before one, and the pointer must be null after
    // both.
    EXPECT_EQ(Only_One::singleton(), nullptr);
}

TEST(Timer, MeasuresMillisecondsSinceStartOrReset) {
    vemo_test::Test_Clock clock;
    clock.time = 1000;
    // The timer takes its start from the clock when it is built, so the clock must be set to 1000
    // first: 1250 - 1000 = 250 ms, and 250 * 1000 microseconds.
    vemo::Timer timer;
    clock.time = 1250;
    EXPECT_EQ(timer.get_milli_seconds(), 250u);
    EXPECT_EQ(timer.get_micro_seconds(), 250000u);
    timer.reset();
    clock.time = 1251;
    EXPECT_EQ(timer.get_milli_seconds(), 1u);
}

TEST(Timer, SurvivesClockWrap) {
    vemo_test::Test_Clock clock;
    clock.time = 0xFFFFFFF0ul;
    vemo::Timer timer;
    clock.time = 0x10;  // wrapped past 2^32
    // 16 ms up to the wrap and 16 ms after it make 32. Where unsigned long has 64 bits, a plain
    // subtraction would give 0xFFFFFFFF00000020, so the difference has to be cut to 32 bits.
    EXPECT_EQ(timer.get_milli_seconds(), 0x20u);
}

TEST(Timer, SystemClockIsMonotonicAndAdvances) {
    vemo::Timer timer;
    unsigned long last = 0;
    for (int i = 0; i < 1000; ++i) {
        const unsigned long now = timer.get_milli_seconds();
        // Many turns of the loop fall within one millisecond, so equal readings are expected and
        // only a step back fails.
        EXPECT_GE(now, last);
        last = now;
    }
    vemo::Clock::current()->sleep(5);
    EXPECT_GE(timer.get_milli_seconds(), 5u);
    // Microseconds are whole milliseconds times 1000, with no finer resolution.
    EXPECT_EQ(timer.get_micro_seconds() % 1000, 0u);
}

// The container takes over the array given to set_data(), and its size has to be set separately.
// It can only be moved, so the return by value hands the buffer on.
vemo::Raw_Data_Container filled(unsigned int n) {
    vemo::Raw_Data_Container c;
    c.set_data(new unsigned char[n]());
    c.set_size(n);
    return c;
}

TEST(RawDataContainer, ReleaseFreesButKeepsTheSize) {
    vemo::Raw_Data_Container empty;
    empty.release();
    EXPECT_EQ(empty.get_data_ptr(), nullptr);
    EXPECT_EQ(empty.get_size(), 0);

    vemo::Raw_Data_Container c = filled(16);
    ASSERT_NE(c.get_data_ptr(), nullptr);
    c.release();
    EXPECT_EQ(c.get_data_ptr(), nullptr);
    EXPECT_EQ(c.get_size(), 16);
    // A second release finds a null pointer and must do nothing. As the size stays 16, only the
    // pointer tells whether there is data.
    c.release();
}

TEST(RawDataContainer, MovingTransfersOwnership) {
    static_assert(!std::is_copy_constructible<vemo::Raw_Data_Container>::value, "single owner");
    static_assert(!std::is_copy_assignable<vemo::Raw_Data_Container>::value, "single owner");
    vemo::Raw_Data_Container a = filled(8);
    // Kept to show that a move passes on the same allocation and does not copy the bytes.
    unsigned char* buffer = a.get_data_ptr();
    vemo::Raw_Data_Container b(std::move(a));
    EXPECT_EQ(b.get_data_ptr(), buffer);
    EXPECT_EQ(b.get_size(), 8);
    EXPECT_EQ(a.get_data_ptr(), nullptr);
    vemo::Raw_Data_Container c = filled(4);
    c = std::move(b);  // frees c's old buffer, takes b's
    EXPECT_EQ(c.get_data_ptr(), buffer);
    EXPECT_EQ(b.get_data_ptr(), nullptr);
    vemo::Container_File file(&c);
    EXPECT_EQ(file.position, 0);
    EXPECT_EQ(file.container, &c);
}

TEST(FastLessCompare, ShorterFirstThenUnsignedBytes) {
    vemo_utility::fast_less_compare less;
    EXPECT_TRUE(less("zzz", "aaaaa"));
    EXPECT_FALSE(less("aaaaa", "zzz"));
    EXPECT_TRUE(less("aa", "ab"));
    // Equal names must not be less in either direction, or std::map could not recognise a key it
    // already holds.
    EXPECT_FALSE(less("ab", "ab"));
    EXPECT_FALSE(less("", ""));
    EXPECT_TRUE(less("", "a"));
    // As unsigned bytes 0x61 comes before 0xE9; as signed chars 0xE9 would be negative and come
    // first.
    EXPECT_TRUE(less("a", "\xE9"));  // bytes compare unsigned
    std::map<std::string, int, vemo_utility::fast_less_compare> m{{"ab", 0}, {"b", 0}, {"aa", 0}};
    std::vector<std::string> order;
    for (const auto& kv : m) order.push_back(kv.first);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "aa", "ab"}));
}

}  // namespace
