# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 64-bit Windows on Arm with Debian's clang, under Wine for arm64. Debian
# has no MinGW-w64 GCC for it: clang builds for aarch64-w64-mingw32 with
# lld and LLVM's tools, against a runtime made from Debian's own sources
# (make-mingw-runtime). The results run under Wine for arm64 in a root of
# its own, under qemu-user (make-wine-root, wine-chroot).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/sysroots.cmake)
set(runtime ${SYSDIR_SYSROOTS}/windows-aarch64-runtime)
set(wine_root ${SYSDIR_SYSROOTS}/wine-arm64)
set(wine_root_args ${wine_root} arm64 aarch64)
if(NOT in_try_compile)
  # A root to be made as a user who is not root needs what wine-root-needs
  # checks, asked before the runtime's minute and said as the first error,
  # not under mmdebstrap's and CMake's. A root that is kept needs none.
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-wine-root --kept ${wine_root_args}
                  RESULT_VARIABLE kept)
  if(NOT kept EQUAL 0)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-root-needs
                    RESULT_VARIABLE missing ERROR_VARIABLE needs ERROR_STRIP_TRAILING_WHITESPACE)
    if(NOT missing EQUAL 0)
      # A line that starts with a space is one that CMake does not wrap:
      # the commands in it stay whole.
      message(FATAL_ERROR " ${needs}")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-mingw-runtime ${runtime} ${triple}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-wine-root ${wine_root_args}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# Both are listed in the build information; the runtime is made from
# source, and the same from any path.
set(SYSDIR_SYSROOT ${runtime} ${wine_root})
set(SYSDIR_RUNTIME ${runtime})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_SYSROOT ${runtime})
# The runtime's libraries in place of GCC's: compiler-rt's builtins from
# the runtime's own resource folder, libunwind and libc++, and lld. So
# CMakeLists.txt's -static-libgcc links libunwind statically
# (-l:libunwind.a; the builtins are always static), and -static-libstdc++
# libc++ with libc++abi in it; -static links all of them so.
set(runtime_flags "-resource-dir=${runtime}/resource -stdlib=libc++")
set(CMAKE_C_FLAGS_INIT "${runtime_flags}")
set(CMAKE_CXX_FLAGS_INIT "${runtime_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -rtlib=compiler-rt -unwindlib=libunwind")
# GNU binutils know no Arm64 PE file ("file format not recognized").
set(CMAKE_RC_COMPILER llvm-windres-14)
set(CMAKE_RC_FLAGS_INIT "--target=${triple} --preprocessor-arg=--sysroot=${runtime}")
set(CMAKE_OBJDUMP llvm-objdump-14)
set(CMAKE_STRIP llvm-strip-14)
set(CMAKE_AR llvm-ar-14)
set(CMAKE_RANLIB llvm-ranlib-14)

set(CMAKE_FIND_ROOT_PATH ${runtime}/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine and its server are the root's, run there; the tests check first that
# the root starts its programs (SYSDIR_WINE_ROOT_RUN, a command).
set(SYSDIR_WINE_ROOT_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-chroot ${wine_root} ${CMAKE_BINARY_DIR})
set(wine_command ${SYSDIR_WINE_ROOT_RUN} /usr/lib/wine/wine64)
set(wineserver_command ${SYSDIR_WINE_ROOT_RUN} /usr/lib/wine/wineserver)
set(wine_tmp ${wine_root}/root/tmp)
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
