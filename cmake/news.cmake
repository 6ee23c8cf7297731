# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# What the packages and the manual page make of NEWS.md, the one source of
# the release notes, as packaging/news (its one reader) gives it:
#   SYSDIR_NEWS_DATE   the date of this version's entry (of the newest
#                      entry, with a warning, when it has none), as the
#                      manual page writes it: "December 20, 2026"
#   changelog          Debian's changelog, every entry, in the build tree
#   rpm-changelog      the same for the RPM's %changelog
# This version's entry is dated by SOURCE_DATE_EPOCH (a release sets the
# commit's time), else by SYSDIR_COMMIT_TIME (the commit's,
# cmake/version.cmake), else by today.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(news_epoch $ENV{SOURCE_DATE_EPOCH})
elseif(SYSDIR_COMMIT_TIME)
  set(news_epoch ${SYSDIR_COMMIT_TIME})
else()
  string(TIMESTAMP news_epoch "%s" UTC)
endif()
set(news bash ${CMAKE_CURRENT_LIST_DIR}/../packaging/news --file ${PROJECT_SOURCE_DIR}/NEWS.md)
foreach(news_format deb rpm)
  execute_process(COMMAND ${news} changelog ${news_format} ${PROJECT_VERSION} ${news_epoch}
                          "${CPACK_PACKAGE_CONTACT}" OUTPUT_VARIABLE news_log COMMAND_ERROR_IS_FATAL ANY)
  if(news_format STREQUAL deb)
    file(WRITE ${PROJECT_BINARY_DIR}/changelog "${news_log}")
  else()
    file(WRITE ${PROJECT_BINARY_DIR}/rpm-changelog "${news_log}")
  endif()
endforeach()
execute_process(COMMAND ${news} date ${PROJECT_VERSION} ${news_epoch} "+%B %-d, %Y"
                OUTPUT_VARIABLE SYSDIR_NEWS_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE news_said RESULT_VARIABLE news_rc)
if(NOT news_rc EQUAL 0)
  execute_process(COMMAND ${news} newest OUTPUT_VARIABLE news_newest OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE " .*" "" news_newest "${news_newest}")
  execute_process(COMMAND ${news} date ${news_newest} ${news_epoch} "+%B %-d, %Y"
                  OUTPUT_VARIABLE SYSDIR_NEWS_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  message(WARNING "${news_said}")
endif()
