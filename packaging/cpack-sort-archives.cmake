# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# A CPack post-build script: the archives CPack just made, their members
# sorted by name (zip-member sort), so that they do not follow the order in
# which this machine's file system lists a directory.
set(archives)
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(file MATCHES "\\.(tar\\.gz|zip)$")
    list(APPEND archives ${file})
  endif()
endforeach()
if(archives)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/zip-member sort ${archives}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
