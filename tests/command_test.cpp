// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// The command as its callers see it: a separate process, its exact output,
// its standard error and its exit status.

#include "failure_texts.h"
#include "launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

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

struct Output {
	const char *name;
	Sink sink;
};

// Each case again with the output a caller may give it; a terminal shows
// a line feed as CR LF, and there must be neither.
constexpr Output outputs[] = {
	{"pipe", Sink::pipe}, {"file", Sink::file}, {"terminal", Sink::terminal}};

void PrintTo(const Case &c, std::ostream *os)
{
	*os << c.name;
}

void PrintTo(const Output &o, std::ostream *os)
{
	*os << o.name;
}

using PathCase = std::tuple<Case, Output>;

class WritesThePath : public testing::TestWithParam<PathCase> {};

TEST_P(WritesThePath, ExactlyAndSucceeds)
{
	Launch how = std::get<0>(GetParam()).how;
	how.out = std::get<1>(GetParam()).sink;
	std::string why = unavailable(how.out);
	if (!why.empty()) {
		// Where the build gives the tests a terminal of their own, its
		// absence is a failure.
		const char *required = std::getenv("SYSDIR_TEST_TERMINAL");
		if (how.out == Sink::terminal && required != nullptr &&
		    std::string(required) == "required")
			FAIL() << "no terminal, though one was to be given: " << why;
		GTEST_SKIP() << why;
	}
	Outcome o = launch(program(), how);
	EXPECT_EQ(o.out, expected_system_directory());
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Command, WritesThePath,
			 testing::Combine(testing::ValuesIn(path_cases()),
					  testing::ValuesIn(outputs)),
			 [](const testing::TestParamInfo<PathCase> &i) {
				 return std::string(std::get<0>(i.param).name) + "_" +
					std::get<1>(i.param).name;
			 });

struct Failure {
	const char *name;
	Sink sink;
	Reason reason;
	bool path_written; // whether the path got out before the failure
};

void PrintTo(const Failure &f, std::ostream *os)
{
	*os << f.name;
}

class WriteFailure : public testing::TestWithParam<Failure> {};

TEST_P(WriteFailure, IsReportedWithTheReason)
{
	std::string why = unavailable(GetParam().sink);
	if (!why.empty())
		GTEST_SKIP() << why;
	Launch how;
	how.out = GetParam().sink;
	Outcome o = launch(program(), how);
	EXPECT_EQ(o.out, GetParam().path_written ? expected_system_directory() : "");
	EXPECT_EQ(o.err, std::string(write_error) + ": " + words(GetParam().reason) + line_end);
	EXPECT_EQ(o.status, 1);
}

// The last shows only when the output is closed: every byte was written.
INSTANTIATE_TEST_SUITE_P(
	Command, WriteFailure,
	testing::Values(Failure{"full_device", Sink::full, Reason::no_space, false},
			Failure{"closed", Sink::closed, Reason::bad_descriptor, false},
			Failure{"read_only", Sink::read_only, Reason::bad_descriptor, false},
			Failure{"close_fails", Sink::close_fails, Reason::io_error, true}),
	[](const testing::TestParamInfo<Failure> &i) { return std::string(i.param.name); });

} // namespace
