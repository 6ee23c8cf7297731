# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# x86_64 Linux with musl's C library, run natively. The machine's own
# compiler builds it through musl's driver file (cmake/flags.cmake).
set(SYSDIR_LIBC musl CACHE STRING "C library for the command: empty for the toolchain's own, or musl")
