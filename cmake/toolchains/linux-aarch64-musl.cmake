# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# arm64 Linux with musl's C library, as Alpine runs it, under qemu-aarch64.
# The tests are arm64 glibc programs: the sysroot holds both C libraries,
# and musl's headers and static libraries to build against.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)
set(qemu aarch64)
set(sysroot_name arm64-musl)
set(sysroot_arch arm64)
set(sysroot_packages libc6 libstdc++6 libgcc-s1 musl musl-dev)
set(SYSDIR_LIBC musl CACHE STRING "C library for the command: empty for the toolchain's own, or musl")
set(SYSDIR_KNOWN_DIRECTORY /usr/lib/aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(SYSDIR_LIBC_ROOT ${SYSDIR_SYSROOT})
