// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// Loaded with LD_PRELOAD: a stream's error flag that is always set, while
// every write, flush and close succeeds. No runtime gets the command
// there by itself (see main.cpp's close_stream).

#include <stdio.h>

extern "C" int ferror(FILE * /*stream*/)
{
	return 1;
}
