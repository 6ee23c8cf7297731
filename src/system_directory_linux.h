// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#ifndef SYSDIR_SYSTEM_DIRECTORY_LINUX_H
#define SYSDIR_SYSTEM_DIRECTORY_LINUX_H

// The file, as the dynamic loader loaded it, of the shared object whose
// image holds address; nullptr when it lies in the program itself (or in no
// object at all).
const char *object_holding(const void *address);

// The C library's file as the dynamic loader loaded it, or nullptr when the
// process has no shared C library.
const char *loaded_c_library();

// Puts the canonical directory holding file into buffer, under the contract
// of GetSystemDirectoryA.
unsigned directory_of(const char *file, char *buffer, unsigned size);

#endif
