#include <stdio.h>

#include "system_directory.h"

int main(int /*argc*/, char ** /*argv*/, char ** /*envp*/)
{
	char path[260]; // MAX_PATH
	unsigned n = GetSystemDirectoryA(path, sizeof path);

	if (n == 0) {
		(void)fputs("sysdir: cannot determine the system directory\n", stderr);
		return 1;
	}
	if (n >= sizeof path) {
		(void)fputs("sysdir: system directory path is longer than 259 bytes\n", stderr);
		return 1;
	}
	// Check the flush and the error flag too: a buffered write only fails
	// once the bytes leave the buffer, and some runtimes report it only
	// in the flag.
	if (printf("%s", path) < 0 || fflush(stdout) == EOF || ferror(stdout) != 0) {
		perror("sysdir: write error");
		return 1;
	}
	return 0;
}
