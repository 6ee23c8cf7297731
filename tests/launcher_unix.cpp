// SPDX-FileCopyrightText: 2026 The sysdir developers
// SPDX-License-Identifier: ISC

#include "launcher.h"

#include "build_config.h"

#include <elf.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

// Runs a program in a forked child with the chosen kind of standard output and gathers what it
// wrote and how it ended. launch prepares the strings and opens pipes, terminal or temporary file
// before the fork, where a failure can still throw; the child then only connects descriptors and
// executes. drain reads both streams while it waits for the child, so neither can fill up and
// block it. The remaining functions read ELF headers and this process's memory map to tell where
// the C library lies.
const char *const line_end = "\n";

namespace {

// Reads errno at the throw, so it must follow the failed call with nothing between that could
// change it.
[[noreturn]] void fail(const char *what)
{
	throw std::system_error(errno, std::generic_category(), what);
}

// Reads the child's output until both ends are closed and it has ended. A
// terminal that the child never opened gives no end of file: once the child
// has ended, a tenth of a second with nothing to read ends it too.
int drain(int out, int err, pid_t pid, Outcome &o)
{
	// poll skips a negative descriptor, so a sink without a reading end can keep its place in the
	// array.
	pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
	std::string *dest[2] = {&o.out, &o.err};
	int open = (out >= 0 ? 1 : 0) + (err >= 0 ? 1 : 0);
	int status = 0;
	bool ended = false;

	for (;;) {
		if (!ended) {
			// While an end is open the wait must not block: the child may itself be waiting for
			// room in a pipe. With both closed, waiting is all that is left.
			pid_t r = waitpid(pid, &status, open > 0 ? WNOHANG : 0);
			if (r < 0 && errno != EINTR)
				fail("waitpid");
			// Once set, waitpid is not called again; the child is reaped and a second call would
			// fail.
			ended = r == pid;
		}
		if (open == 0 && ended)
			return status;
		// Only an interrupted wait gets here, so it is simply tried again.
		if (open == 0)
			continue;
		// The timeout also brings the loop back to waitpid when the child is silent.
		int ready = poll(fds, 2, 100);
		if (ready < 0) {
			if (errno == EINTR)
				continue;
			fail("poll");
		}
		// The child had ended before this poll began, so nothing it wrote can still be on its way.
		if (ready == 0 && ended)
			break;
		// Any event leads to a read, a hang-up too: the read hands over what is left first and
		// reports the end afterwards.
		for (int i = 0; i < 2; i++) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buf[4096];
			ssize_t n = read(fds[i].fd, buf, sizeof buf);
			if (n > 0) {
				dest[i]->append(buf, static_cast<size_t>(n));
			} else if (n == 0 || errno != EINTR) { // EIO: a terminal's far end closed
				close(fds[i].fd);
				fds[i].fd = -1;
				open--;
			}
		}
	}
	// Only a descriptor that never reported its end is still open here.
	for (const pollfd &f : fds)
		if (f.fd >= 0)
			close(f.fd);
	return status;
}

// The processor's system call interface, as seccomp names it; 0 where the
// tests know none.
constexpr uint32_t audit_arch =
#if defined(__x86_64__)
	AUDIT_ARCH_X86_64;
#elif defined(__i386__)
	AUDIT_ARCH_I386;
#elif defined(__aarch64__)
	AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
	AUDIT_ARCH_ARM;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	AUDIT_ARCH_PPC64LE;
#elif defined(__s390x__)
	AUDIT_ARCH_S390X;
#elif defined(__riscv) && __riscv_xlen == 64
	AUDIT_ARCH_RISCV64;
#else
	0;
#endif

