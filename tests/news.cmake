# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# NEWS_CMAKE read over NEWS.md files made in DIR: an Unreleased first entry
# is the current version's, dated by SOURCE_DATE_EPOCH; one anywhere else
# is refused.
set(PROJECT_VERSION 2.0.0)
set(CPACK_PACKAGE_CONTACT "A <a@example.invalid>")
set(ENV{SOURCE_DATE_EPOCH} 1782950400) # 2026-07-02
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/ok ${DIR}/late)
set(older "## 1.0.0 (2026-12-20)\n\n- First.\n")

set(PROJECT_SOURCE_DIR ${DIR}/ok)
set(PROJECT_BINARY_DIR ${DIR}/ok)
file(WRITE ${DIR}/ok/NEWS.md "# Notes\n\n## Unreleased\n\n- Second.\n\n${older}")
include(${NEWS_CMAKE})
if(NOT SYSDIR_NEWS_DATE STREQUAL "July 2, 2026")
  message(SEND_ERROR "the Unreleased entry's date: [${SYSDIR_NEWS_DATE}]")
endif()
file(READ ${DIR}/ok/changelog deb)
file(READ ${DIR}/ok/rpm-changelog rpm)
set(want_deb "sysdir (2.0.0) unstable; urgency=medium\n\n  * Second.\n\n -- ${CPACK_PACKAGE_CONTACT}  Thu, 02 Jul 2026 00:00:00 +0000\n\nsysdir (1.0.0)")
set(want_rpm "* Thu Jul 02 2026 ${CPACK_PACKAGE_CONTACT} - 2.0.0-1\n- Second.\n\n* Sun Dec 20 2026")
string(FIND "${deb}" "${want_deb}" at_deb)
string(FIND "${rpm}" "${want_rpm}" at_rpm)
if(NOT at_deb EQUAL 0 OR NOT at_rpm EQUAL 0)
  message(SEND_ERROR "changelogs:\n${deb}\n${rpm}")
endif()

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
