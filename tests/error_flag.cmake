# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# PROGRAM, with SHIM preloaded (its stream's error flag set, while every
# write and the close succeed), must fail with status 1 and the write
# error's text, with no reason; and without it, as the control, succeed.
include(${CMAKE_CURRENT_LIST_DIR}/failure_texts.cmake)
failure_text(write_error write_error)
foreach(shim IN ITEMS "${SHIM}" "")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "LD_PRELOAD=${shim}" ${PROGRAM}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(shim)
    set(want_rc 1)
    set(want_err "${write_error}\n")
  else()
    set(want_rc 0)
    set(want_err "")
  endif()
  if(NOT rc STREQUAL want_rc OR NOT err STREQUAL want_err)
    message(SEND_ERROR "LD_PRELOAD=[${shim}]: status ${rc}, standard error [${err}]; "
                       "expected ${want_rc} and [${want_err}]")
  endif()
endforeach()
