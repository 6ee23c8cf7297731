// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#include <stdio.h>

#include "system_directory.h"

// Closes stream, as gnulib's close_stream judges it: a buffered write fails
// only once the bytes leave the buffer, and some errors (NFS write-back, a
// disk quota) show only at the close. The flush comes first, on its own:
// msvcrt's fclose does not report a write that fails inside it. 0: all that
// was written arrived; EOF: a call failed, and errno says why; 1: only the
// stream's error flag told of a failure, and there is no reason to give.
// No probe reaches that last case. glibc and musl report a failed write
// from the call that makes it, the printf or the flush, with errno. msvcrt,
// with standard output on a full device, lets both succeed and only sets
// the flag; its fclose then fails with errno (ENOSPC), so the reason comes
// from the close. Either way the flag alone never tells.
static int close_stream(FILE *stream)
{
	if (fflush(stream) == EOF)
		return EOF;
	bool failed = ferror(stream) != 0;

	if (fclose(stream) == EOF)
		return EOF;
	return failed ? 1 : 0;
}

int main(int /*argc*/, char ** /*argv*/, char ** /*envp*/)
{
	char path[260]; // MAX_PATH
	unsigned n = GetSystemDirectoryA(path, sizeof path);

	if (n == 0) {
		print_failure("sysdir: cannot determine the system directory");
		return 1;
	}
	if (n >= sizeof path) {
		(void)fputs("sysdir: system directory path is longer than 259 bytes\n", stderr);
		return 1;
	}
	int closed = printf("%s", path) < 0 ? EOF : close_stream(stdout);
	if (closed == EOF)
		perror("sysdir: write error");
	else if (closed != 0)
		(void)fputs("sysdir: write error\n", stderr);
	return closed == 0 ? 0 : 1;
}
