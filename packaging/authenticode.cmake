# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Run by CPack before it makes a Windows .zip, once the files lie stripped
# in its staging directory: signs each executable there with Authenticode
# where the environment asks for it, as packaging/release sets it:
#   SYSDIR_AUTHENTICODE_P12       the PKCS#12 file of the key and certificate
#   SYSDIR_AUTHENTICODE_PASSFILE  a file that holds its password
#   SYSDIR_AUTHENTICODE_TIMESTAMPS  RFC 3161 authorities, tried in turn, to
#                                 time-stamp each signature; empty for none
# SHA-256, the program's name, and the commit's time (SOURCE_DATE_EPOCH) as
# the signing time, so that one commit signed with one certificate gives
# the same bytes without a time-stamp; a time-stamp differs each time.
if(NOT DEFINED ENV{SYSDIR_AUTHENTICODE_P12})
  return()
endif()
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "Authenticode: no SOURCE_DATE_EPOCH for the signing time")
endif()
find_program(OSSLSIGNCODE osslsigncode REQUIRED)
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_DIRECTORY}/*.exe)
if(NOT programs)
  message(FATAL_ERROR "Authenticode: no executable in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
separate_arguments(authorities UNIX_COMMAND "$ENV{SYSDIR_AUTHENTICODE_TIMESTAMPS}")
if(NOT authorities)
  set(authorities NONE)
endif()
foreach(program IN LISTS programs)
  set(errors "")
  foreach(authority IN LISTS authorities)
    set(stamp)
    if(NOT authority STREQUAL "NONE")
      set(stamp -ts ${authority})
    endif()
    file(REMOVE ${program}.signed)
    execute_process(COMMAND ${OSSLSIGNCODE} sign -pkcs12 $ENV{SYSDIR_AUTHENTICODE_P12}
                            -readpass $ENV{SYSDIR_AUTHENTICODE_PASSFILE} -h sha256
                            -n ${CPACK_PACKAGE_NAME} -time $ENV{SOURCE_DATE_EPOCH} ${stamp}
                            -in ${program} -out ${program}.signed
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0)
      break()
    endif()
    string(APPEND errors "\n${authority}: ${out}")
  endforeach()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Authenticode: cannot sign ${program}:${errors}")
  endif()
  file(RENAME ${program}.signed ${program})
endforeach()
