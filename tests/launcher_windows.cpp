// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#include "launcher.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

// Starts a program with CreateProcess and a chosen standard output, then collects its text and
// exit code. The handles meant for the child are inheritable, and this process closes its copies
// of the pipe ends once the child runs, since the readers see the end only when no writer is left.
// Each pipe has a thread of its own; a file or the console is read back after the child has ended.
const char *const line_end = "\r\n";

namespace {

// Must directly follow the failed call, before another one replaces the thread's last error.
[[noreturn]] void fail(const char *what)
{
	throw std::runtime_error(std::string(what) + " failed, error " +
				 std::to_string(GetLastError()));
}

// Quotes one argument so that the C runtime's parser gives it back as it
// stands.
std::string quote(const std::string &arg)
{
	// An empty argument needs quotes or it would vanish from the line. Backslashes alone need
	// none, as they are special only before a quote.
	if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
		return arg;
	std::string q = "\"";
	size_t slashes = 0;
	for (char c : arg) {
		if (c == '\\') {
			slashes++;
			continue;
		}
		// Before a quote, each backslash is doubled and one more escapes the quote itself: one
		// backslash and a quote become three backslashes and a quote. Before other characters the
		// backslashes stand as they are.
		q.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
		q += c;
		slashes = 0;
	}
	// Doubled, or the last one would escape the closing quote.
	q.append(2 * slashes, '\\');
	return q + '"';
}

// Belongs to its thread while that runs; launch reads text only after waiting for the thread.
struct Reader {
	HANDLE pipe;
	std::string text;
};

DWORD WINAPI read_all(LPVOID data)
{
	Reader *r = static_cast<Reader *>(data);
	char buf[4096];
	DWORD n;
	// When the last writing handle is closed, ReadFile fails and the loop ends.
	while (ReadFile(r->pipe, buf, sizeof buf, &n, nullptr) != 0 && n > 0)
		r->text.append(buf, n);
	return 0;
}

void make_pipe(HANDLE &read, HANDLE &write)
{
	SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
	if (CreatePipe(&read, &write, &sa, 0) == 0)
		fail("CreatePipe");
	// CreatePipe made both ends inheritable; only the writing end is for the child.
	SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
}

// Returns INVALID_HANDLE_VALUE on failure, which the callers check.
HANDLE open_for_child(const char *path, DWORD disposition, DWORD access = GENERIC_WRITE)
{
	SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
	return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
			   FILE_ATTRIBUTE_NORMAL, nullptr);
}

// This process's console screen buffer, for a child to inherit.
HANDLE open_console()
{
	SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
	// Read access is needed as well, because the text is later read back from the screen buffer.
	return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
			   FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
}

// Empties the console and puts its cursor in the first cell; info is
// then the console's state.
void clear_console(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO &info)
{
	if (GetConsoleScreenBufferInfo(console, &info) == 0)
		fail("GetConsoleScreenBufferInfo");
	DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
	DWORD n = 0;
	// The second query replaces the old cursor position in info with the first cell, where the
	// child's text will start.
	if (FillConsoleOutputCharacterA(console, ' ', cells, COORD{0, 0}, &n) == 0 ||
	    SetConsoleCursorPosition(console, COORD{0, 0}) == 0 ||
	    GetConsoleScreenBufferInfo(console, &info) == 0)
		fail("clearing the console");
}

// What was written to the console from one cursor position to another, a
// line break where the cursor went on to the next line.
std::string console_text(HANDLE console, COORD from, COORD to, SHORT width)
{
	std::string text;
	for (SHORT y = from.Y; y <= to.Y; y++) {
		SHORT x = from.X;
		if (y != from.Y)
			x = 0;
		// The cell under the final cursor is not part of the text: from column 0 to column 5 of
		// one row gives five characters and no line break.
		SHORT end = y == to.Y ? to.X : width;
		std::string row(static_cast<size_t>(end - x), ' ');
		DWORD n = 0;
		if (!row.empty() &&
		    ReadConsoleOutputCharacterA(console, row.data(), static_cast<DWORD>(row.size()),
						COORD{x, y}, &n) == 0)
			fail("ReadConsoleOutputCharacter");
		row.resize(n);
		if (y != to.Y) {
			// Blanks at the end of a row cannot be told from cells never written, so they go. For
			// a wholly blank row the search gives npos, and adding 1 makes it 0, which erases
			// everything.
			row.erase(row.find_last_not_of(' ') + 1);
			row += '\n';
		}
		text += row;
	}
	return text;
}

