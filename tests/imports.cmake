# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# The program must run on a stock system: the libraries it imports, as
# objdump lists them (DLLs of a PE file, NEEDED entries of an ELF file), must
# be exactly EXPECTED, a comma-separated list in lower case, and, with
# GUARD_IN_LOADER, the program's interpreter, which then holds the stack
# protector's guard.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed: ${rc}")
endif()
string(REGEX MATCHALL "(DLL Name:|NEEDED) +[^\r\n]+" lines "${dump}")
set(imports)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^(DLL Name:|NEEDED) +" "" import "${line}")
  string(TOLOWER "${import}" import)
  list(APPEND imports "${import}")
endforeach()
list(SORT imports)
string(REPLACE "," ";" expected "${EXPECTED}")
if(GUARD_IN_LOADER)
  execute_process(COMMAND ${READELF} -l ${PROGRAM} OUTPUT_VARIABLE headers
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT headers MATCHES "program interpreter: ([^]\n]+)]")
    message(FATAL_ERROR "no interpreter in ${PROGRAM}")
  endif()
  get_filename_component(loader "${CMAKE_MATCH_1}" NAME)
  list(APPEND expected "${loader}")
  list(SORT expected)
endif()
if(NOT imports STREQUAL expected)
  # The one extra import that a processor's glibc adds: its loader, which
  # holds the stack protector's guard there. Say which setting that is.
  set(hint)
  if(NOT GUARD_IN_LOADER AND READELF)
    execute_process(COMMAND ${READELF} -l ${PROGRAM} OUTPUT_VARIABLE headers ERROR_QUIET)
    if(headers MATCHES "program interpreter: ([^]\n]+)]")
      get_filename_component(loader "${CMAKE_MATCH_1}" NAME)
      list(FIND imports "${loader}" imported)
      list(FIND expected "${loader}" wanted)
      if(imported GREATER -1 AND wanted EQUAL -1)
        set(hint ": ${loader} is the program's interpreter, which holds the stack protector's guard on "
                 "this processor: set SYSDIR_GUARD_IN_LOADER ON in the target's toolchain file")
      endif()
    endif()
  endif()
  string(JOIN "" hint ${hint})
  message(FATAL_ERROR "imports: ${imports}, expected: ${expected}${hint}")
endif()
message(STATUS "imports: ${imports}")
