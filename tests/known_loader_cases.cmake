# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# cmake -D KNOWN_LOADER=tests/known_loader.cmake -D LOADERS=packaging/glibc-loaders
#       -D DIR=FOLDER -D CASE=NAME -P tests/known_loader_cases.cmake
# known_loader.cmake's matching, on one machine of two ABIs: a program's
# row is its machine's and its interpreter's both, so a table that holds
# only the other ABI's row of the same machine, or only the row of its
# interpreter on another machine, must fail. A stand-in readelf shows the
# program's headers, so no ARM build is needed.
cmake_minimum_required(VERSION 3.25)
set(armel "/lib/ld-linux.so.3")
set(armhf "/lib/ld-linux-armhf.so.3")
# CASE ~ the program's machine ~ its interpreter's ABI ~ the ABIs whose rows the table holds ~ what it must say
set(cases
    "armhf-with-armel-row-alone-fails~ARM~armhf~armel~no row for this program's machine and interpreter"
    "armel-with-armhf-row-alone-fails~ARM~armel~armhf~no row for this program's machine and interpreter"
    "armhf-with-both-rows~ARM~armhf~armel,armhf~ARM [|] /lib/ld-linux-armhf.so.3: first in glibc 2.16"
    "armel-with-both-rows~ARM~armel~armhf,armel~ARM [|] /lib/ld-linux.so.3: first in glibc 2.4"
    # Another machine's program that names the same interpreter.
    "another-machine-of-armhf-interpreter-fails~PowerPC64~armhf~armhf~no row for this program's machine and interpreter")
file(STRINGS ${LOADERS} rows REGEX "^ARM [|] ")
foreach(c IN LISTS cases)
  string(REPLACE "~" ";" c "${c}")
  list(GET c 0 name)
  if(name STREQUAL CASE)
    list(GET c 1 machine)
    list(GET c 2 abi)
    list(GET c 3 held)
    list(GET c 4 want)
    file(MAKE_DIRECTORY ${DIR}/${name})
    file(WRITE ${DIR}/${name}/readelf
         "#!/bin/sh\nprintf '%s\\n' 'ELF Header:' '  Machine:                           ${machine}' "
         "'      [Requesting program interpreter: ${${abi}}]'\n")
    file(CHMOD ${DIR}/${name}/readelf PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(table "")
    string(REPLACE "," ";" held "${held}")
    foreach(h IN LISTS held)
      set(found "")
      foreach(row IN LISTS rows)
        string(FIND "${row}" "ARM | ${${h}} |" at)
        if(at EQUAL 0)
          set(found "${row}")
        endif()
      endforeach()
      if(NOT found)
        message(FATAL_ERROR "${LOADERS} holds no row of ${h}: the case proves nothing")
      endif()
      string(APPEND table "${found}\n")
    endforeach()
    file(WRITE ${DIR}/${name}/loaders "${table}")
    execute_process(COMMAND ${CMAKE_COMMAND} -D READELF=${DIR}/${name}/readelf -D PROGRAM=${DIR}/${name}/readelf
                            -D LOADERS=${DIR}/${name}/loaders -P ${KNOWN_LOADER}
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
    file(REMOVE_RECURSE ${DIR}/${name})
    if(NOT out MATCHES "${want}")
      message(FATAL_ERROR "${name}: known_loader.cmake says, with status ${status}:\n${out}")
    endif()
    if(want MATCHES "^no row" AND status EQUAL 0)
      message(FATAL_ERROR "${name}: known_loader.cmake took the table:\n${out}")
    endif()
    if(NOT want MATCHES "^no row" AND NOT status EQUAL 0)
      message(FATAL_ERROR "${name}: known_loader.cmake failed:\n${out}")
    endif()
    message(STATUS "ok: ${name}")
    return()
  endif()
endforeach()
message(FATAL_ERROR "no case ${CASE}")