// A new, empty file for a child's output.
std::string temporary_file()
{
	char dir[MAX_PATH];
	char name[MAX_PATH];
	DWORD n = GetTempPathA(sizeof dir, dir);
	// With 0 as the number, the call picks an unused name and creates the file.
	if (n == 0 || n >= sizeof dir || GetTempFileNameA(dir, "sd", 0, name) == 0)
		fail("GetTempFileName");
	return name;
}

// Wine shows the Unix root as drive Z:.
const char full_device[] = "Z:\\dev\\full";

} // namespace

Outcome launch(const std::string &program, const Launch &how)
{
	// The program's name leads the line because the child's runtime takes the first word as
	// argv[0].
	std::string line = quote(program);
	for (const std::string &a : how.args)
		line += ' ' + quote(a);

	std::string block;
	if (how.env) {
		for (const std::string &e : *how.env)
			block.append(e).push_back('\0');
		// Each entry has its own terminator and the block needs one more. Two are added so that an
		// empty environment, too, ends in a pair.
		block.append(2, '\0');
	}

	// Stays null for a sink without a pipe, and no reader is started for it.
	HANDLE out_read = nullptr;
	HANDLE out = nullptr;
	std::string file;
	HANDLE err_read;
	HANDLE err;
	switch (how.out) {
	case Sink::pipe:
		make_pipe(out_read, out);
		break;
	case Sink::broken:
		make_pipe(out_read, out);
		CloseHandle(out_read);
		out_read = nullptr;
		break;
	case Sink::terminal:
		out = open_console();
		break;
	case Sink::file:
		file = temporary_file();
		// The file exists already, so CREATE_ALWAYS empties it; read_only opens it as it is.
		out = open_for_child(file.c_str(), CREATE_ALWAYS);
		break;
	case Sink::read_only:
		file = temporary_file();
		out = open_for_child(file.c_str(), OPEN_EXISTING, GENERIC_READ);
		break;
	case Sink::full:
		out = open_for_child(full_device, OPEN_EXISTING);
		break;
	// The child gets a null handle as its standard output. unavailable rules out close_fails
	// beforehand.
	case Sink::closed:
	case Sink::close_fails:
		break;
	}
	if (out == INVALID_HANDLE_VALUE)
		fail("CreateFile");
	make_pipe(err_read, err);

	STARTUPINFOA si = {};
	si.cb = sizeof si;
	si.dwFlags = STARTF_USESTDHANDLES;
	// STARTF_USESTDHANDLES replaces all three handles, so the input must be passed on explicitly.
	si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
	si.hStdOutput = out;
	si.hStdError = err;
	// The child writes to an empty console from its first cell, so that
	// neither the edge nor the end of the buffer can move its text.
	CONSOLE_SCREEN_BUFFER_INFO before = {};
	if (how.out == Sink::terminal)
		clear_console(out, before);
	PROCESS_INFORMATION pi;
	BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
				      how.env ? block.data() : nullptr,
				      how.cwd.empty() ? nullptr : how.cwd.c_str(), &si, &pi);
	// An open writing end here would keep read_all waiting for ever. The console handle is kept to
	// read the screen afterwards.
	if (out != nullptr && how.out != Sink::terminal)
		CloseHandle(out);
	CloseHandle(err);
	if (started == 0)
		fail("CreateProcess");
	CloseHandle(pi.hThread);

	// Reading both at once keeps the child from blocking on one full pipe while the other is being
	// read. The first entry is standard output, the second standard error.
	Reader readers[2] = {{out_read, {}}, {err_read, {}}};
	HANDLE threads[2];
	int count = 0;
	for (Reader &r : readers) {
		if (r.pipe == nullptr)
			continue;
		threads[count] = CreateThread(nullptr, 0, read_all, &r, 0, nullptr);
		if (threads[count] == nullptr)
			fail("CreateThread");
		count++;
	}
	// count is at least 1, since standard error always has a pipe. The threads must be done before
	// their text is used.
	if (WaitForMultipleObjects(static_cast<DWORD>(count), threads, TRUE, INFINITE) ==
	    WAIT_FAILED)
		fail("WaitForMultipleObjects");
	for (int i = 0; i < count; i++)
		CloseHandle(threads[i]);
	for (Reader &r : readers)
		if (r.pipe != nullptr)
			CloseHandle(r.pipe);

	Outcome o;
	o.out = readers[0].text;
	o.err = readers[1].text;
	DWORD code;
	if (WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_FAILED)
		fail("WaitForSingleObject");
	if (how.out == Sink::terminal) {
		CONSOLE_SCREEN_BUFFER_INFO after = {};
		if (GetConsoleScreenBufferInfo(out, &after) == 0)
			fail("GetConsoleScreenBufferInfo");
		// before was taken with the cursor in the first cell, so the text runs from there to where
		// the child left the cursor.
		o.out = console_text(out, before.dwCursorPosition, after.dwCursorPosition,
				     after.dwSize.X);
		CloseHandle(out);
	}
	if (GetExitCodeProcess(pi.hProcess, &code) != 0)
		o.status = static_cast<int>(code);
	CloseHandle(pi.hProcess);
	if (!file.empty()) {
		std::ifstream in(file, std::ios::binary);
		o.out.assign(std::istreambuf_iterator<char>(in), {});
		in.close();
		DeleteFileA(file.c_str());
	}
	return o;
}

