/*
 * Checks the default resource provider against real files on disk: how group directories are
 * stored, how names are joined and loaded, what errors say, and which names a listing returns.
 * Tests set a group's directory first, then load or list through that group. The fixture helpers
 * wrap the provider calls and check what must hold each time, so tests mostly compare plain
 * strings and name lists. Cases that depend on relative names run inside in_directory, and the
 * last test covers the unload inherited from the base class.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "VemoDefualtResourceProvider.h"
#include "VemoException.h"
#include "VemoRawDataContainer.h"
#include "support/ScratchFiles.h"

using namespace vemo;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

class DefaultResourceProviderTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = vemo_test::scratch_dir(); }

    // Copies the bytes out before unloading, because the container must hold a null pointer and
    // size 0 afterwards. A load that throws is not caught here and fails the calling test.
    std::string load(const std::string& filename, const std::string& group) {
        Raw_Data_Container container;
        provider_.load_raw_data_container(filename, container, group);
        // The explicit size keeps zero bytes inside the data, where a C-string constructor would
        // stop.
        std::string content(reinterpret_cast<const char*>(container.get_data_ptr()),
                            static_cast<std::size_t>(container.get_size()));
        provider_.unload_raw_data_container(container);
        EXPECT_EQ(container.get_data_ptr(), nullptr);
        EXPECT_EQ(container.get_size(), 0);
        return content;
    }

    // Returns the message of the expected resource_error; a failed load must leave the container
    // empty. The text comes from a C string, so it ends at the first zero byte.
    std::string load_error(const std::string& filename, const std::string& group) {
        Raw_Data_Container container;
        try {
            provider_.load_raw_data_container(filename, container, group);
        } catch (const resource_error& e) {
            EXPECT_STREQ(e.get_file(), "src/ResourceProvider/VemoDefualtResourceProvider");
            EXPECT_EQ(container.get_data_ptr(), nullptr);
            EXPECT_EQ(container.get_size(), 0);
            return e.what();
        }
        // ADD_FAILURE does not return, so the unexpectedly loaded data is still released.
        ADD_FAILURE() << "no resource_error loading " << filename;
        provider_.unload_raw_data_container(container);
        return {};
    }

    // Starts from an empty vector, so the returned count must equal its size; appending to a
    // filled vector is tested separately.
    Names list(const std::string& pattern, const std::string& group, unsigned* count = nullptr) {
        Names out;
        const unsigned n = provider_.get_resource_group_file_names(out, pattern, group);
        EXPECT_EQ(n, out.size());
        if (count) *count = n;
        return out;
    }

    // GoogleTest builds a new fixture for each test, so group directories do not carry over.
    Default_Resource_Provider provider_;
    fs::path dir_;
};

}  // namespace

TEST_F(DefaultResourceProviderTest, DirectoriesGetATrailingSeparator) {
    // Either kind of slash counts as a trailing separator, so "data\" gains no second one.
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {{"data", "data/"}, {"data/", "data/"}, {"data\\", "data\\"}, {"/abs/dir", "/abs/dir/"}};
    for (const auto& c : cases) {
        provider_.set_resource_group_directory("g", c.given);
        EXPECT_EQ(provider_.get_resource_group_directory("g"), c.stored);
    }
    // An empty directory does not replace a stored one: "g" still holds the value from the last
    // row above.
    provider_.set_resource_group_directory("g", "");
    EXPECT_EQ(provider_.get_resource_group_directory("g"), "/abs/dir/");
    // A group with no directory stays empty; adding a separator here would turn it into the root
    // directory.
    provider_.set_resource_group_directory("e", "");
    EXPECT_EQ(provider_.get_resource_group_directory("e"), "");
    provider_.clear_resource_group_directory("g");
    provider_.clear_resource_group_directory("never");
    EXPECT_EQ(provider_.get_resource_group_directory("g"), "");
}

TEST_F(DefaultResourceProviderTest, LoadsWholeFilesThroughTheGroupDirectory) {
    // The length 6 is needed, since the literal would otherwise end after "a". The \r\n pair would
    // reveal a text-mode read.
    const std::string bytes("a\0b\r\n\xff", 6);
    vemo_test::write_file(dir_ / "f.bin", bytes);
    vemo_test::write_file(dir_ / "empty", "");
    provider_.set_resource_group_directory("g", dir_.string());
    EXPECT_EQ(load("f.bin", "g"), bytes);
    EXPECT_EQ(load("empty", "g"), "");

    // Loading into a filled container replaces its data (the sanitizer sees no leak).
    Raw_Data_Container container;
    provider_.load_raw_data_container("f.bin", container, "g");
    provider_.load_raw_data_container("empty", container, "g");
    EXPECT_EQ(container.get_size(), 0);
    provider_.unload_raw_data_container(container);

    // Backslashes separate directories, as in games written for Windows.
    fs::create_directories(dir_ / "sub");
    vemo_test::write_file(dir_ / "sub" / "x.txt", "x");
    provider_.set_resource_group_directory("w", dir_.string() + "\\sub\\");
    EXPECT_EQ(load("x.txt", "w"), "x");
}

TEST_F(DefaultResourceProviderTest, EmptyGroupOrGroupWithoutDirectoryUsesTheBareName) {
    vemo_test::write_file(dir_ / "here.txt", "cwd");
    fs::create_directories(dir_ / "other");
    vemo_test::write_file(dir_ / "other" / "here.txt", "other");
    // Even with a directory stored for the empty group name, loading with "" must read from the
    // working directory.
    provider_.set_resource_group_directory("", (dir_ / "other").string());
    provider_.set_resource_group_directory("g", (dir_ / "other").string());
    vemo_test::in_directory(dir_, [&] {
        EXPECT_EQ(load("here.txt", ""), "cwd");
        EXPECT_EQ(load("here.txt", "unknown"), "cwd");
        // Looking up an unset group must not change how the following load resolves its name.
        EXPECT_EQ(provider_.get_resource_group_directory("blank"), "");
        EXPECT_EQ(load("here.txt", "blank"), "cwd");
        EXPECT_EQ(load("here.txt", "g"), "other");
    });
}

TEST_F(DefaultResourceProviderTest, LoadErrorsNameTheJoinedPath) {
    provider_.set_resource_group_directory("g", dir_.string());
    const std::string path = dir_.string() + "/";
    EXPECT_EQ(load_error("", "g"), "File name supplied for data loading must be valid");
    EXPECT_EQ(load_error("missing.xml", "g"), path + "missing.xml does not exist");
    EXPECT_EQ(load_error("nowhere/missing.xml", ""), "nowhere/missing.xml does not exist");

    // Neither a directory nor a FIFO is a file to read (a FIFO would block).
    fs::create_directories(dir_ / "adir");
    EXPECT_EQ(load_error("adir", "g"), path + "adir does not exist");
#if !defined(_WIN32)
    // Must succeed, because a missing FIFO would give the same message and let the next check pass
    // wrongly.
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(load_error("fifo", "g"), path + "fifo does not exist");
#endif
    // This file must exist: a path cut at the zero byte would then load it instead of failing.
    vemo_test::write_file(dir_ / "a", "x");
    // A name with a zero byte names no file, not the file before the zero
    // (what() shows the message up to that byte).
    EXPECT_EQ(load_error(std::string("a\0b", 3), "g"), path + "a");
#if !defined(_WIN32)
    // Root can read the file whatever its permissions, so the check would fail there.
    if (::geteuid() != 0) {
        vemo_test::write_file(dir_ / "locked", "x");
        fs::permissions(dir_ / "locked", fs::perms::none);
        EXPECT_EQ(load_error("locked", "g"), path + "locked does not exist");
    }
#endif
}

TEST_F(DefaultResourceProviderTest, ListsMatchingRegularFilesInByteOrder) {
    for (const char* f : {"b.font", "a.font", "Z.font", "d.txt", "ab.font", "a.fontx", ".font"}) {
        vemo_test::write_file(dir_ / f, "");
    }
    // A directory whose name matches is not listed, but its content serves the pattern with a
    // directory part.
    fs::create_directories(dir_ / "c.font");
    vemo_test::write_file(dir_ / "c.font" / "inner.font", "");
#if defined(_WIN32)
    // No symbolic links for an ordinary user: a copy lists the same.
    fs::copy_file(dir_ / "a.font", dir_ / "link.font");
#else
    // Links are judged by their target: the one to a regular file is listed, the directory link
    // and the dangling one are not.
    fs::create_symlink(dir_ / "a.font", dir_ / "link.font");
    fs::create_directory_symlink(dir_ / "c.font", dir_ / "dirlink.font");
    fs::create_symlink(dir_ / "nothing", dir_ / "dangling.font");
#endif
    provider_.set_resource_group_directory("g", dir_.string());

    // Byte order puts "." before "Z" before "a". A star may match nothing, so "*.font" finds
    // ".font", while "?" takes exactly one character. In "*.*o*t?" the last "?" needs a character
    // after the "t", which only "a.fontx" has. A directory part in the pattern is left out of the
    // returned names.
    const struct {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"*.font", {".font", "Z.font", "a.font", "ab.font", "b.font", "link.font"}},
        {"?.font", {"Z.font", "a.font", "b.font"}},
        {"a*", {"a.font", "a.fontx", "ab.font"}},
        {"*t", {".font", "Z.font", "a.font", "ab.font", "b.font", "d.txt", "link.font"}},
        {"*.*o*t?", {"a.fontx"}},
        {"a?font", {"a.font"}},
        {"d.txt", {"d.txt"}},
        {"nomatch*", {}},
        {"c.font/*.font", {"inner.font"}},
    };
    for (const auto& c : cases) EXPECT_EQ(list(c.pattern, "g"), c.expected) << c.pattern;

    // Listing appends and returns only the number added: 1 name plus 3 gives 4, and a pattern
    // without matches leaves 4.
    Names out{"kept"};
    EXPECT_EQ(provider_.get_resource_group_file_names(out, "?.font", "g"), 3u);
    EXPECT_EQ(out, (Names{"kept", "Z.font", "a.font", "b.font"}));
    EXPECT_EQ(provider_.get_resource_group_file_names(out, "*.none", "g"), 0u);
    EXPECT_EQ(out.size(), 4u);
}

TEST_F(DefaultResourceProviderTest, ListingAMissingDirectoryGivesNothing) {
    provider_.set_resource_group_directory("g", (dir_ / "missing").string());
    unsigned n = 99;
    EXPECT_TRUE(list("*", "g", &n).empty());
    EXPECT_EQ(n, 0u);
}

TEST_F(DefaultResourceProviderTest, GroupWithoutDirectoryListsTheWorkingDirectory) {
    vemo_test::write_file(dir_ / "x.font", "");
    fs::create_directories(dir_ / "y.font");
    vemo_test::in_directory(dir_, [&] {
        EXPECT_EQ(list("*.font", "nodir"), Names{"x.font"});
        EXPECT_EQ(list("*.font", ""), Names{"x.font"});
    });
}

TEST_F(DefaultResourceProviderTest, WildcardsNeverBacktrackExponentially) {
    const std::string name = std::string(200, 'a') + ".font";
    vemo_test::write_file(dir_ / name, "");
    provider_.set_resource_group_directory("g", dir_.string());
    // The name has 200 "a" but no "b", so a matcher that retries every split among the stars would
    // practically never finish. Slowness shows up as a hang, not as a failed expectation.
    EXPECT_TRUE(list("*a*a*a*a*a*a*a*a*a*a*a*a*b", "g").empty());
    EXPECT_EQ(list("*a*a*a*a*a*a*a*a*a*a*a*a*.font", "g"), Names{name});
}

TEST_F(DefaultResourceProviderTest, BaseUnloadLeavesTheContainerAlone) {
    // Overrides loading and listing only, so the unload called below is the inherited one, which
    // must leave pointer and size untouched.
    struct Bare : Resource_Provider {
        void load_raw_data_container(const std::string&, Raw_Data_Container&, const std::string&) override {}
        unsigned get_resource_group_file_names(Names&, const std::string&, const std::string&) override { return 0; }
    } bare;
    Raw_Data_Container container;
    container.set_data(new unsigned char[3]);
    container.set_size(3);
    bare.unload_raw_data_container(container);
    EXPECT_NE(container.get_data_ptr(), nullptr);
    EXPECT_EQ(container.get_size(), 3);
    // Compiles only while the base class can be copied.
    Bare copy(bare);
    (void)copy;
}
