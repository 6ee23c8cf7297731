// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

// What sysdir.exe says of itself, read back through the platform: its
// version resource, its manifest, and the header flags that turn on ASLR
// and DEP.

#include "build_config.h"
#include "failure_texts.h"
#include "launcher.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string program()
{
	return sibling("sysdir");
}

class VersionInfo : public testing::Test {
protected:
	std::vector<char> block;

	void SetUp() override
	{
		DWORD ignored = 0;
		DWORD size = GetFileVersionInfoSizeA(program().c_str(), &ignored);
		ASSERT_NE(size, 0U) << "no version resource, error " << GetLastError();
		block.resize(size);
		ASSERT_TRUE(GetFileVersionInfoA(program().c_str(), 0, size, block.data()));
	}

	std::string text(const std::string &name)
	{
		std::string key = "\\StringFileInfo\\040904B0\\" + name;
		char *value = nullptr;
		UINT length = 0;
		if (VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void **>(&value),
				   &length) == 0 ||
		    length == 0)
			return "(none)";
		return std::string(value, length - 1); // less the terminator
	}
};

TEST_F(VersionInfo, FixedVersionIsTheBuilds)
{
	VS_FIXEDFILEINFO *fixed = nullptr;
	UINT length = 0;
	ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
	ASSERT_EQ(length, sizeof *fixed);
	EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
	std::string file = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
			   std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
			   std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
			   std::to_string(LOWORD(fixed->dwFileVersionLS));
	std::string product = std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
			      std::to_string(LOWORD(fixed->dwProductVersionMS)) + "." +
			      std::to_string(HIWORD(fixed->dwProductVersionLS)) + "." +
			      std::to_string(LOWORD(fixed->dwProductVersionLS));
	// Four numbers: a release's fourth is 0, a build's between releases
	// counts its commits since the last one.
	std::string four = std::count(version, version + std::strlen(version), '.') == 3
				   ? std::string(version)
				   : std::string(version) + ".0";
	EXPECT_EQ(file, four);
	EXPECT_EQ(product, four);
	constexpr DWORD application = 1; // VFT_APP, which winver.h spells 1L
	EXPECT_EQ(fixed->dwFileType, application);
}

TEST_F(VersionInfo, TextsNameTheProgram)
{
	EXPECT_EQ(text("FileVersion"), version);
	EXPECT_EQ(text("ProductVersion"), version);
	EXPECT_EQ(text("ProductName"), "sysdir");
	EXPECT_EQ(text("OriginalFilename"), "sysdir.exe");
	EXPECT_EQ(text("LegalCopyright"), copyright);
	EXPECT_NE(text("FileDescription"), "(none)");
}

std::string manifest()
{
	HMODULE image = LoadLibraryExA(program().c_str(), nullptr,
				       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
	if (image == nullptr)
		return "(cannot load)";
	std::string text = "(none)";
	HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
	HGLOBAL loaded = found != nullptr ? LoadResource(image, found) : nullptr;
	if (loaded != nullptr)
		text.assign(static_cast<const char *>(LockResource(loaded)),
			    SizeofResource(image, found));
	FreeLibrary(image);
	return text;
}

TEST(Manifest, RunsAsInvokerOnWindows7To11)
{
	std::string m = manifest();
	EXPECT_NE(m.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << m;
	for (const char *os : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
			       "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
			       "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
			       "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) // 10 and 11
		EXPECT_NE(m.find(std::string("<supportedOS Id=\"") + os + "\"/>"),
			  std::string::npos)
			<< os;
	// The A functions must keep meaning the system's ANSI code page.
	EXPECT_EQ(m.find("activeCodePage"), std::string::npos);
}

TEST(Header, AslrAndDep)
{
	std::ifstream exe(program(), std::ios::binary);
	std::string bytes{std::istreambuf_iterator<char>(exe), {}};
	ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
	const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(bytes.data());
	ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS), bytes.size());
	// This test is built for the same processor as the program.
	const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(bytes.data() + dos->e_lfanew);
	ASSERT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR_MAGIC);
	WORD flags = nt->OptionalHeader.DllCharacteristics;
	EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
	EXPECT_TRUE(flags & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
	// High-entropy addresses exist only for 64-bit programs.
	EXPECT_EQ((flags & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA) != 0, sizeof(void *) == 8);
	// No time of the build in the header: none, as the linker leaves it,
	// or the commit's (SOURCE_DATE_EPOCH), as strip stamps a package's copy.
	const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
	DWORD commit = epoch != nullptr ? static_cast<DWORD>(std::strtoul(epoch, nullptr, 10)) : 0;
	DWORD stamp = nt->FileHeader.TimeDateStamp;
	EXPECT_TRUE(stamp == 0 || stamp == commit) << stamp;
}

// The system's own text for an error, whole, as FormatMessageA gives it.
std::string system_text(DWORD error)
{
	char text[512];
	DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
				 nullptr, error, 0, text, sizeof text, nullptr);
	return std::string(text, n);
}

