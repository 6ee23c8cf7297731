// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#include <stdio.h>

#include "system_directory.h"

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
	// A buffered write fails only once the bytes leave the buffer, some
	// runtimes report it only in the error flag, and some errors (NFS
	// write-back, a disk quota) show only when the file is closed.
	if (printf("%s", path) < 0 || fflush(stdout) == EOF || ferror(stdout) != 0 ||
	    fclose(stdout) == EOF) {
		perror("sysdir: write error");
		return 1;
	}
	return 0;
}
