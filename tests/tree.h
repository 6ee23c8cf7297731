// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#ifndef SYSDIR_TESTS_TREE_H
#define SYSDIR_TESTS_TREE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A private directory under which the tests build paths of chosen shapes.
class Tree : public testing::Test {
protected:
	std::string base;
	std::vector<std::string> chain; // the short paths of dir_beyond_path_max

	void SetUp() override
	{
		namespace fs = std::filesystem;
		std::string tmpl = (fs::temp_directory_path() / "sysdir-XXXXXX").string();
		ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
		base = fs::canonical(tmpl).string();
	}

	void TearDown() override
	{
		// Deepest first, each by its short path: the canonical ones are
		// too long for the system to take.
		for (auto r = chain.rbegin(); r != chain.rend(); ++r) {
			std::filesystem::remove(*r + "/l");
			std::filesystem::remove_all(*r + "/deep");
		}
		std::filesystem::remove_all(base);
	}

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
		std::filesystem::create_directories(dir);
		EXPECT_EQ(dir.size(), length);
		return dir;
	}

	// A directory with a short path through links, whose canonical path is
	// longer than PATH_MAX.
	std::string dir_beyond_path_max()
	{
		std::string reach = base;
		std::string deep = "deep";
		for (int i = 0; i < 10; i++)
			deep += '/' + std::string(200, 'd');
		for (int level = 0; level < 3; level++) {
			chain.push_back(reach);
			std::filesystem::create_directories(std::filesystem::path(reach) / deep);
			std::filesystem::create_directory_symlink(deep, reach + "/l");
			reach += "/l";
		}
		return reach;
	}

	std::string make_dir(const std::string &name)
	{
		std::string dir = base + "/" + name;
		std::filesystem::create_directories(dir);
		return dir;
	}
};

#endif
