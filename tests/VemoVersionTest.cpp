/*
 * Compares the version the library functions return with the header's macros, and those with the
 * build's version string.
 */
#include <gtest/gtest.h>

#include <string>

#include "VemoVersion.h"

TEST(Version, HeadersLibraryAndBuildAgree) {
    EXPECT_STREQ(vemo::version(), VEMO_VERSION_STRING);
    EXPECT_EQ(vemo::version_number(), VEMO_VERSION);
    // The three parts joined by dots must spell the string exactly.
    EXPECT_EQ(std::string(VEMO_VERSION_STRING), std::to_string(VEMO_VERSION_MAJOR) + "." +
                                                    std::to_string(VEMO_VERSION_MINOR) + "." +
                                                    std::to_string(VEMO_VERSION_PATCH));
    // The version CMake installs the package files with.
    EXPECT_STREQ(VEMO_VERSION_STRING, VEMO_PROJECT_VERSION);
}
