# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Cross build for Linux with Debian's cross compiler for ${triple}, for the
# processor that the including file sets. The results run here under
# qemu-${qemu} with -L, in a sysroot laid out as a Debian system of that
# processor and made from Debian's own packages (make-sysroot): nothing is
# installed beside the machine's own libraries, so no skew between the
# versions the mirror carries for two architectures can break it.
#
# The including file sets: CMAKE_SYSTEM_PROCESSOR, triple, qemu and
# sysroot_arch (Debian's name for the processor, or "all" for packages named
# in full); optionally sysroot_packages (the sysroot's packages, by default
# the C library and the C++ runtime the tests need), sysroot_name (by
# default sysroot_arch), sysroot_root (the part of the sysroot that qemu
# takes as /) and SYSDIR_GUARD_IN_LOADER (the stack protector's guard is the
# loader's).
set(CMAKE_SYSTEM_NAME Linux)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
if(NOT sysroot_packages)
  set(sysroot_packages libc6 libstdc++6 libgcc-s1)
endif()
if(NOT sysroot_name)
  set(sysroot_name ${sysroot_arch})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/sysroots.cmake)
set(SYSDIR_SYSROOT ${SYSDIR_SYSROOTS}/${sysroot_name})
if(NOT in_try_compile)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-sysroot ${SYSDIR_SYSROOT}
                          ${sysroot_arch} ${sysroot_packages}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(SYSDIR_EMULATED_ROOT ${SYSDIR_SYSROOT}${sysroot_root})
# What the command must print there, from the sysroot's layout: merged /usr
# with multiarch directories named as the cross compiler is.
if(NOT SYSDIR_KNOWN_DIRECTORY)
  set(SYSDIR_KNOWN_DIRECTORY /usr/lib/${triple})
endif()

find_program(QEMU_PROGRAM NAMES qemu-${qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_PROGRAM} -L ${SYSDIR_EMULATED_ROOT})

