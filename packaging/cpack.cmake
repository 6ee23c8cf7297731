# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Packages: those that the target's row of packaging/targets makes (its
# column "makes"), the row named by SYSDIR_TARGET, which the presets set
# to their name; a build of no row makes a .zip on Windows and a .tar.gz
# elsewhere.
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
if(NOT SYSDIR_PACKAGE_PROCESSOR)
  set(SYSDIR_PACKAGE_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(SYSDIR_TARGET "" CACHE STRING "The row of packaging/targets this build is")
# The row is read by packaging/targets.sh, the one reader of that file.
set(kinds)
if(SYSDIR_TARGET)
  execute_process(COMMAND bash -c ". packaging/targets.sh && printf %s \"\${makes[$1]-}\"" bash
                          ${SYSDIR_TARGET}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE kinds
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "," ";" kinds "${kinds}")
endif()
if(NOT kinds)
  if(WIN32)
    set(kinds zip)
  else()
    set(kinds tgz)
  endif()
endif()
set(CPACK_GENERATOR)
foreach(kind IN LISTS kinds)
  string(TOUPPER ${kind} generator)
  list(APPEND CPACK_GENERATOR ${generator})
endforeach()

if(WIN32)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${SYSDIR_PACKAGE_PROCESSOR})
  include(CPack)
  return()
endif()

set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-linux-${SYSDIR_PACKAGE_PROCESSOR})
if(SYSDIR_LIBC)
  string(APPEND CPACK_PACKAGE_FILE_NAME -${SYSDIR_LIBC})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(SYSDIR_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SYSDIR_DEBIAN_ARCH})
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
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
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
