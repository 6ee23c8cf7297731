# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# arm64 Linux, glibc, under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
set(qemu aarch64)
set(sysroot_arch arm64)
set(SYSDIR_GUARD_IN_LOADER ON)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
