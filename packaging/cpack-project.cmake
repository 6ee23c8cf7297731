# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Read by CPack once for each generator.
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_CUSTOM_INSTALL_VARIABLES SYSDIR_RPM_LAYOUT=ON)
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_CUSTOM_INSTALL_VARIABLES SYSDIR_DEBIAN_LAYOUT=ON)
  # The newest GLIBC_ version the program needs: dpkg-shlibdeps would
  # take it from the symbols file of the machine's suite, and from the
  # cross packages' shlibs file only the suite's own version.
  include(${CMAKE_CURRENT_LIST_DIR}/glibc-needs.cmake)
  sysdir_glibc_needs(${CPACK_SYSDIR_READELF} ${CPACK_SYSDIR_PROGRAM} newest)
  if(NOT newest)
    message(FATAL_ERROR "${CPACK_SYSDIR_PROGRAM} needs no version of glibc")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
