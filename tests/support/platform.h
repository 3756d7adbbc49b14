// SPDX-License-Identifier: MIT
// Whether the tests run against the Windows build. A few outcomes differ
// there, the Windows way, and each test that expects one says why: a
// folder cannot be opened as a file (the open fails, where on POSIX
// systems the read does).
#pragma once

namespace testsupport {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

}  // namespace testsupport