// Makes close(1) fail with EIO from here on, this process and what it
// executes, and lets every other call through; -1 where it cannot.
int fail_closing_standard_output()
{
	// A filter loads 32-bit words, while each argument takes 64 bits. The half that holds a small
	// descriptor number comes first on little-endian machines and four bytes later on big-endian
	// ones.
	constexpr uint32_t low_half =
		offsetof(seccomp_data, args[0]) +
		(__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? sizeof(uint32_t) : 0);
	// The two numbers closing each jump say how many instructions to skip on a match and on a
	// mismatch. A call other than close skips three and lands on the final ALLOW; close of a
	// descriptor other than 1 skips one and lands there too.
	sock_filter filter[] = {
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
		// Another interface numbers its calls otherwise.
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, audit_arch, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 3),
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, low_half),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 1, 0, 1),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
	// cppcheck-suppress knownConditionTrueFalse ; it knows no processor
	if (audit_arch == 0) {
		// unavailable passes errno on as an exit status, where 0 would mean that the filter went
		// in.
		errno = ENOSYS;
		return -1;
	}
	// Without this the kernel refuses a filter from an unprivileged process.
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) < 0)
		return -1;
	return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// The result points into the strings of v, so v must outlive it and stay unchanged. The null
// pointer at the end is what execve stops at.
std::vector<char *> pointers(const std::vector<std::string> &v)
{
	std::vector<char *> p;
	p.reserve(v.size() + 1);
	std::transform(v.begin(), v.end(), std::back_inserter(p),
		       [](const std::string &s) { return const_cast<char *>(s.c_str()); });
	p.push_back(nullptr);
	return p;
}

} // namespace

