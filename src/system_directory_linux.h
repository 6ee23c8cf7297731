#ifndef SYSDIR_SYSTEM_DIRECTORY_LINUX_H
#define SYSDIR_SYSTEM_DIRECTORY_LINUX_H

// The C library's file as the dynamic loader loaded it, or nullptr when the
// process has no shared C library.
const char *loaded_c_library();

// Puts the canonical directory holding file into buffer, under the contract
// of GetSystemDirectoryA.
unsigned directory_of(const char *file, char *buffer, unsigned size);

#endif
