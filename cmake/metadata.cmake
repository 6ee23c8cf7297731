# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# packaging/metadata as SYSDIR_META_<KEY> variables: SYSDIR_META_PUBLISHER,
# SYSDIR_META_SUMMARY and so on.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/metadata lines REGEX "^[a-z]+: ")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([a-z]+): (.*)$" _ "${line}")
  string(TOUPPER "${CMAKE_MATCH_1}" key)
  set(SYSDIR_META_${key} "${CMAKE_MATCH_2}")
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
