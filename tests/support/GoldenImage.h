// Compares a device's back buffer with a golden PNG kept beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "VemoPlatformTypes.h"

namespace vemo_test {

// Each channel (RGB; alpha is not compared) may differ by at most `tolerance`.
// On Windows, where the real Direct3D draws, pixels up to one in a thousand may
// differ by more, but only where the golden picture itself changes colour
// (an edge or a texel boundary, within one pixel). A missing golden is written
// when VEMO_UPDATE_GOLDEN=1 is set (and the check fails otherwise). On a
// mismatch the actual frame and a difference image go to VEMO_TEST_OUTPUT_DIR.
// `ties_on_edges`: the picture puts edges exactly on pixel centres (the
// window's middle column, where the default view maps the world without any
// offset), a tie each rasterizer may break its own way; on Windows any number
// of such edge pixels may then differ.
::testing::AssertionResult matches_golden(vemo_platform::IDirect3DDevice9* device, const std::string& golden_dir,
                                          const std::string& name, int tolerance = 0, bool ties_on_edges = false);

}  // namespace vemo_test
