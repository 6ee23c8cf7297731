// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// The command as its callers see it: a separate process, its exact output,
// its standard error and its exit status.

#include "launcher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string program()
{
	return sibling("sysdir");
}

std::vector<std::string> numbered(const std::string &prefix, int count, size_t width)
{
	std::vector<std::string> v;
	for (int i = 0; i < count; i++) {
		std::string s = prefix + std::to_string(i) + "=";
		v.push_back(s + std::string(width > s.size() ? width - s.size() : 0, 'x'));
	}
	return v;
}

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string> &more)
{
	env.insert(env.end(), more.begin(), more.end());
	return env;
}

struct Case {
	const char *name;
	Launch how;
};

// Whatever the arguments and the environment, the output is the path alone.
std::vector<Case> path_cases()
{
	std::vector<std::string> env = current_environment();
	Launch odd;
	odd.args = {"",
		    " ",
		    "two words",
		    "tab\there",
		    "quo\"te",
		    "back\\slash\\",
		    "%s%n%s%x",
		    "-",
		    "--",
		    "--help",
		    "--version",
		    "/?",
		    "\xc3\xa9t\xc3\xa9",
		    "caf\xe9",
		    "line\nbreak"};
	Launch many;
	many.args = numbered("arg", 2000, 4);
	Launch longest;
	longest.args = {std::string(20000, 'a')};
	Launch none_env;
	none_env.env = std::vector<std::string>{};
	Launch large_env;
	large_env.env = with(env, numbered("SYSDIR_TEST_", 1000, 120));
	Launch elsewhere;
	elsewhere.env =
		with(env, {"SystemRoot=C:\\elsewhere", "windir=C:\\elsewhere", "PATH=/nowhere",
			   "HOME=/nowhere", "LC_ALL=tr_TR.UTF-8", "LANG=ja_JP.SJIS"});
	return {{"no_arguments", Launch{}},
		{"odd_arguments", odd},
		{"many_arguments", many},
		{"very_long_argument", longest},
		{"empty_environment", none_env},
		{"large_environment", large_env},
		{"environment_naming_other_directories", elsewhere}};
}

void PrintTo(const Case &c, std::ostream *os)
{
	*os << c.name;
}

class WritesThePath : public testing::TestWithParam<Case> {};

TEST_P(WritesThePath, ExactlyAndSucceeds)
{
	Outcome o = launch(program(), GetParam().how);
	EXPECT_EQ(o.out, expected_system_directory());
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Command, WritesThePath, testing::ValuesIn(path_cases()),
			 [](const testing::TestParamInfo<Case> &i) {
				 return std::string(i.param.name);
			 });

TEST(Command, FileHoldsOnlyThePathsBytes)
{
	std::filesystem::path file =
		std::filesystem::temp_directory_path() /
		("sysdir-test-" +
		 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
	Launch how;
	how.out = Sink::file;
	how.file = file.string();
	Outcome o = launch(program(), how);

	std::ifstream in(file, std::ios::binary);
	std::string bytes{std::istreambuf_iterator<char>(in), {}};
	in.close();
	std::filesystem::remove(file);
	// No CR, LF or NUL may follow the path.
	EXPECT_EQ(bytes, expected_system_directory());
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
}

TEST(Command, OnATerminalThePathStandsAlone)
{
	if (!available(Sink::terminal)) {
		// Where the build gives the tests a terminal of their own, its
		// absence is a failure.
		const char *required = std::getenv("SYSDIR_TEST_TERMINAL");
		if (required != nullptr && std::string(required) == "required")
			FAIL() << "no terminal, though one was to be given";
		GTEST_SKIP() << "no terminal here";
	}
	Launch how;
	how.out = Sink::terminal;
	Outcome o = launch(program(), how);
	// A line feed would arrive as CR LF; there must be neither.
	EXPECT_EQ(o.out, expected_system_directory());
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
}

struct Failure {
	const char *name;
	Sink sink;
	int error;
};

void PrintTo(const Failure &f, std::ostream *os)
{
	*os << f.name;
}

class WriteFailure : public testing::TestWithParam<Failure> {};

TEST_P(WriteFailure, IsReportedWithTheReason)
{
	if (!available(GetParam().sink))
		GTEST_SKIP() << "no such output here";
	Launch how;
	how.out = GetParam().sink;
	Outcome o = launch(program(), how);
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(o.err, std::string("sysdir: write error: ") + std::strerror(GetParam().error) +
				 line_end);
	EXPECT_EQ(o.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Command, WriteFailure,
			 testing::Values(Failure{"full_device", Sink::full, ENOSPC},
					 Failure{"closed", Sink::closed, EBADF}),
			 [](const testing::TestParamInfo<Failure> &i) {
				 return std::string(i.param.name);
			 });

} // namespace
