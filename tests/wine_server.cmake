# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Starts WINESERVER for PREFIX to stay until it is told to end (-k), with no
# TMPDIR, as the emulator runs Wine, and Wine's services under it, by
# running the program EMULATOR (a list) runs:
# a server still running there (the discovery's, about to end, or one left
# by a run that was cut short) is ended first, as no test runs yet. Server
# and services go on in the background, so they are given none of this
# test's output to hold open, or ctest would wait for them.
file(MAKE_DIRECTORY ${PREFIX})
foreach(attempt RANGE 3)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TMPDIR WINEPREFIX=${PREFIX} ${WINESERVER} -p
                  INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
                  RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    execute_process(COMMAND ${EMULATOR} cmd /c exit 0
                    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Wine cannot start a program in ${PREFIX}: status ${rc}")
    endif()
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TMPDIR WINEPREFIX=${PREFIX} ${WINESERVER} -k
                  OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TMPDIR WINEPREFIX=${PREFIX} ${WINESERVER} -w)
endforeach()
message(FATAL_ERROR "cannot start a wineserver for ${PREFIX}: status ${rc}")
