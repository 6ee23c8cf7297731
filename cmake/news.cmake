# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Reads NEWS.md, the one source of the release notes, and makes of it what
# the packages and the manual page need:
#   SYSDIR_NEWS_DATE   the date of this version's entry (of the newest
#                      entry, with a warning, when it has none), as the
#                      manual page writes it: "December 20, 2026"
# A first entry headed "## Unreleased" is this version's, dated by
# SOURCE_DATE_EPOCH (a release sets the commit's time), else by
# SYSDIR_COMMIT_TIME (the commit's, cmake/version.cmake), else today. A
# build between releases (a version of four numbers, <last>.<n>) has an
# entry of its own at the top, in Debian's distribution UNRELEASED: the
# Unreleased one, or else one that names <last> and n.
#   changelog          Debian's changelog, every entry, in the build tree
#   rpm-changelog      the same for the RPM's %changelog
set(months January February March April May June July August September October November
    December)
set(days Sun Mon Tue Wed Thu Fri Sat)

# The day of the week of a date (YYYY-MM-DD), as date gives it: 0 is
# Sunday.
function(sysdir_weekday ymd out)
  execute_process(COMMAND date -u -d "${ymd}" +%w OUTPUT_VARIABLE w
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} ${w} PARENT_SCOPE)
endfunction()

file(READ ${PROJECT_SOURCE_DIR}/NEWS.md news)
# Lines as list items: semicolons would split them.
string(REPLACE ";" "@SEMI@" news "${news}")
string(REPLACE "\n" ";" lines "${news}")

set(contact "${CPACK_PACKAGE_CONTACT}")
set(deb "")
set(rpm "")
set(entry "")
set(SYSDIR_NEWS_DATE "")
set(newest_date "")
# string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time where it is set.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND SYSDIR_COMMIT_TIME)
  set(ENV{SOURCE_DATE_EPOCH} ${SYSDIR_COMMIT_TIME})
  string(TIMESTAMP today "%Y-%m-%d" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  string(TIMESTAMP today "%Y-%m-%d" UTC)
endif()
set(development "")
if(PROJECT_VERSION MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)\\.([0-9]+)$")
  if(CMAKE_MATCH_1 STREQUAL "0.0.0")
    set(development "A build of ${CMAKE_MATCH_2} commits, before the first release.")
  else()
    set(development "A build ${CMAKE_MATCH_2} commits after ${CMAKE_MATCH_1}.")
  endif()
endif()
macro(sysdir_close_entry)
  if(entry)
    string(APPEND deb "\n -- ${contact}  ${deb_date}\n\n")
    string(APPEND rpm "\n")
  endif()
endmacro()
# The build's own entry, where NEWS.md's first is a release's.
if(development)
  set(index 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      if(NOT line STREQUAL "## Unreleased")
        list(INSERT lines ${index} "## Unreleased" "- ${development}" "")
      endif()
      break()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endif()
foreach(line IN LISTS lines)
  set(heading "")
  set(distribution unstable)
  if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(heading ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  elseif(line STREQUAL "## Unreleased" AND NOT deb)
    set(heading ${PROJECT_VERSION} ${today})
    if(development)
      set(distribution UNRELEASED)
    endif()
  endif()
  if(heading)
    sysdir_close_entry()
    list(GET heading 0 entry)
    list(GET heading 1 ymd)
    sysdir_weekday(${ymd} w)
    string(REPLACE "-" ";" ymd "${ymd}")
    list(GET ymd 0 y)
    list(GET ymd 1 mm)
    list(GET ymd 2 dd)
    math(EXPR mo "${mm} + 0")
    math(EXPR d "${dd} + 0")
    list(GET days ${w} day)
    math(EXPR i "${mo} - 1")
    list(GET months ${i} month)
    string(SUBSTRING ${month} 0 3 mon)
    set(date "${month} ${d}, ${y}")
    if(NOT newest_date)
      set(newest_date "${date}")
    endif()
    if(entry STREQUAL PROJECT_VERSION AND NOT SYSDIR_NEWS_DATE)
      set(SYSDIR_NEWS_DATE "${date}")
    endif()
    set(deb_date "${day}, ${dd} ${mon} ${y} 00:00:00 +0000")
    string(APPEND deb "sysdir (${entry}) ${distribution}; urgency=medium\n\n")
    string(APPEND rpm "* ${day} ${mon} ${dd} ${y} ${contact} - ${entry}-1\n")
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "NEWS.md: not a heading of the form ## VERSION (YYYY-MM-DD), "
                        "nor ## Unreleased as the first: ${line}")
  elseif(entry AND line MATCHES "^- (.*)")
    string(APPEND deb "  * ${CMAKE_MATCH_1}\n")
    string(APPEND rpm "- ${CMAKE_MATCH_1}\n")
  elseif(entry AND line MATCHES "^  (.*)")
    string(APPEND deb "    ${CMAKE_MATCH_1}\n")
    string(APPEND rpm "  ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
sysdir_close_entry()
if(NOT SYSDIR_NEWS_DATE)
  message(WARNING "NEWS.md has no entry for ${PROJECT_VERSION}")
  set(SYSDIR_NEWS_DATE "${newest_date}")
endif()
string(REPLACE "@SEMI@" ";" deb "${deb}")
string(REPLACE "@SEMI@" ";" rpm "${rpm}")
string(STRIP "${deb}" deb)
string(STRIP "${rpm}" rpm)
file(WRITE ${PROJECT_BINARY_DIR}/changelog "${deb}\n")
file(WRITE ${PROJECT_BINARY_DIR}/rpm-changelog "${rpm}\n")
