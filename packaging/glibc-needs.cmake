# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# sysdir_glibc_needs(READELF PROGRAM NEWEST): the newest GLIBC_ version
# among PROGRAM's version needs (.gnu.version_r), compared as versions, in
# NEWEST ("" if none).
function(sysdir_glibc_needs readelf program newest_var)
  execute_process(COMMAND ${readelf} -V --wide ${program} OUTPUT_VARIABLE text
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ".*Version needs section[^\n]*\n" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(newest "")
  foreach(line IN LISTS lines)
    if(line MATCHES "Name: GLIBC_([0-9.]+)")
      if(NOT newest OR CMAKE_MATCH_1 VERSION_GREATER newest)
        set(newest ${CMAKE_MATCH_1})
      endif()
    elseif(NOT line MATCHES "^ *(0x[0-9a-f]+|[0-9a-f]+):|^ *Addr:|^$")
      break()
    endif()
  endforeach()
  set(${newest_var} "${newest}" PARENT_SCOPE)
endfunction()
