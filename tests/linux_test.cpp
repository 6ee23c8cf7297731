// The Linux layer, in-process and through the whole program, against a
// C library that the tests place where they choose.

#include "launcher.h"
#include "system_directory.h"
#include "system_directory_linux.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

std::string c_library_file()
{
	std::string file = expected_system_directory() + "/libc.so.6";
	if (!fs::exists(file))
		throw std::runtime_error("no " + file);
	return file;
}

// This environment, with the loader told to look in dir first, in place of
// any LD_LIBRARY_PATH the tests were started with.
Launch loading_from(const std::string &dir)
{
	Launch how;
	how.env = current_environment();
	std::vector<std::string> &env = *how.env;
	env.erase(std::remove_if(
			  env.begin(), env.end(),
			  [](const std::string &e) { return e.rfind("LD_LIBRARY_PATH=", 0) == 0; }),
		  env.end());
	env.push_back("LD_LIBRARY_PATH=" + dir);
	return how;
}

// A private directory under which the tests build paths of chosen shapes.
class Tree : public testing::Test {
protected:
	std::string base;

	void SetUp() override
	{
		std::string tmpl = (fs::temp_directory_path() / "sysdir-XXXXXX").string();
		ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
		base = fs::canonical(tmpl).string();
	}

	void TearDown() override { fs::remove_all(base); }

	// A directory whose canonical path has exactly length bytes.
	std::string dir_of_length(size_t length)
	{
		std::string dir = base;
		while (dir.size() < length) {
			size_t left = length - dir.size() - 1;
			size_t part = std::min<size_t>(left, 200);
			if (left - part == 1) // leave room for more than a slash
				part--;
			dir += '/' + std::string(part, 'd');
		}
		fs::create_directories(dir);
		EXPECT_EQ(dir.size(), length);
		return dir;
	}

	std::string make_dir(const std::string &name)
	{
		std::string dir = base + "/" + name;
		fs::create_directories(dir);
		return dir;
	}

	static std::string touch(const std::string &dir)
	{
		std::string file = dir + "/libc.so.6";
		std::ofstream created(file);
		return file;
	}

	static void place_c_library(const std::string &dir)
	{
		fs::copy_file(c_library_file(), dir + "/libc.so.6");
	}
};

// directory_of, under the contract of GetSystemDirectoryA.

TEST_F(Tree, ExactFitIsFilledAndTerminated)
{
	std::string dir = dir_of_length(259);
	char buf[260];
	EXPECT_EQ(directory_of(touch(dir).c_str(), buf, sizeof buf), 259U);
	EXPECT_EQ(std::string(buf), dir);
}

struct Short {
	size_t length;
	unsigned size;
};

void PrintTo(const Short &s, std::ostream *os)
{
	*os << s.length << "_in_" << s.size;
}

class TooSmall : public Tree, public testing::WithParamInterface<Short> {};

TEST_P(TooSmall, ReturnsTheSizeNeededAndLeavesTheBufferAlone)
{
	std::string file = touch(dir_of_length(GetParam().length));
	char buf[300];
	memset(buf, '#', sizeof buf);
	EXPECT_EQ(directory_of(file.c_str(), buf, GetParam().size), GetParam().length + 1);
	EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '#'));
}

INSTANTIATE_TEST_SUITE_P(Tree, TooSmall,
			 testing::Values(Short{260, 260}, Short{259, 259}, Short{100, 1},
					 Short{100, 0}),
			 [](const testing::TestParamInfo<Short> &i) {
				 return testing::PrintToString(i.param);
			 });

TEST_F(Tree, SizeZeroNeedsNoBuffer)
{
	EXPECT_EQ(directory_of(touch(dir_of_length(50)).c_str(), nullptr, 0), 51U);
}

TEST_F(Tree, SymbolicLinksAndRelativePathsAreResolved)
{
	std::string real = make_dir("real");
	fs::create_directory_symlink(real, base + "/link");
	touch(real);
	std::string cwd = fs::current_path().string();
	fs::current_path(base);
	char buf[260];
	unsigned n = directory_of("link/libc.so.6", buf, sizeof buf);
	fs::current_path(cwd);
	EXPECT_EQ(n, real.size());
	EXPECT_EQ(std::string(buf), real);
}

TEST_F(Tree, MissingFileFails)
{
	char buf[260];
	EXPECT_EQ(directory_of((base + "/gone/libc.so.6").c_str(), buf, sizeof buf), 0U);
}

TEST(Layer, FileInTheRootDirectory)
{
	char buf[260];
	EXPECT_EQ(directory_of("/proc", buf, sizeof buf), 1U);
	EXPECT_STREQ(buf, "/");
}

// GetSystemDirectoryA in this process.

TEST(Layer, ReportsTheRunningCLibrarysDirectory)
{
	std::string want = expected_system_directory();
	unsigned len = static_cast<unsigned>(want.size());
	char buf[300];

	memset(buf, '#', sizeof buf);
	EXPECT_EQ(GetSystemDirectoryA(buf, len), len + 1);
	EXPECT_EQ(buf[0], '#');
	EXPECT_EQ(GetSystemDirectoryA(buf, len + 1), len);
	EXPECT_EQ(std::string(buf), want);
	EXPECT_EQ(GetSystemDirectoryA(nullptr, 0), len + 1);
}

// The whole program, with its C library copied where the test wants it.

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
	Outcome o = launch(sibling(p.program), loading_from(dir));
	if (dir.size() < 260) {
		EXPECT_EQ(o.out, dir);
		EXPECT_EQ(o.err, "");
		EXPECT_EQ(o.status, 0);
	} else {
		EXPECT_EQ(o.out, "");
		EXPECT_EQ(o.err, "sysdir: system directory path is longer than 259 bytes\n");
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
			Placement{"nopie_longest", "sysdir-nopie", 259, nullptr},
			Placement{"nopie_one_too_long", "sysdir-nopie", 260, nullptr},
			Placement{"nopie_latin1", "sysdir-nopie", 0, "syst\xe8me"}),
	[](const testing::TestParamInfo<Placement> &i) { return std::string(i.param.name); });

TEST_F(Tree, RelativeLibraryPathThroughALinkIsPrintedCanonical)
{
	std::string real = make_dir("real");
	place_c_library(real);
	make_dir("rel");
	fs::create_directory_symlink("../real", base + "/rel/link");
	Launch how = loading_from("rel/link");
	how.cwd = base;
	Outcome o = launch(sibling("sysdir"), how);
	EXPECT_EQ(o.out, real);
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.status, 0);
}

TEST(Linux, NonPositionIndependentBuildAgrees)
{
	std::ifstream exe(sibling("sysdir-nopie"), std::ios::binary);
	Elf64_Ehdr header{};
	exe.read(reinterpret_cast<char *>(&header), sizeof header);
	ASSERT_EQ(header.e_type, ET_EXEC) << "the fixture is position-independent";

	Outcome o = launch(sibling("sysdir-nopie"), Launch{});
	EXPECT_EQ(o.out, expected_system_directory());
	EXPECT_EQ(o.status, 0);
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
	EXPECT_EQ(o.err, "sysdir: cannot determine the system directory\n");
	EXPECT_EQ(o.status, 1);
}

} // namespace
