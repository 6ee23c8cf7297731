// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// The Linux layer in this process, under the contract of
// GetSystemDirectoryA, against directories that the tests make.

#include "launcher.h"
#include "system_directory.h"
#include "system_directory_linux.h"
#include "tree.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string touch(const std::string &dir)
{
	std::string file = dir + "/libc.so.6";
	std::ofstream created(file);
	return file;
}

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

TEST(Layer, FileInTheRootDirectory)
{
	char buf[260];
	EXPECT_EQ(directory_of("/proc", buf, sizeof buf), 1U);
	EXPECT_STREQ(buf, "/");
}

int in_the_program;

// An address inside the program itself has no library to name: that is how
// a static link shows, whatever name the loader gives the program.
TEST(Layer, NoLibraryHoldsTheProgramsOwnData)
{
	EXPECT_EQ(object_holding(&in_the_program), nullptr);
	EXPECT_EQ(object_holding(nullptr), nullptr);
	const char *libc = object_holding(stdout);
	ASSERT_NE(libc, nullptr);
	EXPECT_EQ(std::string(libc).find("libc"), std::string(libc).rfind('/') + 1) << libc;
}

// Where the loaded segments of one object lie, from its own headers.
struct Segments {
	const char *name;  // the object's file, as the loader names it
	ElfW(Addr) zeroed; // the first byte of its zero-filled data, or 0
	ElfW(Addr) end;    // the first byte past its last loaded segment, or 0
};

int find_segments(struct dl_phdr_info *info, size_t /*size*/, void *data)
{
	Segments *s = static_cast<Segments *>(data);
	if (std::strcmp(info->dlpi_name, s->name) != 0)
		return 0;
	for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
		const ElfW(Phdr) &ph = info->dlpi_phdr[i];
		if (ph.p_type != PT_LOAD)
			continue;
		ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
		if (ph.p_memsz > ph.p_filesz)
			s->zeroed = start + ph.p_filesz;
		if (start + ph.p_memsz > s->end)
			s->end = start + ph.p_memsz;
	}
	return 1;
}

// The C library's segments, as its own headers give them.
Segments c_library_segments()
{
	Segments s = {object_holding(stdout), 0, 0};
	if (s.name != nullptr)
		dl_iterate_phdr(find_segments, &s);
	return s;
}

// A segment's zero-filled tail (.bss) is as much the object's as the bytes
// that come from its file. Taken from the C library's own headers: the
// program's copy relocations would hand it a copy of the library's data.
TEST(Layer, TheCLibrarysZeroFilledDataIsTheCLibrarys)
{
	Segments libc = c_library_segments();
	ASSERT_NE(libc.name, nullptr);
	ASSERT_NE(libc.zeroed, 0U) << libc.name << " has no zero-filled data";
	// The loader gives addresses as numbers.
	// NOLINTNEXTLINE(performance-no-int-to-ptr)
	const char *holder = object_holding(reinterpret_cast<const void *>(libc.zeroed));
	ASSERT_NE(holder, nullptr);
	EXPECT_STREQ(holder, libc.name);
}

// The byte just past the C library's last segment is not the C library's:
// a segment of n bytes holds the n from its start, and no more.
TEST(Layer, TheByteAfterTheCLibraryIsNotTheCLibrarys)
{
	Segments libc = c_library_segments();
	ASSERT_NE(libc.name, nullptr);
	ASSERT_NE(libc.end, 0U) << libc.name << " has no loaded segment";
	// NOLINTNEXTLINE(performance-no-int-to-ptr)
	const char *last = object_holding(reinterpret_cast<const void *>(libc.end - 1));
	ASSERT_NE(last, nullptr);
	EXPECT_STREQ(last, libc.name);
	// NOLINTNEXTLINE(performance-no-int-to-ptr)
	const char *holder = object_holding(reinterpret_cast<const void *>(libc.end));
	EXPECT_TRUE(holder == nullptr || std::strcmp(holder, libc.name) != 0) << holder;
}

TEST_F(Tree, MissingFileSaysWhy)
{
	char buf[260];
	errno = 0;
	EXPECT_EQ(directory_of((base + "/gone/libc.so.6").c_str(), buf, sizeof buf), 0U);
	EXPECT_EQ(errno, ENOENT);
}

TEST(Layer, ReportsTheRunningCLibrarysDirectory)
{
	std::string want = this_process_system_directory();
	unsigned len = static_cast<unsigned>(want.size());
	char buf[300];

	memset(buf, '#', sizeof buf);
	EXPECT_EQ(GetSystemDirectoryA(buf, len), len + 1);
	EXPECT_EQ(buf[0], '#');
	EXPECT_EQ(GetSystemDirectoryA(buf, len + 1), len);
	EXPECT_EQ(std::string(buf), want);
	EXPECT_EQ(GetSystemDirectoryA(nullptr, 0), len + 1);
}

} // namespace
