// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#ifndef SYSDIR_TESTS_LAUNCHER_H
#define SYSDIR_TESTS_LAUNCHER_H

// Starts a program as a separate process with chosen arguments, environment
// and standard output, and collects what it wrote and how it ended. One
// interface, one implementation per platform.

#include <optional>
#include <string>
#include <vector>

enum class Sink {
	pipe,        // captured through a pipe
	file,        // a new file of its own, read back once it has ended
	full,        // a device on which every write fails for want of space
	closed,      // no standard output at all
	broken,      // a pipe whose reading end is already closed
	terminal,    // a terminal, read back through its master side (Windows:
		     // this process's console)
	close_fails, // a pipe, captured, whose close fails with EIO
	read_only,   // a file of its own opened for reading only: the
		     // process starts, and its first real write fails
};

struct Launch {
	std::vector<std::string> args;
	std::optional<std::vector<std::string>> env; // "NAME=value"; unset: inherit
	// "NAME=value" for the program itself but not its emulator, which may
	// be a dynamically linked program of this machine's.
	std::vector<std::string> target_env;
	Sink out = Sink::pipe;
	std::string cwd; // empty: inherit
};

struct Outcome {
	std::string out;
	std::string err;
	int status = -1; // exit status; -1 if the process did not exit normally
	int signal = 0;  // the signal that ended it, where the platform has them
};

Outcome launch(const std::string &program, const Launch &how);

// The path of a program built next to the running test executable, given
// its name without the platform's executable suffix.
std::string sibling(const std::string &name);

// What stands at the end of a text line on standard error.
extern const char *const line_end;

// The system directory, found without the code under test.
std::string expected_system_directory();

// ELF platforms: what an executable's headers say of it, read in the
// class and byte order that the file itself declares.
struct Elf {
	int bits = 0; // 32 or 64
	bool big_endian = false;
	unsigned machine = 0; // e_machine
	unsigned type = 0;    // e_type
	bool dynamic = false; // has a dynamic section
	std::string interp;   // the interpreter it names, or ""
};
Elf read_elf(const std::string &program);

// ELF platforms: the canonical path of the interpreter that program names,
// as the program sees it.
std::string interpreter(const std::string &program);

// ELF platforms: the directory of the C library this process runs with,
// as a program of this target sees it.
std::string this_process_system_directory();

// ELF platforms: the C library this process runs with, by its canonical
// path on this machine (under the emulator's root, if it has one).
std::string mapped_c_library();

// ELF platforms: where a file that a program of this target sees at path
// lies on this machine. Some emulators do not redirect every system call
// to their root, so the tests read and copy files by this path.
std::string on_this_machine(const std::string &path);

// Why this platform cannot give the program that kind of standard output
// here, or "" where it can.
std::string unavailable(Sink sink);

// This process's environment as "NAME=value" strings.
std::vector<std::string> current_environment();

#endif
