# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 64-bit RISC-V Linux, under qemu-riscv64. Debian 12 has no riscv64
# packages: the sysroot is the cross toolchain's own C library, whose files
# lie under usr/riscv64-linux-gnu, with no multiarch directory; that part is
# the root the emulated programs see.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(triple riscv64-linux-gnu)
set(qemu riscv64)
set(sysroot_name riscv64-cross)
set(sysroot_arch all)
set(sysroot_packages libc6-riscv64-cross libstdc++6-riscv64-cross libgcc-s1-riscv64-cross)
set(sysroot_root /usr/riscv64-linux-gnu)
set(SYSDIR_GUARD_IN_LOADER ON)
set(SYSDIR_KNOWN_DIRECTORY /lib)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
