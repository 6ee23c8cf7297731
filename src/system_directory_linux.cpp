// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#include <limits.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>

#include "system_directory.h"
#include "system_directory_linux.h"

namespace {

struct search {
	ElfW(Addr) address;
	const char *name;
	bool first;
};

int find_object(struct dl_phdr_info *info, size_t /*size*/, void *data)
{
	search *s = static_cast<search *>(data);

	for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
		const ElfW(Phdr) &ph = info->dlpi_phdr[i];
		ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;

		if (ph.p_type == PT_LOAD && s->address >= start &&
		    s->address - start < ph.p_memsz) {
			s->name = s->first ? nullptr : info->dlpi_name;
			return 1;
		}
	}
	s->first = false;
	return 0;
}

// Whether the last call failed in realpath, whose errno then says why.
bool unresolved;

} // namespace

const char *object_holding(const void *address)
{
	search s = {reinterpret_cast<ElfW(Addr)>(address), nullptr, true};

	// The loader reports the program first: glibc gives it no name, musl
	// gives it argv[0], and neither is a library.
	dl_iterate_phdr(find_object, &s);
	return s.name;
}

const char *loaded_c_library()
{
	// The stream object that stdout points at is the C library's own data.
	// A function's address or a variable's would not do: in an executable
	// that is not position-independent they resolve to a PLT entry or a
	// copy inside the executable. If stdout lies in the program itself, the
	// link was static and there is no shared C library.
	return object_holding(stdout);
}

unsigned directory_of(const char *file, char *buffer, unsigned size)
{
	char path[PATH_MAX];

	if (realpath(file, path) == nullptr)
		return 0;
	// Loops rather than library calls: with immediate binding each function
	// the command imports costs a symbol lookup at start-up, about as much
	// as these loops.
	size_t len = 0;
	for (size_t i = 1; path[i] != '\0'; i++)
		if (path[i] == '/')
			len = i;
	if (len == 0)
		len = 1; // the root directory keeps its slash
	if (len + 1 > size)
		return static_cast<unsigned>(len + 1);
	path[len] = '\0';
	char *out = buffer;
	for (const char *in = path; *in != '\0'; in++)
		*out++ = *in;
	*out = '\0';
	return static_cast<unsigned>(len);
}

unsigned GetSystemDirectoryA(char *buffer, unsigned size)
{
	const char *libc = loaded_c_library();
	unsigned n = libc != nullptr ? directory_of(libc, buffer, size) : 0;

	// No shared C library is a failure without a reason.
	unresolved = libc != nullptr && n == 0;
	return n;
}

void print_failure(const char *what)
{
	if (unresolved)
		perror(what);
	else
		(void)fprintf(stderr, "%s\n", what);
}
