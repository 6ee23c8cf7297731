// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// The whole program on Linux, linked each way an executable can be, and run
// with a copy of its C library placed where the test chooses.

#include "build_config.h"
#include "failure_texts.h"
#include "launcher.h"
#include "tree.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The file of the command's C library, by its path on this machine.
std::string c_library_file()
{
	if (libc_is_loader)
		return on_this_machine(interpreter(sibling("sysdir")));
	return mapped_c_library();
}

std::string library_name()
{
	return fs::path(c_library_file()).filename().string();
}

void place_c_library(const std::string &dir)
{
	std::string file = c_library_file();
	fs::copy_file(file, dir + "/" + fs::path(file).filename().string());
}

struct Start {
	std::string program;
	Launch how;
};

// program, made to run with the copy of the C library that lies in dir.
Start with_library_in(const std::string &dir, const std::string &program)
{
	Start s;
	if (libc_is_loader) {
		// A loader started as a command loads the program itself.
		s.program = dir + "/" + library_name();
		s.how.args = {program};
		return s;
	}
	// The loader looks in LD_LIBRARY_PATH first; any the tests were
	// started with gives way.
	s.program = program;
	s.how.env = current_environment();
	std::vector<std::string> &env = *s.how.env;
	env.erase(std::remove_if(
			  env.begin(), env.end(),
			  [](const std::string &e) { return e.rfind("LD_LIBRARY_PATH=", 0) == 0; }),
		  env.end());
	s.how.target_env.push_back("LD_LIBRARY_PATH=" + dir);
	return s;
}

struct Placement {
	const char *name;
	const char *program;
	size_t length; // 0: use dir
	const char *dir;
};

void PrintTo(const Placement &p, std::ostream *os)
{
	*os << p.name;
}

class Placed : public Tree, public testing::WithParamInterface<Placement> {};

TEST_P(Placed, PrintsTheCopysDirectory)
{
	const Placement &p = GetParam();
	std::string dir = p.length != 0 ? dir_of_length(p.length) : make_dir(p.dir);
	place_c_library(dir);
	Start s = with_library_in(dir, sibling(p.program));
	Outcome o = launch(s.program, s.how);
	if (dir.size() < 260) {
		EXPECT_EQ(o.out, dir);
		EXPECT_EQ(o.err, "");
		EXPECT_EQ(o.status, 0);
	} else {
		EXPECT_EQ(o.out, "");
		EXPECT_EQ(o.err, std::string(too_long) + "\n");
		EXPECT_EQ(o.status, 1);
	}
}

INSTANTIATE_TEST_SUITE_P(
	Linux, Placed,
	testing::Values(Placement{"longest", "sysdir", 259, nullptr},
			Placement{"one_too_long", "sysdir", 260, nullptr},
			Placement{"far_too_long", "sysdir", 1000, nullptr},
			Placement{"utf8", "sysdir", 0, "syst\xc3\xa8me-\xe2\x82\xac"},
			Placement{"latin1", "sysdir", 0, "syst\xe8me"},
			// printed as data, never read as a format
			Placement{"conversions", "sysdir", 0, "100%s%n%d%%"},
			Placement{"nopie_longest", "sysdir-nopie", 259, nullptr},
			Placement{"nopie_one_too_long", "sysdir-nopie", 260, nullptr},
			Placement{"nopie_latin1", "sysdir-nopie", 0, "syst\xe8me"}),
	[](const testing::TestParamInfo<Placement> &i) { return std::string(i.param.name); });

// The loader can open a file through links whose canonical path is longer
// than PATH_MAX, but realpath cannot resolve it: the reason is reported.
TEST_F(Tree, UnresolvableLibraryPathIsReportedWithTheReason)
{
	std::string dir = dir_beyond_path_max();
	place_c_library(dir);
	Start s = with_library_in(dir, sibling("sysdir"));
	Outcome o = launch(s.program, s.how);
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(o.err,
		  std::string(cannot_determine) + ": " + words(Reason::name_too_long) + "\n");
	EXPECT_EQ(o.status, 1);
}

// A line break in the path makes some C libraries (musl) write out the
// buffer inside printf, whose failure must still come with its reason.
TEST_F(Tree, WriteFailureWithALineBreakInThePathSaysWhy)
{
	if (!unavailable(Sink::full).empty())
		GTEST_SKIP() << unavailable(Sink::full);
	std::string dir = make_dir("line\nbreak");
	place_c_library(dir);
	Start s = with_library_in(dir, sibling("sysdir"));
	s.how.out = Sink::full;
	Outcome o = launch(s.program, s.how);
	EXPECT_EQ(o.err, std::string(write_error) + ": " + words(Reason::no_space) + "\n");
	EXPECT_EQ(o.status, 1);
}

TEST_F(Tree, RelativeLibraryPathThroughALinkIsPrintedCanonical)
{
	std::string real = make_dir("real");
	place_c_library(real);
	make_dir("rel");
	fs::create_directory_symlink("../real", base + "/rel/link");
	Start s = with_library_in("rel/link", sibling("sysdir"));
	s.how.cwd = base;
	Outcome o = launch(s.program, s.how);
	EXPECT_EQ(o.out, real);
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
}

TEST(Linux, NonPositionIndependentBuildAgrees)
{
	ASSERT_EQ(read_elf(sibling("sysdir-nopie")).type, ET_EXEC)
		<< "the fixture is position-independent";

	Outcome o = launch(sibling("sysdir-nopie"), Launch{});
	EXPECT_EQ(o.out, expected_system_directory());
	EXPECT_EQ(o.status, 0);
}

// The command must be a program of the processor that these tests were
// built for and run on, under its emulator where it has one: the same ELF
// class, byte order and machine as the test program itself.
TEST(Linux, CommandIsADynamicProgramOfTheTarget)
{
	Elf self = read_elf(sibling("sysdir_tests"));
	ASSERT_EQ(self.bits, static_cast<int>(8 * sizeof(void *)));
	ASSERT_EQ(self.big_endian, __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
	ASSERT_NE(self.machine, static_cast<unsigned>(EM_NONE));

	Elf elf = read_elf(sibling("sysdir"));
	EXPECT_EQ(elf.bits, self.bits);
	EXPECT_EQ(elf.big_endian, self.big_endian);
	EXPECT_EQ(elf.machine, self.machine);
	EXPECT_EQ(elf.type, static_cast<unsigned>(ET_DYN)) << "not position-independent";
	EXPECT_TRUE(elf.dynamic);
	EXPECT_NE(elf.interp, "");
}

TEST(Linux, ClosedPipeEndsItBySignalAsAnyFilter)
{
	Launch how;
	how.out = Sink::broken;
	Outcome o = launch(sibling("sysdir"), how);
	EXPECT_EQ(o.signal, SIGPIPE);
	EXPECT_EQ(o.err, "");
}

TEST(Linux, StaticBuildHasNoCLibraryToReport)
{
	Outcome o = launch(sibling("sysdir-static"), Launch{});
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(o.err, std::string(cannot_determine) + "\n");
	EXPECT_EQ(o.status, 1);
}

} // namespace
