// SPDX-License-Identifier: MIT
// Test support: a test that needs what this machine lacks (a csh, strace
// that may trace) cannot run. It fails, naming what it needs and how
// to get it, so that ctest's summary line tells of it; a build configured
// with -DSUITE_SKIP_UNAVAILABLE=ON skips it instead, and ctest lists it
// under "The following tests did not run".
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

#ifdef SUITE_SKIP_UNAVAILABLE
inline constexpr bool kSkipUnavailable = true;
#else
inline constexpr bool kSkipUnavailable = false;
#endif

inline constexpr char kHowToGetIt[] =
    " (tools/install-deps installs what the tests need; configure with "
    "-DSUITE_SKIP_UNAVAILABLE=ON to skip such tests instead)";

}  // namespace testsupport

// In a test body: goes on when available holds; otherwise fails, or with
// SUITE_SKIP_UNAVAILABLE skips, the test with the message what.
#define SUITE_NEED(available, what)           \
  if (available) {                            \
  } else if (testsupport::kSkipUnavailable) { \
    GTEST_SKIP() << "needs " << (what);       \
  } else                                      \
    FAIL() << "cannot run: needs " << (what) << testsupport::kHowToGetIt
