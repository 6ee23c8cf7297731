# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# PROGRAM's ELF machine and program interpreter, as READELF names them,
# have their row in LOADERS (packaging/glibc-loaders), from which the
# package checks work out the first glibc that runs it. A missing row
# fails here, in the target's own tests, with the row to add.
execute_process(COMMAND ${READELF} -h -l ${PROGRAM} OUTPUT_VARIABLE headers
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT headers MATCHES "\n *Machine: *([^\n]*[^ \n])")
  message(FATAL_ERROR "no ELF machine in ${PROGRAM}")
endif()
set(machine "${CMAKE_MATCH_1}")
if(NOT headers MATCHES "program interpreter: ([^]\n]+)]")
  message(FATAL_ERROR "no program interpreter in ${PROGRAM}")
endif()
set(interpreter "${CMAKE_MATCH_1}")
file(STRINGS ${LOADERS} rows REGEX "^[^#]")
foreach(row IN LISTS rows)
  string(REGEX MATCHALL "[^|]+" fields "${row}")
  list(TRANSFORM fields STRIP)
  list(LENGTH fields n)
  if(n GREATER_EQUAL 3)
    list(GET fields 0 m)
    list(GET fields 1 i)
    list(GET fields 2 first)
    if(m STREQUAL machine AND i STREQUAL interpreter)
      message(STATUS "${machine} | ${interpreter}: first in glibc ${first}")
      return()
    endif()
  endif()
endforeach()
# The row on a line of its own, indented, so that CMake does not wrap it.
message(FATAL_ERROR "no row for this program's machine and interpreter: add to ${LOADERS}\n"
                    "  ${machine} | ${interpreter} | <the first glibc that installs it> | <where that is said>\n")
