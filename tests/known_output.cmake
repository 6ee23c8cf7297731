# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Under an emulator the system directory is a known constant: the whole
# output must be exactly it.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} OUTPUT_VARIABLE out
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL EXPECTED)
  message(FATAL_ERROR "status ${rc}, output [${out}], expected [${EXPECTED}]")
endif()
