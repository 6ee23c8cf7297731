# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 32-bit Windows with MinGW-w64, under Wine. Debian's wine runs these with
# wine32.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(wine_names wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
