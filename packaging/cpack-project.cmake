# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Read by CPack once for each generator.
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_CUSTOM_INSTALL_VARIABLES SYSDIR_RPM_LAYOUT=ON)
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_CUSTOM_INSTALL_VARIABLES SYSDIR_DEBIAN_LAYOUT=ON)
  # dpkg-shlibdeps as debhelper runs it, in a directory with a control file
  # of its own; CPack's own call cannot point it at a sysroot.
  set(dir ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
  file(MAKE_DIRECTORY ${dir}/debian)
  file(WRITE ${dir}/debian/control "Source: sysdir\n\nPackage: sysdir\nArchitecture: any\n")
  execute_process(COMMAND dpkg-shlibdeps -O ${CPACK_SYSDIR_SHLIBDEPS_ARGS} ${CPACK_SYSDIR_PROGRAM}
                  WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "shlibs:Depends=([^\n]+)" _ "${out}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "dpkg-shlibdeps gave no dependency: ${out}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
