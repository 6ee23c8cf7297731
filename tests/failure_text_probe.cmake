# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# cmake -D NAME=<name> -P failure_text_probe.cmake: prints the failure text
# of that name as failure_text reads it, in brackets; an unknown name must
# fail the script, not give an empty text.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/failure_texts.cmake)
failure_text("${NAME}" text)
message(STATUS "failure text ${NAME}: [${text}]")
