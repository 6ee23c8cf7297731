# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Windows programs run here under Wine: the emulator and what the tests and
# checks need of it. The including file sets wine_command and
# wineserver_command, the commands that start Wine's loader and its server
# (each a list), and wine_tmp, the folder that is /tmp to them (a root's
# own, where they run in one).
find_program(ENV_PROGRAM env REQUIRED)
# Wine gets a prefix of its own in the build tree, never the user's, which
# may be missing or made before 32-bit support was installed; its first use
# creates it.
set(SYSDIR_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# tmux's sockets in the tests go into a short folder of this build tree's
# own (a socket's path holds at most 107 bytes), which the tests' last
# fixture removes. Wine gets no TMPDIR at all: Debian 13's Wine 10 aborts
# on any ("free(): invalid pointer"), even /tmp; its server's folder, in
# /tmp under a name of Wine's choosing, goes when the server is ended
# (wine-ended).
string(SHA256 tmp_name "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${tmp_name}" 0 12 tmp_name)
set(SYSDIR_TEST_SOCKETS /tmp/sysdir-tmux-${tmp_name})
# The command that ends the server and removes its folder.
set(SYSDIR_WINE_ENDED ${CMAKE_CURRENT_LIST_DIR}/wine-ended ${SYSDIR_WINEPREFIX} ${wine_tmp}
    ${wineserver_command})
set(WINESERVER_COMMAND ${wineserver_command})
# Wine's errors of starting a process (its memory, its modules) reach the
# test's output, where they say why a start failed; the rest stays quiet,
# the desktop's that cannot open without a display among them.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-again ${ENV_PROGRAM}
    -u TMPDIR WINEPREFIX=${SYSDIR_WINEPREFIX} WINEDEBUG=-all,err+virtual,err+module,err+process
    WINEDLLOVERRIDES=mscoree,mshtml= ${wine_command})
# What the command must print there: Wine's system directory.
set(SYSDIR_KNOWN_DIRECTORY "C:\\windows\\system32")
