// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#ifndef SYSDIR_SYSTEM_DIRECTORY_H
#define SYSDIR_SYSTEM_DIRECTORY_H

// Windows declares the service itself; elsewhere the build links a layer
// with the same name and contract.
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
// Fills buffer with the terminated path and returns its length; if the path
// and its terminator do not fit in size bytes, returns the size they need and
// leaves buffer untouched; returns 0 on failure, which print_failure then
// reports.
unsigned GetSystemDirectoryA(char *buffer, unsigned size);
#endif

// Writes what, and the platform's reason for the failure of the call just
// made, if it gave one, as one line on standard error.
void print_failure(const char *what);

#endif
