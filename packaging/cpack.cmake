# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Packages: those that the target's row of packaging/targets makes (its
# column "makes"), named as it says, the row named by SYSDIR_TARGET, which
# the presets set to their name.
set(CPACK_PACKAGE_VENDOR ${SYSDIR_VENDOR})
# All four numbers of a build between releases: CPack's own default keeps
# three.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
sysdir_wrap(CPACK_PACKAGE_DESCRIPTION
            "${SYSDIR_META_DESCRIPTION} The manual page sysdir(1) gives its exit status.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-project.cmake)
# CPack lists a directory's members in the file system's order.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack-sort-archives.cmake)
set(SYSDIR_TARGET "" CACHE STRING "The row of packaging/targets this build is")
# The row is read by packaging/targets.sh, the one reader of that file:
# each kind of package it makes, and the name its file is named by, which
# the signer reads there too; and its published glibc floor, for the tests
# (SYSDIR_TARGET_GLIBC).
set(kinds)
set(SYSDIR_TARGET_GLIBC)
if(SYSDIR_TARGET)
  execute_process(COMMAND bash -c ". packaging/targets.sh && echo \"glibc_floor=\${glibc_floor[$1]-}\" && for k in \${makes[$1]//,/ }; do echo \"$k=\${package_name[$1,$k]}\"; done"
                          bash ${SYSDIR_TARGET}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE rows
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" rows "${rows}")
  foreach(row IN LISTS rows)
    if(row MATCHES "^glibc_floor=(.*)$")
      set(SYSDIR_TARGET_GLIBC ${CMAKE_MATCH_1})
    elseif(row MATCHES "^([a-z]+)=(.+)$")
      list(APPEND kinds ${CMAKE_MATCH_1})
      set(package_name_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()
# A build of no row: a .zip on Windows and a .tar.gz elsewhere, named by
# the processor.
if(NOT kinds)
  if(WIN32)
    set(kinds zip)
  else()
    set(kinds tgz)
  endif()
endif()
if(NOT package_name_zip)
  set(package_name_zip windows-${CMAKE_SYSTEM_PROCESSOR})
endif()
if(NOT package_name_tgz)
  set(package_name_tgz linux-${CMAKE_SYSTEM_PROCESSOR})
  if(SYSDIR_LIBC)
    string(APPEND package_name_tgz -${SYSDIR_LIBC})
  endif()
endif()
if(NOT package_name_rpm)
  set(package_name_rpm ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_GENERATOR)
foreach(kind IN LISTS kinds)
  string(TOUPPER ${kind} generator)
  list(APPEND CPACK_GENERATOR ${generator})
endforeach()

if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${package_name_zip})
  include(CPack)
  return()
endif()

set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${package_name_tgz})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(package_name_deb)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_name_deb})
endif()
# The dependency on the C library is what the program's version needs call
# for, which cpack-project.cmake reads from it.
set(CPACK_SYSDIR_PROGRAM ${PROJECT_BINARY_DIR}/sysdir)
set(CPACK_SYSDIR_READELF ${CMAKE_READELF})

set(CPACK_RPM_PACKAGE_LICENSE ${SYSDIR_META_LICENCE})
set(CPACK_RPM_PACKAGE_SUMMARY "${SYSDIR_META_SUMMARY}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
# The home page, where the release is made for one (--url-base).
set(SYSDIR_HOMEPAGE "" CACHE STRING "the project's home page, which the packages name")
if(SYSDIR_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SYSDIR_HOMEPAGE})
  set(CPACK_RPM_PACKAGE_URL ${SYSDIR_HOMEPAGE})
endif()
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${package_name_rpm})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_COMPRESSION_TYPE gzip)
# The system owns the directories; the files are the package's.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1
    /usr/share/licenses)
set(CPACK_RPM_USER_FILELIST "%doc /usr/share/doc/sysdir/README.md"
    "%license /usr/share/licenses/sysdir/LICENSE")
# Every time stamp and the build host come from the commit, not from this
# machine; the payload is compressed by one thread, the same way each time.
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
       "%define packager ${CPACK_PACKAGE_CONTACT}"
       "%define _buildhost sysdir.invalid"
       "%define use_source_date_epoch_as_buildtime 1"
       "%define clamp_mtime_to_source_date_epoch 1"
       "%define _build_id_links none")
include(CPack)
