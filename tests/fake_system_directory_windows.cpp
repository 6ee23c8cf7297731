// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// GetSystemDirectoryA replaced, for the real main and the real Windows
// layer, by a fake whose answer the environment chooses:
//   SYSDIR_FAKE=fail N   fails with error number N (0: no reason given)
//   SYSDIR_FAKE=need N   asks for a buffer of N bytes
//   SYSDIR_FAKE=path P   reports the path P
// main calls the service through its import slot, so the fake takes the
// slot's name, and the linker looks no further for it.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdlib.h>
#include <string.h>

namespace {

UINT WINAPI fake(LPSTR buffer, UINT size)
{
	char how[300];
	DWORD n = GetEnvironmentVariableA("SYSDIR_FAKE", how, sizeof how);
	if (n < 5 || n >= sizeof how)
		ExitProcess(125);
	unsigned long number = strtoul(how + 5, nullptr, 0);
	if (strncmp(how, "fail ", 5) == 0) {
		SetLastError(static_cast<DWORD>(number));
		return 0;
	}
	if (strncmp(how, "need ", 5) == 0)
		return static_cast<UINT>(number);
	if (strncmp(how, "path ", 5) != 0)
		ExitProcess(125);
	UINT length = static_cast<UINT>(n - 5);
	if (length + 1 > size)
		return length + 1;
	memcpy(buffer, how + 5, length + 1);
	return length;
}

} // namespace

#ifdef _WIN64
#define SLOT "__imp_GetSystemDirectoryA"
#else
#define SLOT "__imp__GetSystemDirectoryA@8"
#endif
extern "C" {
extern UINT(WINAPI *const fake_slot)(LPSTR, UINT) __asm__(SLOT);
UINT(WINAPI *const fake_slot)(LPSTR, UINT) = fake;
}
