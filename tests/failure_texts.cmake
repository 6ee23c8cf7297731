# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# The command's failure texts for the CMake test scripts, read from
# failure_texts.h beside this file, so that the compiled tests and the
# scripts compare with one table.
cmake_policy(VERSION 3.25)

# failure_texts(OUT): the names of the header's texts, in its order; each
# text is then failure_text_<name>.
function(failure_texts out)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/failure_texts.h lines
       REGEX "^constexpr const char \\*[a-z_]+ = \"[^\"]*\";$")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^constexpr const char \\*([a-z_]+) = \"([^\"]*)\";$" "\\1;\\2" entry "${line}")
    list(GET entry 0 name)
    list(GET entry 1 text)
    list(APPEND names ${name})
    set(failure_text_${name} "${text}" PARENT_SCOPE)
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no failure texts in ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/failure_texts.h")
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# failure_text(NAME OUT): the text of that name; fails where the header has
# none.
function(failure_text name out)
  failure_texts(names)
  if(NOT name IN_LIST names)
    message(FATAL_ERROR "no failure text ${name} in failure_texts.h (it has: ${names})")
  endif()
  set(${out} "${failure_text_${name}}" PARENT_SCOPE)
endfunction()
