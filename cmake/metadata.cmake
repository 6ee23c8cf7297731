# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# packaging/metadata as SYSDIR_META_<KEY> variables: SYSDIR_META_PUBLISHER,
# SYSDIR_META_SUMMARY and so on, read by packaging/dist-files.sh's meta,
# its one reader, which the signing step uses without CMake.
function(sysdir_meta out)
  execute_process(COMMAND bash -c ". packaging/dist-files.sh && \"$@\"" bash ${ARGN}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE text
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
sysdir_meta(keys meta_keys)
string(REPLACE "\n" ";" keys "${keys}")
foreach(key IN LISTS keys)
  sysdir_meta(value meta ${key})
  string(TOUPPER "${key}" KEY)
  set(SYSDIR_META_${KEY} "${value}")
endforeach()

# sysdir_wrap(VAR TEXT): TEXT in lines of at most 72 characters, as a
# package's long description is read on a terminal.
function(sysdir_wrap var text)
  string(REPLACE " " ";" words "${text}")
  set(out "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 72)
      string(APPEND out "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${var} "${out}${line}" PARENT_SCOPE)
endfunction()
