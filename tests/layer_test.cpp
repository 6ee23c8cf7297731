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

struct Zeroed {
	const char *name;   // the object's file, as the loader names it
	ElfW(Addr) address; // the first byte of its zero-filled data, or 0
};

int find_zeroed(struct dl_phdr_info *info, size_t /*size*/, void *data)
{
	Zeroed *z = static_cast<Zeroed *>(data);
	if (std::strcmp(info->dlpi_name, z->name) != 0)
		return 0;
	for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
		const ElfW(Phdr) &ph = info->dlpi_phdr[i];
		if (ph.p_type == PT_LOAD && ph.p_memsz > ph.p_filesz)
			z->address = info->dlpi_addr + ph.p_vaddr + ph.p_filesz;
	}
	return 1;
}

// A segment's zero-filled tail (.bss) is as much the object's as the bytes
// that come from its file. Taken from the C library's own headers: the
// program's copy relocations would hand it a copy of the library's data.
TEST(Layer, TheCLibrarysZeroFilledDataIsTheCLibrarys)
{
	const char *libc = object_holding(stdout);
	ASSERT_NE(libc, nullptr);
	Zeroed z = {libc, 0};
	dl_iterate_phdr(find_zeroed, &z);
	ASSERT_NE(z.address, 0U) << libc << " has no zero-filled data";
	// The loader gives addresses as numbers.
	// NOLINTNEXTLINE(performance-no-int-to-ptr)
	const char *holder = object_holding(reinterpret_cast<const void *>(z.address));
	ASSERT_NE(holder, nullptr);
	EXPECT_STREQ(holder, libc);
}

struct End {
	const char *name;   // the object's file, as the loader names it
	ElfW(Addr) address; // the first byte past its last loaded segment
};

int find_end(struct dl_phdr_info *info, size_t /*size*/, void *data)
{
	End *e = static_cast<End *>(data);
	if (std::strcmp(info->dlpi_name, e->name) != 0)
		return 0;
	for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
		const ElfW(Phdr) &ph = info->dlpi_phdr[i];
		ElfW(Addr) end = info->dlpi_addr + ph.p_vaddr + ph.p_memsz;
		if (ph.p_type == PT_LOAD && end > e->address)
			e->address = end;
	}
	return 1;
}

// The byte just past the C library's last segment is not the C library's:
// a segment of n bytes holds the n from its start, and no more.
TEST(Layer, TheByteAfterTheCLibraryIsNotTheCLibrarys)
{
	const char *libc = object_holding(stdout);
	ASSERT_NE(libc, nullptr);
	End e = {libc, 0};
	dl_iterate_phdr(find_end, &e);
	ASSERT_NE(e.address, 0U) << libc << " has no loaded segment";
	// NOLINTNEXTLINE(performance-no-int-to-ptr)
	const char *last = object_holding(reinterpret_cast<const void *>(e.address - 1));
	ASSERT_NE(last, nullptr);
	EXPECT_STREQ(last, libc);
	// NOLINTNEXTLINE(performance-no-int-to-ptr)
	const char *holder = object_holding(reinterpret_cast<const void *>(e.address));
	EXPECT_TRUE(holder == nullptr || std::strcmp(holder, libc) != 0) << holder;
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
