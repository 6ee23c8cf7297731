# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Where the emulated targets' sysroots, runtimes and roots are made and
# kept: shared by the build trees of one checkout, so that each is made
# once; a release's fresh build trees reuse it.
set(SYSDIR_SYSROOTS ${CMAKE_SOURCE_DIR}/build/sysroots CACHE PATH
    "Where the emulated targets' sysroots are made and kept")
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
# A try-compile's project lies elsewhere: it gets this one's folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SYSDIR_SYSROOTS)
