# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Cross build for Windows with Debian's MinGW-w64, for the processor that
# the including file sets; the results run here under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(triple ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

# The posix thread model: GoogleTest needs std::mutex, which the win32 model
# of this GCC lacks.
set(compiler_suffix -posix)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
set(CMAKE_RC_COMPILER ${triple}-windres)

# Debian keeps wine64 out of PATH; its wine starts 64-bit programs through
# the 32-bit loader, which cannot always start them.
find_program(WINE_PROGRAM NAMES ${wine_names} PATHS /usr/lib/wine REQUIRED)
find_program(WINESERVER_PROGRAM NAMES wineserver PATHS /usr/lib/wine REQUIRED)
# Wine without address randomization, where the machine allows it. Its
# 64-bit loader is linked at 0x7d000000, and Linux (6.18 here) starts
# a 64-bit program's heap anywhere in the GiB above it: now and then over
# 0x7ffe0000, where every Windows process has its shared user data, and
# then the process cannot start ("failed to map the shared user data",
# CreateProcess error 1359). A container's seccomp may refuse it.
set(no_randomization)
find_program(SETARCH_PROGRAM setarch)
if(SETARCH_PROGRAM)
  execute_process(COMMAND ${SETARCH_PROGRAM} -R true RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(no_randomization ${SETARCH_PROGRAM} -R)
  endif()
endif()
if(NOT no_randomization AND NOT SYSDIR_WINE_RANDOMIZED_SAID)
  set(SYSDIR_WINE_RANDOMIZED_SAID ON CACHE INTERNAL "")
  message(WARNING "setarch -R cannot run here: Wine runs with address randomization, and about "
                  "one start in ten thousand of a 64-bit Windows program fails")
endif()
set(wine_command ${no_randomization} ${WINE_PROGRAM})
set(wineserver_command ${WINESERVER_PROGRAM})
set(wine_tmp /tmp)
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