// An error number of an application's own (bit 29), which has no text, and
// one with the top bit set, which a signed conversion would show negative.
constexpr DWORD unknown_error = 0x20000001;
constexpr DWORD high_error = 0xE0000001;
// ERROR_BAD_EXE_FORMAT, whose text has an insert.
constexpr DWORD bad_exe_format = 193;
// An error whose German text (86 bytes) is longer than any English one of
// Wine's (53 at most): only a run in German shows the reason's buffer too
// short.
constexpr DWORD long_in_german = 1076;
const DWORD access_denied = ERROR_ACCESS_DENIED;

TEST(SystemText, AsTheFakeServiceCasesTakeIt)
{
	std::string text = system_text(access_denied);
	ASSERT_GT(text.size(), 2U);
	// One line, ending in a line break of the system's own.
	EXPECT_EQ(text.find_first_of("\r\n"), text.size() - 2) << text;
	EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
	EXPECT_EQ(system_text(unknown_error), "");
	EXPECT_EQ(system_text(high_error), "");
	// A text with an insert, which the system fills only where asked.
	EXPECT_NE(system_text(bad_exe_format).find("%1"), std::string::npos);
}

// Run again under another language (SYSDIR_TEST_LANGUAGE names it): the
// system's texts must then be in it, or the cases prove nothing of it.
TEST(SystemText, InTheLanguageAsked)
{
	const char *language = std::getenv("SYSDIR_TEST_LANGUAGE");
	if (language == nullptr)
		GTEST_SKIP() << "no other language asked for";
	char english[512];
	DWORD n = FormatMessageA(
		FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, access_denied,
		MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), english, sizeof english, nullptr);
	ASSERT_GT(n, 0U);
	EXPECT_NE(system_text(access_denied), std::string(english, n)) << language;
	if (std::string(language) == "de") {
		EXPECT_GT(system_text(long_in_german).size(), 64U);
	}
}

struct Faked {
	std::string name;
	std::string fake; // SYSDIR_FAKE
	std::string out;
	std::string err;
	int status;
	std::string reason{}; // SYSDIR_FAKE_REASON: a system text of that length
};

void PrintTo(const Faked &f, std::ostream *os)
{
	*os << f.name;
}

// The system's text for error, less its line break.
std::string trimmed_text(DWORD error)
{
	std::string text = system_text(error);
	text.resize(text.size() > 2 ? text.size() - 2 : 0);
	return text;
}

std::vector<Faked> faked_cases()
{
	std::string fails = std::string(cannot_determine);
	// The longest path that fits with its terminator, and one byte more.
	std::string longest = "C:\\" + std::string(256, 'x');
	// A system text far longer than any of Wine's, all of which must show.
	std::string long_text;
	for (int i = 0; i < 480; i++)
		long_text += static_cast<char>('a' + i % 26);
	std::vector<Faked> cases = {
		{"without_a_reason", "fail 0", "", fails + line_end, 1},
		{"with_the_systems_reason", "fail 5", "",
		 fails + ": " + trimmed_text(access_denied) + line_end, 1},
		{"text_with_an_insert", "fail 193", "",
		 fails + ": " + trimmed_text(bad_exe_format) + line_end, 1},
		{"error_without_a_text", "fail " + std::to_string(unknown_error), "",
		 fails + ": error " + std::to_string(unknown_error) + line_end, 1},
		{"error_with_the_top_bit_set", "fail " + std::to_string(high_error), "",
		 fails + ": error 3758096385" + line_end, 1},
		{"longest_path", "path " + longest, longest, "", 0},
		{"one_byte_too_long", "path " + longest + "x", "", std::string(too_long) + line_end,
		 1},
		{"buffer_too_small", "need 261", "", std::string(too_long) + line_end, 1},
		{"conversions_in_the_path", "path C:\\100%s%n%d%%", "C:\\100%s%n%d%%", "", 0},
		{"very_long_system_text", "fail 5", "", fails + ": " + long_text + line_end, 1,
		 "480"},
	};
	if (std::getenv("SYSDIR_TEST_LANGUAGE") != nullptr)
		cases.push_back({"long_system_text", "fail " + std::to_string(long_in_german), "",
				 fails + ": " + trimmed_text(long_in_german) + line_end, 1});
	return cases;
}

class FakeService : public testing::TestWithParam<Faked> {};

TEST_P(FakeService, AnswerIsReported)
{
	Launch how;
	how.env = current_environment();
	how.env->push_back("SYSDIR_FAKE=" + GetParam().fake);
	if (!GetParam().reason.empty())
		how.env->push_back("SYSDIR_FAKE_REASON=" + GetParam().reason);
	Outcome o = launch(sibling("sysdir-fake"), how);
	EXPECT_EQ(o.out, GetParam().out);
	EXPECT_EQ(o.err, GetParam().err);
	EXPECT_EQ(o.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Windows, FakeService, testing::ValuesIn(faked_cases()),
			 [](const testing::TestParamInfo<Faked> &i) { return i.param.name; });

} // namespace
