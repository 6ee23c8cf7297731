// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// The floor for a program that writes a path through buffered standard
// output: a constant as long as the path, written the same way.
#include <stdio.h>

int main()
{
	return printf("%s", SYSDIR_BENCH_TEXT) < 0;
}