std::string sibling(const std::string &name)
{
	char self[MAX_PATH];
	DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
	// A result as long as the buffer means that the path was cut off.
	if (n == 0 || n == sizeof self)
		fail("GetModuleFileName");
	std::string path(self, n);
	// C:\b\tests.exe and the name sysdir give C:\b\sysdir.exe.
	return path.substr(0, path.find_last_of("\\/") + 1) + name + ".exe";
}

std::string expected_system_directory()
{
	char dir[MAX_PATH];
	UINT n = GetSystemDirectoryA(dir, sizeof dir);
	// A value of the buffer's size or more is the size needed, not a length.
	if (n == 0 || n >= sizeof dir)
		fail("GetSystemDirectory");
	return std::string(dir, n);
}

std::string unavailable(Sink sink)
{
	if (sink == Sink::terminal) {
		// Wine gives a program a real console when it is started in a
		// terminal; ctest starts it in none.
		HANDLE console = open_console();
		DWORD mode = 0;
		// GetConsoleMode succeeds only on a handle to a console, so opening CONOUT$ is not proof
		// enough.
		bool real = console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) != 0;
		if (console != INVALID_HANDLE_VALUE)
			CloseHandle(console);
		return real ? "" : "no console here";
	}
	if (sink == Sink::close_fails)
		return "no way here to make closing a handle fail";
	if (sink != Sink::full)
		return "";
	HANDLE h = open_for_child(full_device, OPEN_EXISTING);
	if (h == INVALID_HANDLE_VALUE)
		return "no /dev/full here";
	CloseHandle(h);
	return "";
}

std::vector<std::string> current_environment()
{
	std::vector<std::string> env;
	char *block = GetEnvironmentStringsA();
	// The strings lie end to end and an empty one closes the block. After A=1 the step is 4: three
	// characters and the terminator.
	for (const char *e = block; *e != '\0'; e += env.back().size() + 1)
		env.emplace_back(e);
	FreeEnvironmentStringsA(block);
	return env;
}