// Only failures on this side of the fork throw. A child that cannot set up its output, directory
// or filter exits with 126, and one that cannot execute the program with 127; the caller sees
// either as the status.
Outcome launch(const std::string &program, const Launch &how)
{
	std::vector<std::string> argv;
	for (const char *const *e = emulator; *e != nullptr; e++)
		argv.emplace_back(*e);
	std::vector<std::string> environment = how.env ? *how.env : current_environment();
	// With an emulator, target_env T=1, program P and argument a, the line becomes the emulator's
	// words, -E, T=1, P, a. The options must precede P, since what follows it belongs to P.
	for (const std::string &v : how.target_env) {
		if (argv.empty()) {
			environment.push_back(v);
		} else { // qemu-user sets it for the program alone
			argv.emplace_back("-E");
			argv.push_back(v);
		}
	}
	argv.push_back(program);
	argv.insert(argv.end(), how.args.begin(), how.args.end());
	// Taken only now that both lists are complete: a later push_back could move the strings.
	std::vector<char *> args = pointers(argv);
	std::vector<char *> env = pointers(environment);
	char **envp = env.data();

	// The first is this process's reading end, the second the child's; -1 marks one that does not
	// exist, and the cleanup and drain rely on it.
	int out[2] = {-1, -1};
	int err[2];
	bool piped =
		how.out == Sink::pipe || how.out == Sink::broken || how.out == Sink::close_fails;
	// Close-on-exec drops the original descriptors at execve; the copies that dup2 makes on 1 and
	// 2 do not carry the flag and stay.
	if (piped && pipe2(out, O_CLOEXEC) < 0)
		fail("pipe");
	if (how.out == Sink::broken) {
		// Closed before the fork, so that no process holds a reader when the child writes.
		close(out[0]);
		out[0] = -1;
	}
	std::string terminal;
	if (how.out == Sink::terminal) {
		out[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
		if (out[0] < 0 || grantpt(out[0]) < 0 || unlockpt(out[0]) < 0)
			fail("posix_openpt");
		terminal = ptsname(out[0]);
	}
	std::string file;
	if (how.out == Sink::file || how.out == Sink::read_only) {
		file = (std::filesystem::temp_directory_path() / "sysdir-out-XXXXXX").string();
		// mkstemp replaces the X's in place, so file then holds the real name. The child opens it
		// anew in the mode its sink needs.
		int fd = mkstemp(file.data());
		if (fd < 0)
			fail("mkstemp");
		close(fd);
	}
	if (pipe2(err, O_CLOEXEC) < 0)
		fail("pipe");

	pid_t pid = fork();
	if (pid < 0)
		fail("fork");
	if (pid == 0) {
		int fd = -1;
		switch (how.out) {
		case Sink::pipe:
		case Sink::broken:
		case Sink::close_fails:
			fd = out[1];
			break;
		case Sink::terminal:
			// Opened in the child alone: if this process held the terminal's far end too, its
			// closing would not show on the master side.
			fd = open(terminal.c_str(), O_WRONLY | O_NOCTTY);
			break;
		case Sink::file:
			fd = open(file.c_str(), O_WRONLY | O_TRUNC);
			break;
		case Sink::read_only:
			fd = open(file.c_str(), O_RDONLY);
			break;
		case Sink::full:
			fd = open("/dev/full", O_WRONLY);
			break;
		case Sink::closed:
			break;
		}
		// A sink that could not be opened ends the child, which would otherwise write to the test
		// runner's own output.
		if (fd >= 0)
			dup2(fd, 1);
		else if (how.out == Sink::closed)
			close(1);
		else
			_exit(126);
		dup2(err[1], 2);
		// As a shell would start it, whatever this test runner ignores.
		(void)signal(SIGPIPE, SIG_DFL);
		// A relative program path is looked up from this new directory.
		if (!how.cwd.empty() && chdir(how.cwd.c_str()) < 0)
			_exit(126);
		if (how.out == Sink::close_fails && fail_closing_standard_output() < 0)
			_exit(126);
		execve(args[0], args.data(), envp);
		// _exit leaves alone the runner's exit handlers and the buffered output that the fork
		// copied.
		_exit(127);
	}

	Outcome o;
	// While this process holds a writing end, the pipe has no end of file and drain would not
	// finish.
	if (out[1] >= 0)
		close(out[1]);
	close(err[1]);
	int status = drain(out[0], err[0], pid, o);
	// The child has been reaped, so the file is complete. For read_only it is still as empty as
	// mkstemp made it.
	if (!file.empty()) {
		std::ifstream in(file, std::ios::binary);
		o.out.assign(std::istreambuf_iterator<char>(in), {});
		in.close();
		std::filesystem::remove(file);
	}
	if (WIFEXITED(status))
		o.status = WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		o.signal = WTERMSIG(status);
	return o;
}

std::string sibling(const std::string &name)
{
	char self[4096];
	// readlink adds no terminator; the length alone bounds the path.
	ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
	if (n < 0)
		fail("readlink /proc/self/exe");
	std::string path(self, static_cast<size_t>(n));
	return path.substr(0, path.rfind('/') + 1) + name;
}

Elf read_elf(const std::string &program)
{
	std::ifstream exe(program, std::ios::binary);
	// A file that cannot be opened yields an empty image and is rejected as not ELF.
	std::string image{std::istreambuf_iterator<char>(exe), {}};
	if (image.size() < EI_NIDENT || image.compare(0, SELFMAG, ELFMAG) != 0)
		throw std::runtime_error("not an ELF file: " + program);
	Elf elf;
	elf.bits = image[EI_CLASS] == ELFCLASS32 ? 32 : 64;
	elf.big_endian = image[EI_DATA] == ELFDATA2MSB;
	// An unsigned field of the file's width and byte order.
	auto field = [&](uint64_t at, int bytes) -> uint64_t {
		if (at + static_cast<uint64_t>(bytes) > image.size())
			throw std::runtime_error("truncated ELF file: " + program);
		uint64_t v = 0;
		for (int i = 0; i < bytes; i++) {
			// Takes the most significant byte first. Bytes 01 02 read as 0x0102 in a big-endian
			// file; in a little-endian one from runs 1, 0 and gives 0x0201.
			int from = elf.big_endian ? i : bytes - 1 - i;
			v = v << 8 |
			    static_cast<unsigned char>(image[at + static_cast<uint64_t>(from)]);
		}
		return v;
	};
	const bool wide = elf.bits == 64;
	const int word = wide ? 8 : 4;
	// These two sit at the same offsets in both classes; the address-sized fields that follow
	// shift the later ones.
	elf.type = static_cast<unsigned>(field(16, 2));
	elf.machine = static_cast<unsigned>(field(18, 2));
	uint64_t phoff = field(wide ? 32 : 28, word);
	uint64_t phentsize = field(wide ? 54 : 42, 2);
	uint64_t phnum = field(wide ? 56 : 44, 2);
	for (uint64_t i = 0; i < phnum; i++) {
		uint64_t ph = phoff + i * phentsize;
		uint64_t type = field(ph, 4);
		// p_offset and p_filesz sit in different places in the two classes.
		uint64_t offset = field(ph + (wide ? 8 : 4), word);
		uint64_t size = field(ph + (wide ? 32 : 16), word);
		if (type == PT_DYNAMIC)
			elf.dynamic = true;
		// The name ends at its first zero byte, which c_str guarantees at the latest at the end of
		// the image.
		if (type == PT_INTERP && offset + size <= image.size())
			elf.interp = std::string(image.c_str() + offset);
	}
	return elf;
}

std::string interpreter(const std::string &program)
{
	std::string interp = read_elf(program).interp;
	if (interp.empty())
		throw std::runtime_error("no interpreter in " + program);
	// Resolves symbolic links and throws if the interpreter does not exist.
	return std::filesystem::canonical(interp).string();
}

std::string expected_system_directory()
{
	// The command's C library is not this process's: it is the program's
	// interpreter.
	if (libc_is_loader) {
		std::string libc = interpreter(sibling("sysdir"));
		return libc.substr(0, libc.rfind('/'));
	}
	return this_process_system_directory();
}

std::string this_process_system_directory()
{
	std::string file = mapped_c_library();
	const std::string root = emulated_root;
	// With root /r, /r/lib/libc.so.6 becomes /lib/libc.so.6 and the result is /lib. Comparing with
	// the slash included keeps /r2/lib from matching.
	if (!root.empty() && file.compare(0, root.size() + 1, root + "/") == 0)
		file.erase(0, root.size());
	return file.substr(0, file.rfind('/'));
}

std::string mapped_c_library()
{
	// The kernel names each mapped file by its canonical path on this
	// machine, where an emulator's root is a directory.
	std::ifstream maps("/proc/self/maps");
	std::string line;
	while (std::getline(maps, line)) {
		// The fields before the path contain no slash; lines without one are anonymous or special
		// mappings.
		size_t path = line.find('/');
		if (path == std::string::npos)
			continue;
		std::string file = line.substr(path);
		std::string base = file.substr(file.rfind('/') + 1);
		// Accepts names such as libc.so.6 and libc-2.31.so, but not libcrypto.so.
		if (base.rfind("libc.so", 0) == 0 || base.rfind("libc-", 0) == 0)
			return file;
	}
	throw std::runtime_error("no C library in /proc/self/maps");
}

std::string on_this_machine(const std::string &path)
{
	// A relative path, or an empty one, comes back unchanged.
	return path[0] == '/' ? emulated_root + path : path;
}

std::string unavailable(Sink sink)
{
	if (sink == Sink::full && access("/dev/full", W_OK) != 0)
		return "no /dev/full here";
	if (sink != Sink::close_fails)
		return "";
	// Tried in a child of its own: the filter cannot be taken back. qemu-user
	// refuses to install one.
	pid_t pid = fork();
	if (pid < 0)
		fail("fork");
	if (pid == 0)
		_exit(fail_closing_standard_output() < 0 ? errno : 0);
	int status;
	while (waitpid(pid, &status, 0) < 0)
		if (errno != EINTR)
			fail("waitpid");
	// The filter kills on a foreign call interface, which shows here as a signal instead of an
	// exit.
	if (!WIFEXITED(status))
		return "the seccomp filter ended the process that installed it";
	if (WEXITSTATUS(status) == 0)
		return "";
	return std::string("cannot install a seccomp filter here (qemu-user refuses them): ") +
	       strerror(WEXITSTATUS(status));
}

std::vector<std::string> current_environment()
{
	std::vector<std::string> env;
	for (char **e = environ; *e != nullptr; e++)
		env.emplace_back(*e);
	return env;
}
