# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Warnings, hardening and sanitizers: sysdir_flags for every program here,
# sysdir_libc for what the command's own programs are linked against, and
# sysdir_program for both.
include(CheckCXXCompilerFlag)

add_library(sysdir_warnings INTERFACE)
target_compile_options(sysdir_warnings INTERFACE -Wall -Wextra -Wpedantic)
# For CI, which sets it in the environment, since workflow presets take no
# -D: a user's newer compiler may warn of something new, and must still
# build. It reaches the project's own code only, never GoogleTest.
# Set in the environment, it holds at every configure, an existing tree's
# too; unset, the cache keeps what -D or an earlier configure set.
if(DEFINED ENV{SYSDIR_WARNINGS_AS_ERRORS})
  set(SYSDIR_WARNINGS_AS_ERRORS "$ENV{SYSDIR_WARNINGS_AS_ERRORS}" CACHE BOOL
      "Fail on any warning in the project's own code" FORCE)
endif()
option(SYSDIR_WARNINGS_AS_ERRORS "Fail on any warning in the project's own code" OFF)
if(SYSDIR_WARNINGS_AS_ERRORS)
  target_compile_options(sysdir_warnings INTERFACE -Werror)
endif()

# Adds each flag the compiler takes for this target; some exist only for
# some processors (-fcf-protection on x86, stack-clash probing not on all).
function(sysdir_supported_flags target)
  foreach(flag IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "SYSDIR_HAS${flag}" var)
    set(CMAKE_REQUIRED_FLAGS -Werror)
    check_cxx_compiler_flag(${flag} ${var})
    if(${var})
      target_compile_options(${target} INTERFACE ${flag})
    endif()
  endforeach()
endfunction()

# What the command's own programs are linked against (below); the C
# library's version first, which decides the fortification level.
add_library(sysdir_libc INTERFACE)
include(${CMAKE_CURRENT_LIST_DIR}/baseline.cmake)

add_library(sysdir_flags INTERFACE)
target_link_libraries(sysdir_flags INTERFACE sysdir_warnings)
if(NOT WIN32)
  # The baseline hardening of every Linux build, as distributions expect.
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  sysdir_supported_flags(sysdir_flags -fstack-protector-strong -fstack-clash-protection
                         -fcf-protection=full)
  # --as-needed: the programs use nothing of the C++ runtime, and loading it
  # costs start-up.
  target_link_options(sysdir_flags INTERFACE LINKER:--as-needed LINKER:-z,relro
                      LINKER:-z,now LINKER:-z,noexecstack)
  # A distribution's own flags may fortify already (Debian's at level 2,
  # Fedora's through -Wp,): a second definition would be a redefinition.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  if(NOT SYSDIR_SANITIZE AND NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}"
                             MATCHES "_FORTIFY_SOURCE")
    target_compile_definitions(sysdir_flags INTERFACE
                               $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=${SYSDIR_FORTIFY_LEVEL}>)
  endif()
endif()
if(WIN32)
  # ASLR and DEP, as Windows expects of a program today; no time stamp in
  # the header, so that a build can be repeated to the byte.
  target_link_options(sysdir_flags INTERFACE LINKER:--dynamicbase LINKER:--nxcompat
                      LINKER:--no-insert-timestamp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    target_link_options(sysdir_flags INTERFACE LINKER:--high-entropy-va)
  endif()
endif()
if(SYSDIR_SANITIZE)
  target_compile_options(sysdir_flags INTERFACE -fsanitize=${SYSDIR_SANITIZE}
                         -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(sysdir_flags INTERFACE -fsanitize=${SYSDIR_SANITIZE})
endif()

# The tests take sysdir_flags alone: they need the C++ runtime, which musl
# and an older glibc do not have.
if(NOT WIN32)
  # The command throws nothing: without unwind tables' personality
  # routines it needs no libgcc_s, which 32-bit ARM's would otherwise pull in.
  target_compile_options(sysdir_libc INTERFACE -fno-exceptions -fno-rtti)
endif()
if(SYSDIR_LIBC STREQUAL "musl")
  # SYSDIR_LIBC_ROOT: a sysroot that holds musl's files, as a cross
  # toolchain file sets it; empty for the machine's own.
  find_file(SYSDIR_MUSL_GCC_FILE musl-gcc.specs
            PATHS ${SYSDIR_LIBC_ROOT}/usr/lib/${CMAKE_SYSTEM_PROCESSOR}-linux-musl
                  ${SYSDIR_LIBC_ROOT}/usr/lib/musl/lib ${SYSDIR_LIBC_ROOT}/usr/local/musl/lib
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(driver_file ${SYSDIR_MUSL_GCC_FILE})
  if(SYSDIR_LIBC_ROOT)
    # The driver file names musl's headers and libraries by absolute path;
    # the loader's path stays as the target's system has it.
    file(READ ${driver_file} text)
    string(REPLACE " /usr/" " ${SYSDIR_LIBC_ROOT}/usr/" text "${text}")
    string(REPLACE "-L/usr/" "-L${SYSDIR_LIBC_ROOT}/usr/" text "${text}")
    set(driver_file ${PROJECT_BINARY_DIR}/musl-gcc-driver)
    file(WRITE ${driver_file} "${text}")
  endif()
  # The command uses nothing of the C++ runtime, so g++ can build it with
  # musl's headers and link it with musl's libc alone.
  target_compile_options(sysdir_libc INTERFACE -specs=${driver_file} -nostdinc++)
  target_link_options(sysdir_libc INTERFACE -specs=${driver_file} -nodefaultlibs)
  target_link_libraries(sysdir_libc INTERFACE c gcc)
elseif(SYSDIR_LIBC)
  message(FATAL_ERROR "SYSDIR_LIBC: unknown C library ${SYSDIR_LIBC}")
endif()
add_library(sysdir_program INTERFACE)
target_link_libraries(sysdir_program INTERFACE sysdir_flags sysdir_libc)
