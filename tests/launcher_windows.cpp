// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#include "launcher.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>

const char *const line_end = "\r\n";

namespace {

[[noreturn]] void fail(const char *what)
{
	throw std::runtime_error(std::string(what) + " failed, error " +
				 std::to_string(GetLastError()));
}

// Quotes one argument so that the C runtime's parser gives it back as it
// stands.
std::string quote(const std::string &arg)
{
	if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
		return arg;
	std::string q = "\"";
	size_t slashes = 0;
	for (char c : arg) {
		if (c == '\\') {
			slashes++;
			continue;
		}
		q.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
		q += c;
		slashes = 0;
	}
	q.append(2 * slashes, '\\');
	return q + '"';
}

struct Reader {
	HANDLE pipe;
	std::string text;
};

DWORD WINAPI read_all(LPVOID data)
{
	Reader *r = static_cast<Reader *>(data);
	char buf[4096];
	DWORD n;
	while (ReadFile(r->pipe, buf, sizeof buf, &n, nullptr) != 0 && n > 0)
		r->text.append(buf, n);
	return 0;
}

void make_pipe(HANDLE &read, HANDLE &write)
{
	SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
	if (CreatePipe(&read, &write, &sa, 0) == 0)
		fail("CreatePipe");
	SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
}

HANDLE open_for_child(const char *path, DWORD disposition)
{
	SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
	return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
			   disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Wine shows the Unix root as drive Z:.
const char full_device[] = "Z:\\dev\\full";

} // namespace

Outcome launch(const std::string &program, const Launch &how)
{
	std::string line = quote(program);
	for (const std::string &a : how.args)
		line += ' ' + quote(a);

	std::string block;
	if (how.env) {
		for (const std::string &e : *how.env)
			block.append(e).push_back('\0');
		block.append(2, '\0');
	}

	HANDLE out_read = nullptr;
	HANDLE out = nullptr;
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
		throw std::runtime_error("no terminal to give a child here");
	case Sink::file:
		out = open_for_child(how.file.c_str(), CREATE_ALWAYS);
		break;
	case Sink::full:
		out = open_for_child(full_device, OPEN_EXISTING);
		break;
	case Sink::closed:
		break;
	}
	if (out == INVALID_HANDLE_VALUE)
		fail("CreateFile");
	make_pipe(err_read, err);

	STARTUPINFOA si = {};
	si.cb = sizeof si;
	si.dwFlags = STARTF_USESTDHANDLES;
	si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
	si.hStdOutput = out;
	si.hStdError = err;
	PROCESS_INFORMATION pi;
	BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
				      how.env ? block.data() : nullptr,
				      how.cwd.empty() ? nullptr : how.cwd.c_str(), &si, &pi);
	if (out != nullptr)
		CloseHandle(out);
	CloseHandle(err);
	if (started == 0)
		fail("CreateProcess");
	CloseHandle(pi.hThread);

	Reader readers[2] = {{out_read, {}}, {err_read, {}}};
	HANDLE threads[2];
	int count = 0;
	for (Reader &r : readers)
		if (r.pipe != nullptr)
			threads[count++] = CreateThread(nullptr, 0, read_all, &r, 0, nullptr);
	WaitForMultipleObjects(static_cast<DWORD>(count), threads, TRUE, INFINITE);
	for (int i = 0; i < count; i++)
		CloseHandle(threads[i]);
	for (Reader &r : readers)
		if (r.pipe != nullptr)
			CloseHandle(r.pipe);

	Outcome o;
	o.out = readers[0].text;
	o.err = readers[1].text;
	DWORD code;
	WaitForSingleObject(pi.hProcess, INFINITE);
	if (GetExitCodeProcess(pi.hProcess, &code) != 0)
		o.status = static_cast<int>(code);
	CloseHandle(pi.hProcess);
	return o;
}

std::string sibling(const std::string &name)
{
	char self[MAX_PATH];
	DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
	if (n == 0 || n == sizeof self)
		fail("GetModuleFileName");
	std::string path(self, n);
	return path.substr(0, path.find_last_of("\\/") + 1) + name + ".exe";
}

std::string expected_system_directory()
{
	char dir[MAX_PATH];
	UINT n = GetSystemDirectoryA(dir, sizeof dir);
	if (n == 0 || n >= sizeof dir)
		fail("GetSystemDirectory");
	return std::string(dir, n);
}

bool available(Sink sink)
{
	if (sink == Sink::terminal)
		return false;
	if (sink != Sink::full)
		return true;
	HANDLE h = open_for_child(full_device, OPEN_EXISTING);
	if (h == INVALID_HANDLE_VALUE)
		return false;
	CloseHandle(h);
	return true;
}

std::vector<std::string> current_environment()
{
	std::vector<std::string> env;
	char *block = GetEnvironmentStringsA();
	for (const char *e = block; *e != '\0'; e += env.back().size() + 1)
		env.emplace_back(e);
	FreeEnvironmentStringsA(block);
	return env;
}
