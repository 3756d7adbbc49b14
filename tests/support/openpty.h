// SPDX-License-Identifier: MIT
// openpty() and login_tty(): the header that declares them differs between
// systems (glibc and musl, the BSDs, macOS).
#pragma once

#if defined(__APPLE__) || defined(__NetBSD__) || defined(__OpenBSD__)
#include <util.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <pty.h>
#include <utmp.h>
#endif
