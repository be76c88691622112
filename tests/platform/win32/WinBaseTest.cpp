// The kernel32 subset. Libraries registered with RegisterLibraryProc are our
// Linux layer's own: those tests run on Linux only.
#include <gtest/gtest.h>

#include "Platform.h"
#include "support/PlatformHooks.h"
#include "support/ScratchFiles.h"

using namespace vemo_platform;

namespace {

#if VEMO_PLATFORM_HOOKS
int fake_create() { return 42; }
int other_create() { return 7; }
// The cast must name the function's real signature, since calling through any other type is
// undefined. Pass only procs that take nothing and return int, and check for null first.
int call(FARPROC proc) { return reinterpret_cast<int (*)()>(proc)(); }
#endif

class WinBaseTest : public ::testing::Test {
protected:
#if VEMO_PLATFORM_HOOKS
    // Registrations outlive a test body, so they are taken back here. This also runs after tests
    // that registered nothing.
    void TearDown() override { UnregisterLibraryProc("vemotest.dll", nullptr); }
#endif
};

}  // namespace

#if VEMO_PLATFORM_HOOKS
TEST_F(WinBaseTest, RegisteredProcIsFoundThroughLoadLibraryAndGetProcAddress) {
    ASSERT_TRUE(RegisterLibraryProc("VemoTest.DLL", "Create", reinterpret_cast<FARPROC>(&fake_create)));
    // Names compare without case, and a bare name gets ".dll".
    for (const char* name : {"vemotest.dll", "VEMOTEST.DLL", "vemotest", "C:\\Windows\\System32\\vemotest.dll"}) {
        SCOPED_TRACE(name);
        HMODULE lib = LoadLibraryA(name);
        ASSERT_NE(lib, nullptr);
        FARPROC proc = GetProcAddress(lib, "Create");
        ASSERT_NE(proc, nullptr);
        EXPECT_EQ(call(proc), 42);
        // While the library is loaded, looking it up by its bare name gives the same handle,
        // whichever spelling loaded it.
        EXPECT_EQ(GetModuleHandleA("vemotest.dll"), lib);
        EXPECT_TRUE(FreeLibrary(lib));
    }
    // Each pass freed its one load, so no handle is left, although the function is still
    // registered until TearDown.
    EXPECT_EQ(GetModuleHandleA("vemotest.dll"), nullptr);
}

TEST_F(WinBaseTest, MissingLibrariesAndFunctionsFailWithTheirErrors) {
    EXPECT_EQ(LoadLibraryA("nosuch.dll"), nullptr);
    // Read the error straight after the failing call, before another call can overwrite it.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);

    RegisterLibraryProc("vemotest.dll", "Create", reinterpret_cast<FARPROC>(&fake_create));
    HMODULE lib = LoadLibraryA("vemotest.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(GetProcAddress(lib, "create"), nullptr);  // function names keep their case
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(lib));
    // One load allows one free. The handle is stale from here on, so the lookup below fails on the
    // handle itself, even though "Create" is still registered.
    EXPECT_FALSE(FreeLibrary(lib));  // not loaded any more
    EXPECT_EQ(GetProcAddress(lib, "Create"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinBaseTest, RegisteringAgainReplacesTheFunction) {
    RegisterLibraryProc("vemotest.dll", "Create", reinterpret_cast<FARPROC>(&fake_create));
    RegisterLibraryProc("vemotest.dll", "Create", reinterpret_cast<FARPROC>(&other_create));
    HMODULE lib = LoadLibraryA("vemotest.dll");
    ASSERT_NE(lib, nullptr);
    // 7 comes from other_create; 42 would mean the first registration had survived.
    EXPECT_EQ(call(GetProcAddress(lib, "Create")), 7);
    FreeLibrary(lib);
}

#endif

TEST_F(WinBaseTest, MainModuleHandleIsNeverNull) {
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandle(nullptr));
}

// As on Windows: an existing target is replaced only when asked to.
TEST_F(WinBaseTest, MoveFileExReplacesAnExistingFileOnlyWhenAsked) {
    const auto dir = vemo_test::scratch_dir();
    const std::string from = (dir / "new.cfg").string(), to = (dir / "old.cfg").string();
    vemo_test::write_file(dir / "new.cfg", "new");
    vemo_test::write_file(dir / "old.cfg", "old");

    // With no flags the call fails and must leave both files as they were, which the two reads
    // below check.
    EXPECT_EQ(MoveFileEx(from.c_str(), to.c_str(), 0), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(vemo_test::read_file(dir / "old.cfg"), "old");
    EXPECT_EQ(vemo_test::read_file(dir / "new.cfg"), "new");

    EXPECT_EQ(MoveFileEx(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING), TRUE);
    EXPECT_EQ(vemo_test::read_file(dir / "old.cfg"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.cfg"));

    // The move above used up new.cfg, so the source is missing now, and the replace flag does not
    // help.
    EXPECT_EQ(MoveFileEx(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    vemo_test::write_file(dir / "moved.cfg", "x");
    // The temporary strings live until the whole call expression ends, so both pointers stay
    // valid. No flag is needed because fresh.cfg does not exist yet.
    EXPECT_EQ(MoveFileEx((dir / "moved.cfg").string().c_str(), (dir / "fresh.cfg").string().c_str(), 0), TRUE);
    EXPECT_EQ(vemo_test::read_file(dir / "fresh.cfg"), "x");
}
