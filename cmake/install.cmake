# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC

include(GNUInstallDirs)
# The changelogs and the manual page's date come from NEWS.md.
include(cmake/news.cmake)
configure_file(man/sysdir.1.in sysdir.1 @ONLY)
if(WIN32)
  # One folder with the program and its papers side by side, as Windows
  # users expect; the manual as a page any browser opens.
  find_program(MANDOC mandoc REQUIRED)
  add_custom_command(OUTPUT sysdir.html
                     COMMAND sh -c "\"$0\" -T html \"$1\" >sysdir.html.new" ${MANDOC}
                             ${PROJECT_BINARY_DIR}/sysdir.1
                     COMMAND ${CMAKE_COMMAND} -E rename sysdir.html.new sysdir.html
                     DEPENDS ${PROJECT_BINARY_DIR}/sysdir.1 VERBATIM)
  add_custom_target(sysdir_manual ALL DEPENDS sysdir.html)
  install(TARGETS sysdir RUNTIME DESTINATION .)
  install(FILES README.md LICENSE ${PROJECT_BINARY_DIR}/sysdir.html DESTINATION .)
else()
  install(TARGETS sysdir RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(SYSDIR_LIBC STREQUAL "musl")
    # Which musl it was built against, and so the musl it needs: the
    # version of Debian's musl-dev, from the sysroot or the machine.
    if(SYSDIR_LIBC_ROOT)
      file(READ ${SYSDIR_LIBC_ROOT}/.versions versions)
      string(REGEX MATCH "Package: musl-dev\nVersion: ([^\n]+)" _ "${versions}")
      set(musl_version "${CMAKE_MATCH_1}")
    else()
      execute_process(COMMAND dpkg-query -W -f=\${Version} musl-dev OUTPUT_VARIABLE musl_version
                      ERROR_QUIET)
    endif()
    if(NOT musl_version)
      message(FATAL_ERROR "cannot tell which musl-dev this build uses")
    endif()
    string(REGEX REPLACE "-[^-]*$" "" musl_upstream "${musl_version}")
    file(WRITE ${PROJECT_BINARY_DIR}/C-LIBRARY
         "Built against musl ${musl_upstream} (Debian's musl-dev ${musl_version}); "
         "it needs musl ${musl_upstream} or later.\n")
    install(FILES ${PROJECT_BINARY_DIR}/C-LIBRARY DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  configure_file(packaging/package-layout.cmake.in package-layout.cmake @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/sysdir.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(SCRIPT ${PROJECT_BINARY_DIR}/package-layout.cmake)
endif()
