// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#include <stdio.h>

#include "system_directory.h"

void print_failure(const char *what)
{
	DWORD error = GetLastError();
	if (error == 0) {
		(void)fprintf(stderr, "%s\n", what);
		return;
	}
	char reason[512];
	DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
				 nullptr, error, 0, reason, sizeof reason, nullptr);
	// The system's texts end with a line break of their own.
	while (n > 0 && (reason[n - 1] == '\r' || reason[n - 1] == '\n'))
		n--;
	if (n == 0)
		(void)fprintf(stderr, "%s: error %lu\n", what, static_cast<unsigned long>(error));
	else
		(void)fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(n), reason);
}
