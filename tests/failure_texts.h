// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#ifndef SYSDIR_TESTS_FAILURE_TEXTS_H
#define SYSDIR_TESTS_FAILURE_TEXTS_H

// What the command says when it fails, on every target: the reasons in the
// words of the command's own C library, which need not be the tests' own.

#include "build_config.h"

#include <stdexcept>
#include <string>

enum class Reason { no_space, bad_descriptor, io_error, name_too_long };

struct Words {
	Reason reason;
	const char *glibc;
	const char *musl;
	const char *msvcrt;
};

constexpr Words reason_words[] = {
	{Reason::no_space, "No space left on device", "No space left on device",
	 "No space left on device"},
	{Reason::bad_descriptor, "Bad file descriptor", "Bad file descriptor",
	 "Bad file descriptor"},
	{Reason::io_error, "Input/output error", "I/O error", "Input/output error"},
	{Reason::name_too_long, "File name too long", "Filename too long", "Filename too long"},
};

inline std::string words(Reason r)
{
	for (const Words &w : reason_words)
		if (w.reason == r)
			switch (command_libc) {
			case CLibrary::glibc:
				return w.glibc;
			case CLibrary::musl:
				return w.musl;
			case CLibrary::msvcrt:
				return w.msvcrt;
			}
	throw std::logic_error("no words for a reason");
}

constexpr const char *cannot_determine = "sysdir: cannot determine the system directory";
constexpr const char *too_long = "sysdir: system directory path is longer than 259 bytes";
constexpr const char *write_error = "sysdir: write error";

#endif
