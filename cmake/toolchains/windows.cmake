# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# 64-bit Windows with MinGW-w64, under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(wine_names wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
