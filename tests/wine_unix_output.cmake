# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Runs PROGRAM under EMULATOR (a list) as a user's shell under Wine would,
# with the Unix standard output closed (WAY=closed) or open for reading only
# (WAY=read_only, on FILE): the write fails, and the command must say so,
# with the reason, and end with status 1.
if(WAY STREQUAL "closed")
  set(redirect ">&-")
elseif(WAY STREQUAL "read_only")
  file(WRITE ${FILE} "")
  set(redirect "1<'${FILE}'")
else()
  message(FATAL_ERROR "WAY must be closed or read_only, not [${WAY}]")
endif()
# Standard error through a file, compared in hex: execute_process and
# file(READ) would both drop the CR of CR LF.
execute_process(COMMAND sh -c "\"$@\" ${redirect}" sh ${EMULATOR} ${PROGRAM}
                ERROR_FILE ${FILE}.err RESULT_VARIABLE rc)
file(READ ${FILE}.err err)
file(READ ${FILE}.err err_hex HEX)
include(${CMAKE_CURRENT_LIST_DIR}/failure_texts.cmake)
failure_text(write_error write_error)
set(expected "${write_error}: ${REASON}\r\n")
string(HEX "${expected}" expected_hex)
if(NOT rc EQUAL 1 OR NOT err_hex STREQUAL expected_hex)
  message(FATAL_ERROR "status ${rc}, standard error [${err}], expected 1 and [${expected}]")
endif()
if(WAY STREQUAL "read_only")
  file(READ ${FILE} out)
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "the read-only file was written: [${out}]")
  endif()
endif()
