# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# IBM Z Linux, big-endian (Debian s390x), under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(triple s390x-linux-gnu)
set(qemu s390x)
set(sysroot_arch s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
