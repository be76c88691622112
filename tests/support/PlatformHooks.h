// Tests that need our own platform layer's hooks: the headless desktop, the
// software device's fault injection, call log and counters, the mixer pulled
// by hand. They exist on Linux only; on Windows the real Win32, Direct3D 9 and
// DirectSound take the platform layer's place and have none of them.
//
// A test that compiles everywhere but means something only with the hooks
// starts with one line, and is reported as skipped on Windows:
//
//     VEMO_REQUIRES_PLATFORM_HOOKS();
//
// Code that names a hook (it does not compile on Windows) is kept under
//
//     #if VEMO_PLATFORM_HOOKS
//     ...
//     #endif
//
// This header also brings in the hooks' headers where they exist.
#pragma once

#include <gtest/gtest.h>

#if defined(_WIN32)
#  define VEMO_PLATFORM_HOOKS 0
#else
#  define VEMO_PLATFORM_HOOKS 1
#  include "headless/HeadlessDesktop.h"
#endif

#if VEMO_PLATFORM_HOOKS
#  define VEMO_REQUIRES_PLATFORM_HOOKS() static_cast<void>(0)
#else
#  define VEMO_REQUIRES_PLATFORM_HOOKS() GTEST_SKIP() << "needs the Linux platform layer's hooks"
#endif
