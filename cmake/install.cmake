# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC

include(GNUInstallDirs)
if(WIN32)
  # One folder with the program and its papers side by side, as Windows
  # users expect.
  install(TARGETS sysdir RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
else()
  install(TARGETS sysdir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The changelogs and the manual page's date come from NEWS.md.
  include(cmake/news.cmake)
  configure_file(man/sysdir.1.in sysdir.1 @ONLY)
  configure_file(packaging/package-layout.cmake.in package-layout.cmake @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/sysdir.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(SCRIPT ${PROJECT_BINARY_DIR}/package-layout.cmake)
endif()
