// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// GetSystemDirectoryA replaced, for the real main and the real Windows
// layer, by a fake whose answer the environment chooses:
//   SYSDIR_FAKE=fail N   fails with error number N (0: no reason given)
//   SYSDIR_FAKE=need N   asks for a buffer of N bytes
//   SYSDIR_FAKE=path P   reports the path P
// and FormatMessageA likewise, where SYSDIR_FAKE_REASON=N asks for a
// system text of N bytes and its line break, longer than any of Wine's,
// given as the real one gives it: whole, or not at all where it does not
// fit. main and the layer call each service through its import slot, so
// the fake takes the slot's name, and the linker looks no further for it.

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

using format_message = DWORD(WINAPI *)(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list *);

DWORD WINAPI fake_text(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPSTR buffer,
		       DWORD size, va_list *args)
{
	char how[16];
	DWORD n = GetEnvironmentVariableA("SYSDIR_FAKE_REASON", how, sizeof how);
	if (n == 0 || n >= sizeof how) {
		// The real one, from the system's own library.
		auto real = reinterpret_cast<format_message>(reinterpret_cast<void *>(
			GetProcAddress(GetModuleHandleA("kernel32.dll"), "FormatMessageA")));
		return real(flags, source, id, language, buffer, size, args);
	}
	DWORD length = static_cast<DWORD>(strtoul(how, nullptr, 10));
	if (length + 3 > size) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	for (DWORD i = 0; i < length; i++)
		buffer[i] = static_cast<char>('a' + i % 26);
	memcpy(buffer + length, "\r\n", 3);
	return length + 2;
}

} // namespace

#ifdef _WIN64
#define SLOT "__imp_GetSystemDirectoryA"
#define TEXT_SLOT "__imp_FormatMessageA"
#else
#define SLOT "__imp__GetSystemDirectoryA@8"
#define TEXT_SLOT "__imp__FormatMessageA@28"
#endif
extern "C" {
extern UINT(WINAPI *const fake_slot)(LPSTR, UINT) __asm__(SLOT);
UINT(WINAPI *const fake_slot)(LPSTR, UINT) = fake;
extern const format_message fake_text_slot __asm__(TEXT_SLOT);
const format_message fake_text_slot = fake_text;
}
