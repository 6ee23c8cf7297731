# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 32-bit x86 Linux, glibc: a 32-bit process on this 64-bit machine. Debian's
# cross compiler builds it; it runs natively against libc6:i386, which Wine's
# 32-bit half needs too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

set(SYSDIR_KNOWN_DIRECTORY /usr/lib/i386-linux-gnu)
