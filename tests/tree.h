#ifndef SYSDIR_TESTS_TREE_H
#define SYSDIR_TESTS_TREE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

// A private directory under which the tests build paths of chosen shapes.
class Tree : public testing::Test {
protected:
	std::string base;

	void SetUp() override
	{
		namespace fs = std::filesystem;
		std::string tmpl = (fs::temp_directory_path() / "sysdir-XXXXXX").string();
		ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
		base = fs::canonical(tmpl).string();
	}

	void TearDown() override { std::filesystem::remove_all(base); }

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

	std::string make_dir(const std::string &name)
	{
		std::string dir = base + "/" + name;
		std::filesystem::create_directories(dir);
		return dir;
	}
};

#endif
