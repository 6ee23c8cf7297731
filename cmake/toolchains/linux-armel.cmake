# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 32-bit ARM Linux, EABI soft float (Debian armel), under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(triple arm-linux-gnueabi)
set(qemu arm)
set(sysroot_arch armel)
set(SYSDIR_GUARD_IN_LOADER ON)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
