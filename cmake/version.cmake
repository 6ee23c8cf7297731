# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# SYSDIR_VERSION, before project(): a release's version, or a build's
# between releases, as packaging/version works it out from the source
# tarball's .tarball-version or from git; configure runs again once HEAD
# moves, a tag is made or NEWS.md changes. Windows keeps four 16-bit
# numbers of a version: SYSDIR_FILE_VERSION, with a release's fourth part 0.
#
# -DSYSDIR_VERSION is refused, not honoured: a build would carry a version
# that no commit or tarball says, and two builds of one tree could differ.
if(DEFINED CACHE{SYSDIR_VERSION})
  message(FATAL_ERROR "SYSDIR_VERSION is not set by hand: the version is packaging/version's. "
                      "To build a copy as another version, write that version into its "
                      ".tarball-version, as a release's source tarball holds it; then "
                      "configure again with -USYSDIR_VERSION.")
endif()
execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/version
                OUTPUT_VARIABLE SYSDIR_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT SYSDIR_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
  message(FATAL_ERROR "packaging/version gives no version of three or four numbers: [${SYSDIR_VERSION}]")
endif()
string(REPLACE "." ";" parts "${SYSDIR_VERSION}.0")
list(SUBLIST parts 0 4 parts)
foreach(part IN LISTS parts)
  if(part GREATER 65535)
    message(FATAL_ERROR "${SYSDIR_VERSION}: Windows keeps no part greater than 65535")
  endif()
endforeach()
list(JOIN parts "," SYSDIR_FILE_VERSION)
# SYSDIR_COMMIT_TIME: what dates the build where SOURCE_DATE_EPOCH does not
# (cmake/news.cmake): the commit's time, from git or the source tarball.
execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/version --time
                OUTPUT_VARIABLE SYSDIR_COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT SYSDIR_COMMIT_TIME MATCHES "^([0-9]+)?$")
  message(FATAL_ERROR "packaging/version --time gives no time: [${SYSDIR_COMMIT_TIME}]")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/NEWS.md)
# git's own paths, which a worktree keeps elsewhere than .git/: HEAD's log
# moves with every commit and checkout, and the tags' folder and packed
# refs change with a new tag.
# HEAD itself and the branch it names (loose, or in packed-refs) move
# too, where no log is kept (core.logAllRefUpdates=false). git is asked
# with none of the environment's repository variables, as
# packaging/version asks it.
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_PROGRAM} rev-parse --local-env-vars
                  OUTPUT_VARIABLE git_vars OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" git_vars "${git_vars}")
  set(git ${CMAKE_COMMAND} -E env)
  foreach(var IN LISTS git_vars)
    list(APPEND git --unset=${var})
  endforeach()
  list(APPEND git ${GIT_PROGRAM})
  execute_process(COMMAND ${git} symbolic-ref -q HEAD WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                  OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(path HEAD ${branch} logs/HEAD refs/tags packed-refs)
    execute_process(COMMAND ${git} rev-parse --path-format=absolute --git-path ${path}
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_path AND EXISTS ${git_path})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_path})
    endif()
  endforeach()
endif()
