# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 32-bit ARM Linux, hard float (Debian armhf, Raspberry Pi OS), under
# qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(triple arm-linux-gnueabihf)
set(qemu arm)
set(sysroot_arch armhf)
set(SYSDIR_GUARD_IN_LOADER ON)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
