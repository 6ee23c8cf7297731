# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# SYSDIR_GLIBC_BASELINE: a Debian suite (a release sets it) whose C library
# the command is built against instead of the toolchain's own, so that it
# runs on every glibc system since; empty for the toolchain's own. Its
# headers and libraries come from that suite's packages on the machine's
# mirror, unpacked in a sysroot of their own (make-sysroot --suite). Only
# what sysdir_libc reaches takes it: the tests need the C++ runtime, which
# needs the toolchain's own C library, and so does a static link (GCC's
# libgcc_eh needs a newer one); a program sets SYSDIR_OWN_LIBC to keep it.
#
# Sets SYSDIR_FORTIFY_LEVEL: the highest _FORTIFY_SOURCE the command's
# headers take. Writes baseline-root in the build tree: the part of the
# sysroot that is that suite's root for its programs, where the checks of a
# release run the command against the old C library.
if(DEFINED ENV{SYSDIR_GLIBC_BASELINE})
  set(SYSDIR_GLIBC_BASELINE "$ENV{SYSDIR_GLIBC_BASELINE}" CACHE STRING
      "Debian suite whose glibc the command is built against, or empty" FORCE)
endif()
set(SYSDIR_GLIBC_BASELINE "" CACHE STRING
    "Debian suite whose glibc the command is built against, or empty")
set(SYSDIR_FORTIFY_LEVEL 3)
file(REMOVE ${PROJECT_BINARY_DIR}/baseline-root)
if(NOT SYSDIR_GLIBC_BASELINE OR WIN32 OR SYSDIR_LIBC OR SYSDIR_SANITIZE)
  return()
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-architecture -t${multiarch} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE debian_arch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT SYSDIR_SYSROOTS)
  set(SYSDIR_SYSROOTS ${CMAKE_SOURCE_DIR}/build/sysroots)
endif()
set(root ${SYSDIR_SYSROOTS}/${debian_arch}-${SYSDIR_GLIBC_BASELINE})
# The suite's own ports, where make-sysroot fetches their lists; for the
# others, Debian's cross packages of its C library, laid out as
# /usr/<triplet>/{include,lib}.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/cmake/toolchains/make-sysroot --suite-arches
                OUTPUT_VARIABLE suite_arches OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(suite_arches)
if(debian_arch IN_LIST suite_arches)
  set(packages ${debian_arch} libc6 libc6-dev linux-libc-dev)
  set(includes ${root}/usr/include/${multiarch} ${root}/usr/include)
  set(libs ${root}/usr/lib/${multiarch})
  set(program_root ${root})
else()
  set(packages all libc6-${debian_arch}-cross libc6-dev-${debian_arch}-cross
      linux-libc-dev-${debian_arch}-cross)
  set(includes ${root}/usr/${multiarch}/include)
  set(libs ${root}/usr/${multiarch}/lib)
  set(program_root ${root}/usr/${multiarch})
endif()
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/cmake/toolchains/make-sysroot
                          --suite ${SYSDIR_GLIBC_BASELINE} ${root} ${packages}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# --sysroot alone would change nothing: the compiler searches its own
# directories first. The compiler's own headers stay (stddef.h, limits.h);
# the C library's come from the suite alone, and so do its libraries, the
# start files and the linker scripts' paths.
set(flags -nostdinc "SHELL:-isystem ${compiler_include}")
foreach(dir IN LISTS includes)
  list(APPEND flags "SHELL:-isystem ${dir}")
endforeach()
add_library(sysdir_baseline INTERFACE)
target_compile_options(sysdir_baseline INTERFACE ${flags})
target_link_options(sysdir_baseline INTERFACE --sysroot=${root} -B${libs} -L${libs} -nodefaultlibs)
target_link_libraries(sysdir_baseline INTERFACE c gcc)
target_link_libraries(sysdir_libc INTERFACE
                      $<$<NOT:$<BOOL:$<TARGET_PROPERTY:SYSDIR_OWN_LIBC>>>:sysdir_baseline>)
# _FORTIFY_SOURCE=3 came with glibc 2.34: an older suite's headers know
# level 2 at most.
if(EXISTS ${root}/.versions)
  file(READ ${root}/.versions versions)
  string(REGEX MATCH "Package: libc6(-[a-z0-9]+-cross)?\nVersion: ([0-9]+\\.[0-9]+)" _ "${versions}")
  set(suite_glibc "${CMAKE_MATCH_2}")
endif()
if(NOT suite_glibc)
  message(FATAL_ERROR "no version of libc6 in ${root}/.versions")
elseif(suite_glibc VERSION_LESS 2.34)
  set(SYSDIR_FORTIFY_LEVEL 2)
endif()
file(WRITE ${PROJECT_BINARY_DIR}/baseline-root "${program_root}")
set(SYSDIR_BASELINE_SYSROOT ${root})
