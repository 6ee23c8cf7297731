# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 64-bit little-endian POWER Linux (Debian ppc64el), under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(triple powerpc64le-linux-gnu)
set(qemu ppc64le)
set(sysroot_arch ppc64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
