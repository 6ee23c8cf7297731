# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# NEWS_CMAKE read over NEWS.md files made in DIR: an Unreleased first entry
# is the current version's, dated by SOURCE_DATE_EPOCH, else by the
# commit's time (SYSDIR_COMMIT_TIME); a build between
# releases has an entry of its own at the top, in UNRELEASED; an Unreleased
# entry anywhere but first is refused.
cmake_minimum_required(VERSION 3.25)
set(CPACK_PACKAGE_CONTACT "A <a@example.invalid>")
set(ENV{SOURCE_DATE_EPOCH} 1782950400) # 2026-07-02
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/late)
set(older "## 1.0.0 (2026-12-20)\n\n- First.\n")
set(built " -- ${CPACK_PACKAGE_CONTACT}  Thu, 02 Jul 2026 00:00:00 +0000\n\nsysdir (1.0.0) unstable")

# news_case(NAME VERSION NEWS DEB RPM): NEWS.md read for a build of
# VERSION begins the changelogs with DEB and RPM, and dates the manual page
# by the commit (SOURCE_DATE_EPOCH) or by the release's entry.
function(news_case name version news want_deb want_rpm want_date)
  set(PROJECT_VERSION ${version})
  set(PROJECT_SOURCE_DIR ${DIR}/${name})
  set(PROJECT_BINARY_DIR ${DIR}/${name})
  file(WRITE ${DIR}/${name}/NEWS.md "# Notes\n\n${news}")
  include(${NEWS_CMAKE})
  file(READ ${DIR}/${name}/changelog deb)
  file(READ ${DIR}/${name}/rpm-changelog rpm)
  string(FIND "${deb}" "${want_deb}" at_deb)
  string(FIND "${rpm}" "${want_rpm}" at_rpm)
  if(NOT at_deb EQUAL 0 OR NOT at_rpm EQUAL 0 OR NOT SYSDIR_NEWS_DATE STREQUAL want_date)
    message(SEND_ERROR "${name}: dated [${SYSDIR_NEWS_DATE}], changelogs:\n${deb}\n${rpm}")
  endif()
endfunction()

# Between releases: the Unreleased entry, or one of its own, in UNRELEASED.
news_case(unreleased 1.0.0.3 "## Unreleased\n\n- Second.\n\n${older}"
          "sysdir (1.0.0.3) UNRELEASED; urgency=medium\n\n  * Second.\n\n${built}"
          "* Thu Jul 02 2026 ${CPACK_PACKAGE_CONTACT} - 1.0.0.3-1\n- Second.\n\n* Sun Dec 20 2026"
          "July 2, 2026")
news_case(after_release 1.0.0.3 "${older}"
          "sysdir (1.0.0.3) UNRELEASED; urgency=medium\n\n  * A build 3 commits after 1.0.0.\n\n${built}"
          "* Thu Jul 02 2026 ${CPACK_PACKAGE_CONTACT} - 1.0.0.3-1\n- A build 3 commits after 1.0.0.\n\n"
          "July 2, 2026")
news_case(before_any 0.0.0.7 "${older}"
          "sysdir (0.0.0.7) UNRELEASED; urgency=medium\n\n  * A build of 7 commits, before the first release.\n"
          "* Thu Jul 02 2026 ${CPACK_PACKAGE_CONTACT} - 0.0.0.7-1\n"
          "July 2, 2026")
# SOURCE_DATE_EPOCH, where the caller sets it, before the commit's time.
set(SYSDIR_COMMIT_TIME 1767312000) # 2026-01-02
news_case(caller_time_first 1.0.0.3 "## Unreleased\n\n- Second.\n\n${older}"
          "sysdir (1.0.0.3) UNRELEASED; urgency=medium\n\n  * Second.\n\n${built}"
          "* Thu Jul 02 2026 ${CPACK_PACKAGE_CONTACT} - 1.0.0.3-1\n" "July 2, 2026")
# Without it, a build between releases is dated by its commit, not by the
# day it is built.
unset(ENV{SOURCE_DATE_EPOCH})
news_case(by_the_commit 1.0.0.3 "## Unreleased\n\n- Second.\n\n${older}"
          "sysdir (1.0.0.3) UNRELEASED; urgency=medium\n\n  * Second.\n\n -- ${CPACK_PACKAGE_CONTACT}  Fri, 02 Jan 2026 00:00:00 +0000"
          "* Fri Jan 02 2026 ${CPACK_PACKAGE_CONTACT} - 1.0.0.3-1\n" "January 2, 2026")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  message(SEND_ERROR "reading NEWS.md left SOURCE_DATE_EPOCH set: $ENV{SOURCE_DATE_EPOCH}")
endif()
unset(SYSDIR_COMMIT_TIME)
set(ENV{SOURCE_DATE_EPOCH} 1782950400)

# A release: its own entry, as NEWS.md dates it.
news_case(release 1.0.0 "${older}" "sysdir (1.0.0) unstable; urgency=medium\n\n  * First.\n"
          "* Sun Dec 20 2026 ${CPACK_PACKAGE_CONTACT} - 1.0.0-1\n- First.\n" "December 20, 2026")

# An Unreleased heading below a released one is refused: run in a process
# of its own, since the refusal ends it.
file(WRITE ${DIR}/late/NEWS.md "${older}\n## Unreleased\n\n- Late.\n")
file(WRITE ${DIR}/late/run.cmake "set(PROJECT_VERSION 2.0.0)\nset(PROJECT_SOURCE_DIR ${DIR}/late)\n"
                                 "set(PROJECT_BINARY_DIR ${DIR}/late)\ninclude(${NEWS_CMAKE})\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${DIR}/late/run.cmake RESULT_VARIABLE rc
                ERROR_VARIABLE err)
# The message comes wrapped.
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(rc EQUAL 0 OR NOT err MATCHES "nor ## Unreleased as the first: ## Unreleased")
  message(SEND_ERROR "a late Unreleased heading: status ${rc}, [${err}]")
endif()
