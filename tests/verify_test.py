#!/usr/bin/python3 -I
# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
"""packaging/verify's cases, each a rule and the forgery that it refuses.

  SYSDIR_VERIFY_RELEASES=WORK tests/verify_test.py [-v] [CASE...]

WORK is .ci/stages/release's folder, after its two releases and before anything
signs them: WORK/one is the first clone, tagged v<version> by its release
commit (an annotated tag, unsigned), with its release in WORK/one/dist,
and WORK/elsewhere/<a longer path>/second/dist is the second clone's
release of the same commit, a build to compare. Each case is one change to a copy of them, made in a scratch
folder under WORK that is removed afterwards. The pure functions have
tables of their own. One case runs by its name, as
  tests/verify_test.py Derived.test_epoch_forged
and --list prints every case's name, for the house's harness (.ci/cases),
where each is a ctest case of its own; --list-release-free those of the
tables of pure functions, which run without WORK, while every other case
is skipped there (and the harness counts a skip as a failure).
"""

import hashlib
import importlib.machinery
import importlib.util
import os
import re
import resource
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
import unittest.mock
import zlib

import hypothesis

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load_verify():
    # No __pycache__ beside packaging/verify: the tests write only in WORK.
    sys.dont_write_bytecode = True
    path = os.path.join(HERE, "packaging", "verify")
    loader = importlib.machinery.SourceFileLoader("verify", path)
    found = importlib.util.spec_from_loader("verify", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


V = load_verify()
URL = "https://sysdir.example"
WORK = os.environ.get("SYSDIR_VERIFY_RELEASES")
ONE = os.path.join(WORK, "one") if WORK else None
# .ci/stages/release's second clone, at a longer path than the first.
LONGER = "a-path-longer-than-the-first-that-the-release-must-not-show/in/any/file"
SECOND = os.path.join(WORK, "elsewhere", LONGER, "second", "dist") if WORK else None
SCRATCH = None
# The memory that the verifier may take on any input: its largest file's
# and a margin.
PEAK = V.MAX_FILE + (64 << 20)
# Runs argv[2:] and writes the largest resident size, in KiB, of it or any
# of its children into argv[1]; exits as it did.
PEAK_OF = """import resource, subprocess, sys
code = subprocess.run(sys.argv[2:]).returncode
with open(sys.argv[1], "w") as f:
    f.write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
sys.exit(code)
"""
BASE = None
GNUPGHOME = None


class Keys(dict):
    """The throwaway keys, each made when a case first asks for it, so
    that one case run alone makes only its own."""

    kinds = {"tag": ("tagger", {}), "stranger": ("stranger", {}), "rebuilder": ("rebuilder", {}),
             # A key that expired a year ago: made, and used, at a faked time.
             "expired": ("expired", {"faked": "20250101T000000", "expire": "1d"})}

    def __missing__(self, kind):
        name, how = self.kinds[kind]
        self[kind] = new_key(name, **how)
        return self[kind]


KEYS = Keys()


def sh(script, *args, cwd=None, env=None, input=None):
    """A bash script with the release's helpers (the fixture's own), its
    output as bytes; a failure fails the case."""
    done = subprocess.run(["bash", "--norc", "--noprofile", "-c",
                           "set -euo pipefail\n. \"$HELPERS\"\n" + script, "bash", *args],
                          cwd=cwd, input=input, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=dict(env or os.environ, HELPERS=os.path.join(BASE, "packaging/dist-files.sh"),
                                   GNUPGHOME=GNUPGHOME or "", LC_ALL="C"))
    if done.returncode != 0:
        raise AssertionError(f"{script!r} failed: {done.stderr.decode(errors='replace')}")
    return done.stdout


def gpg(*args, input=None):
    return subprocess.run(["gpg", "--batch", "--no-tty", "--quiet", *args], input=input, check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=dict(os.environ, GNUPGHOME=GNUPGHOME)).stdout


def new_key(name, *, faked=None, expire="1d"):
    extra = [f"--faked-system-time={faked}"] if faked else []
    gpg(*extra, "--passphrase", "", "--quick-gen-key", f"{name} <{name}@sysdir.invalid>", "ed25519", "sign",
        expire)
    listed = gpg("--with-colons", "--list-secret-keys", f"{name}@sysdir.invalid").decode()
    return re.search(r"^fpr:+([0-9A-F]+):", listed, re.M).group(1)


def new_subkey(name):
    """A primary key that certifies alone and its one signing subkey:
    (primary, subkey)."""
    primary = new_key(name)
    gpg("--passphrase", "", "--quick-add-key", primary, "ed25519", "sign", "1d")
    listed = gpg("--with-colons", "--list-secret-keys", primary).decode()
    fprs = re.findall(r"^fpr:+([0-9A-F]+):", listed, re.M)
    return primary, fprs[1]


def setUpModule():
    global SCRATCH, BASE, GNUPGHOME
    # Without the releases, the cases that read them are skipped, each
    # class by itself (released, below); the tables run.
    if not WORK:
        return
    SCRATCH = tempfile.mkdtemp(prefix="verify-cases.", dir=WORK)
    # The first clone, its tag made again as the release commit made it
    # (annotated, unsigned), whatever has signed the fixture's since.
    BASE = os.path.join(SCRATCH, "base")
    subprocess.run(["git", "clone", "-q", ONE, BASE], check=True)
    v = version()
    commit = subprocess.run(["git", "-C", BASE, "rev-parse", f"refs/tags/v{v}^{{commit}}"], check=True,
                            stdout=subprocess.PIPE, text=True).stdout.strip()
    subprocess.run(["git", "-C", BASE, "-c", "user.name=sysdir CI", "-c", "user.email=ci@sysdir.invalid",
                    "tag", "-f", "-a", "--no-sign", "-m", f"Release {v}", f"v{v}", commit], check=True,
                   stdout=subprocess.DEVNULL)
    # Short: gpg-agent's sockets lie in it.
    GNUPGHOME = tempfile.mkdtemp(prefix="g")
    V.ENV["GNUPGHOME"] = GNUPGHOME


def tearDownModule():
    if GNUPGHOME:
        subprocess.run(["gpgconf", "--kill", "all"], env=dict(os.environ, GNUPGHOME=GNUPGHOME))
        shutil.rmtree(GNUPGHOME, ignore_errors=True)
    if SCRATCH:
        shutil.rmtree(SCRATCH, ignore_errors=True)


def revoke(fpr):
    cert = os.path.join(GNUPGHOME, "openpgp-revocs.d", fpr + ".rev")
    with open(cert) as f:
        # gpg writes it with a colon before the armour, against an import by mistake.
        text = f.read().replace(":-----BEGIN PGP PUBLIC KEY BLOCK-----", "-----BEGIN PGP PUBLIC KEY BLOCK-----")
    gpg("--import", input=text.encode())


def version():
    with open(os.path.join(ONE, "dist", "SHA256SUMS")) as f:
        return re.search(r"  sysdir-([0-9.]+)\.buildinfo$", f.read(), re.M).group(1)


def read(p):
    with open(p, "rb") as f:
        return f.read()


def write(p, data):
    with open(p, "wb") as f:
        f.write(data)


class Case(unittest.TestCase):
    """A copy of the fixture's release, and the verifier run on it."""

    def setUp(self):
        self.v = version()
        self.tgz = f"sysdir-{self.v}.tar.gz"
        self.info = f"sysdir-{self.v}.buildinfo"
        self.deb = f"sysdir_{self.v}_amd64.deb"
        self.d = self.copy(os.path.join(ONE, "dist"), "dist")
        self.clone = BASE

    def copy(self, src, name):
        d = tempfile.mkdtemp(prefix=name + ".", dir=SCRATCH)
        os.rmdir(d)
        shutil.copytree(src, d, symlinks=True)
        self.addCleanup(shutil.rmtree, d, True)
        return d

    def new_clone(self):
        c = tempfile.mkdtemp(prefix="clone.", dir=SCRATCH)
        os.rmdir(c)
        subprocess.run(["git", "clone", "-q", BASE, c], check=True)
        self.addCleanup(shutil.rmtree, c, True)
        self.clone = c
        return c

    def git(self, *args, env=None, input=None):
        return subprocess.run(["git", "-C", self.clone, "-c", "user.name=sysdir CI",
                               "-c", "user.email=ci@sysdir.invalid", *args], check=True, input=input,
                              stdout=subprocess.PIPE, env=dict(os.environ, GNUPGHOME=GNUPGHOME, **(env or {}))
                              ).stdout.decode().strip()

    def run_verify(self, dist, *args, keep=None, url=URL):
        o = V.parse([*args, *(["--keep", keep] if keep else []), "--url-base", url, dist])
        work = tempfile.mkdtemp(prefix="work.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, work, True)
        said = []
        cwd = os.getcwd()
        os.chdir(self.clone)
        try:
            facts = V.verify(o, work, said.append)
            if keep:
                V.keep(facts, keep)
            return facts, said
        finally:
            os.chdir(cwd)

    def passes(self, *args, dist=None, keep=None):
        try:
            return self.run_verify(dist or self.d, *args, keep=keep)
        except V.Refused as r:
            self.fail(f"refused: {r}")

    def refused(self, text, *args, dist=None, url=URL):
        with self.assertRaises(V.Refused) as caught:
            self.run_verify(dist or self.d, *args, url=url)
        said = "\n".join([str(caught.exception), *caught.exception.details])
        self.assertIn(text, said)
        return said

    def command(self, text, *args, dist=None):
        """packaging/verify run as a program on dist, as the signer runs it:
        refused with one line that holds text, in no more memory than a
        release's largest file and a margin: the peak of the verifier or
        of any of its children, as a small parent of its own reports it
        (a child forked from this process would count this one's pages)."""
        cmd = [os.path.join(HERE, "packaging/verify"), "--tag-unsigned", *args, "--url-base", URL, dist or self.d]
        out = tempfile.mkdtemp(prefix="out.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, out, True)
        peak = os.path.join(out, "peak")
        with open(os.path.join(out, "stdout"), "wb") as o, open(os.path.join(out, "stderr"), "wb") as e:
            done = subprocess.run(["/usr/bin/python3", "-I", "-c", PEAK_OF, peak, *cmd], cwd=self.clone,
                                  env=dict(os.environ, GNUPGHOME=GNUPGHOME), stdout=o, stderr=e)
        said = read(os.path.join(out, "stderr")).decode(errors="replace")
        self.peak = int(read(peak)) << 10
        self.assertEqual(done.returncode, 1, said)
        self.assertRegex(said, r"\Averify: [^\n]*" + re.escape(text) + r"[^\n]*\n\Z")
        self.assertLess(self.peak, PEAK, f"a peak of {self.peak >> 20} MiB")
        if os.environ.get("PEAKS"):
            print(f"\n{self.id()}: {self.peak >> 20} MiB", file=sys.stderr)
        return said

    # Changes to the copy.

    def sums(self, d=None):
        sh("write_sums", cwd=d or self.d)

    def field(self, name, value, d=None):
        """The .buildinfo's NAME line set to VALUE (None: removed)."""
        p = os.path.join(d or self.d, self.info)
        lines = read(p).decode().split("\n")
        at = [i for i, line in enumerate(lines) if line.startswith(name + ":")]
        self.assertEqual(len(at), 1, name)
        if value is None:
            del lines[at[0]]
        else:
            lines[at[0]] = f"{name}: {value}"
        write(p, "\n".join(lines).encode())

    def epoch(self):
        return re.search(rb"^Source-Date-Epoch: ([0-9]+)$", read(os.path.join(self.d, self.info)), re.M).group(1).decode()

    def tar(self, rev="HEAD", epoch=None):
        """The tag's tar stream, as the release writes it, from self.clone."""
        m = tempfile.mkdtemp(prefix="members.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, m, True)
        return sh('write_tarball_members "$1" "$2" "$3"; source_tar "$4" "$2" "$1"', m, self.v,
                  epoch or self.epoch(), rev, cwd=self.clone)

    def tarball(self, tar):
        write(os.path.join(self.d, self.tgz), gzip9n(tar))
        self.sums()

    def commit_at(self, message, later=0):
        """Every change of self.clone committed at the release's time (or
        seconds later)."""
        when = f"@{int(self.epoch()) + later} +0000"
        self.git("commit", "-qam", message, env={"GIT_COMMITTER_DATE": when, "GIT_AUTHOR_DATE": when})

    def forged_other(self, later=0):
        """Another commit, of another tree, at the release's time (or later)."""
        p = os.path.join(self.clone, "README.md")
        write(p, read(p) + b"mallory\n")
        self.commit_at("mallory", later)
        forged = self.git("rev-parse", "HEAD")
        self.git("reset", "-q", "--hard", "HEAD~1")
        return forged

    def signed(self, key, *, signers=None, faked=None, rebuilt=None):
        """The copy made a signed release: its .signinfo names key, and its
        .asc files are signed by signers (key alone where not given)."""
        text = read(os.path.join(self.d, self.info)).decode()
        commit = re.search(r"^Commit: (.*)$", text, re.M).group(1)
        targets = re.search(r"^Targets: (.*)$", text, re.M).group(1)
        block = rebuilt or ["Rebuilt: 3, each listing the same files with the same hashes; their SHA256SUMS' hashes:",
                            " " + "1" * 64, " " + "2" * 64, " " + "3" * 64]
        lines = ["Source: sysdir", f"Version: {self.v}", f"Commit: {commit}", f"Signing-Key: {key}",
                 f"Targets: {targets}", *block, "Signed-With:", " gpg: gpg (GnuPG) 2.2.40"]
        write(os.path.join(self.d, f"sysdir-{self.v}.signinfo"), ("\n".join(lines) + "\n").encode())
        self.sums()
        extra = [f"--faked-system-time={faked}"] if faked else []
        users = [a for k in (signers or [key]) for a in ("--local-user", k + "!")]
        for f in ("SHA256SUMS", self.tgz):
            write(os.path.join(self.d, f + ".asc"),
                  gpg(*extra, *users, "--armor", "--detach-sign", input=read(os.path.join(self.d, f))))

    def forged_commit(self, path, old, new):
        """A clone whose tag v<version> is one commit more, changing path's
        old text to new, at the release's time; the copy's tarball and
        .buildinfo are that commit's."""
        c = self.new_clone()
        p = os.path.join(c, path)
        text = read(p)
        self.assertIn(old, text)
        write(p, text.replace(old, new, 1))
        self.commit_at("forged")
        self.git("tag", "-f", "-a", "--no-sign", "-m", "forged", f"v{self.v}")
        self.field("Commit", self.git("rev-parse", "HEAD"))
        self.tarball(self.tar())


def gzip9n(data):
    return subprocess.run(["gzip", "-9n"], input=data, stdout=subprocess.PIPE, check=True).stdout


def gunzip(data):
    return subprocess.run(["gzip", "-dc"], input=data, stdout=subprocess.PIPE, check=True).stdout


def sealed(h):
    h[148:156] = b" " * 8
    h[148:156] = b"%06o\0 " % sum(h)
    return h


def tar_forged(kind, data):
    """A tar stream with one fault of kind planted, every other byte kept:
    byte (one byte of src/main.cpp), mode (src/main.cpp 0775), owner
    (every member uid 1000 "mallory"), twice (an attacker's src/main.cpp
    before the real one), after-end (a member after the end)."""
    data = bytearray(data)
    members, pos = [], 0
    while pos + 512 <= len(data) and data[pos:pos + 512] != bytes(512):
        h = data[pos:pos + 512]
        size = int(bytes(h[124:136]).strip(b"\0 ") or b"0", 8)
        members.append((pos, bytes(h[0:100]).rstrip(b"\0").decode(), h[156:157], size))
        pos += 512 + -(-size // 512) * 512
    at, name, _, size = [m for m in members if m[1].endswith("/src/main.cpp")][0]
    if kind == "byte":
        i = data.index(b"return", at + 512, at + 512 + size)
        data[i:i + 6] = b"rEturn"
    elif kind == "mode":
        data[at:at + 512] = sealed(bytearray(data[at:at + 100] + b"%07o\0" % 0o775 + data[at + 108:at + 512]))
    elif kind == "owner":
        for at, _, flag, _ in members:
            if flag == b"g":
                continue
            h = bytearray(data[at:at + 512])
            h[108:116] = b"%07o\0" % 1000
            h[116:124] = b"%07o\0" % 1000
            h[265:297] = b"mallory".ljust(32, b"\0")
            h[297:329] = b"mallory".ljust(32, b"\0")
            data[at:at + 512] = sealed(h)
    elif kind == "twice":
        evil = bytearray(data[at:at + 512 + -(-size // 512) * 512])
        evil[512:512 + 13] = b"/* mallory */"
        data[at:at] = evil
    elif kind == "after-end":
        h = bytearray(data[at:at + 512])
        h[0:100] = name.replace("src/main.cpp", "evil.sh").encode().ljust(100, b"\0")
        h[124:136] = b"%011o\0" % 512
        data += sealed(h) + b"echo mallory\n".ljust(512, b"\0") + bytes(1024)
    return bytes(data)


def gzip_member(deflated, tar, header=b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", isize=None):
    return header + deflated + struct.pack("<II", zlib.crc32(tar), len(tar) if isize is None else isize)


def deflate(data, level):
    c = zlib.compressobj(level, zlib.DEFLATED, -zlib.MAX_WBITS)
    return c.compress(data) + c.flush()


class Fixture(Case):
    def test_the_release_verifies(self):
        facts, said = self.passes("--tag-unsigned")
        self.assertEqual(facts["version"], self.v)
        self.assertIn(f"{self.tgz}: the tag's tree through gzip -9n", "\n".join(said))
        self.assertIn("SHA256SUMS: the one write_sums writes of them", said)

    def test_the_second_release_is_a_rebuild(self):
        """.ci/stages/release's second release, made to compare, its tests not run."""
        info = read(os.path.join(SECOND, self.info)).decode()
        self.assertIn("\nTests: skipped, a build to compare\n", info)
        facts, _ = self.passes("--tag-unsigned", "--rebuilt-unsigned", SECOND)
        self.assertEqual(facts["compared"], [(hashlib.sha256(read(os.path.join(SECOND, "SHA256SUMS"))).hexdigest(), None)])

    def test_the_second_release_is_no_dist(self):
        self.refused("its builds skipped their tests, so it is signed nowhere", "--tag-unsigned", dist=SECOND)

    def test_the_command_line(self):
        """The command itself: 0 and its account, 1 and one verify: line."""
        cmd = [os.path.join(HERE, "packaging/verify"), "--tag-unsigned", "--url-base", URL]
        env = dict(os.environ, GNUPGHOME=GNUPGHOME)
        ok = subprocess.run(cmd + [self.d], cwd=BASE, env=env, capture_output=True, text=True)
        self.assertEqual(ok.returncode, 0, ok.stderr)
        self.assertTrue(ok.stdout.endswith(f"verify: {self.d} is v{self.v}'s release for {URL}\n"), ok.stdout)
        os.unlink(os.path.join(self.d, self.deb))
        bad = subprocess.run(cmd + [self.d], cwd=BASE, env=env, capture_output=True, text=True)
        self.assertEqual(bad.returncode, 1)
        self.assertRegex(bad.stderr, r"\Averify: [^\n]*lacks files that its SHA256SUMS lists: [^\n]*\n\Z")

    def test_a_file_replaced_between_its_listing_and_its_reading(self):
        """Each file is read as the one listed: another put in its place
        (a link, or another file) once the walk has passed is refused."""
        real_open = os.open
        deb = os.path.join(self.d, self.deb)
        rows = [
            ("by a link", lambda: os.symlink("/etc/hostname", deb)),
            ("by another file", lambda: shutil.copyfile(os.path.join(self.d, self.info), deb)),
        ]
        for name, swap in rows:
            with self.subTest(name):
                shutil.copyfile(os.path.join(ONE, "dist", self.deb), deb + ".kept")

                def swapping_open(path, flags, *args):
                    if path == deb and os.path.exists(deb + ".kept"):
                        os.rename(deb, deb + ".old")
                        swap()
                        os.unlink(deb + ".kept")
                    return real_open(path, flags, *args)
                with unittest.mock.patch.object(V.os, "open", swapping_open):
                    self.refused(f"{self.deb} was replaced while it was read", "--tag-unsigned")
                os.unlink(deb)
                os.rename(deb + ".old", deb)

    def test_keep_takes_no_mode_of_dist(self):
        """A setuid file in DIST comes out 0644 in the kept copy."""
        os.chmod(os.path.join(self.d, self.deb), 0o4755)
        keep = os.path.join(SCRATCH, "kept-" + self.id())
        self.addCleanup(shutil.rmtree, keep, True)
        self.passes("--tag-unsigned", keep=keep)
        modes = {os.path.relpath(os.path.join(r, f), keep): stat.S_IMODE(os.lstat(os.path.join(r, f)).st_mode)
                 for r, _, fs in os.walk(keep) for f in fs}
        self.assertEqual(modes[f"dist/{self.deb}"], 0o644)
        self.assertEqual({m for n, m in modes.items() if n.startswith("dist/")}, {0o644})


class Table(Case):
    """The table of forgeries, each a copy of the unsigned dist/
    with one fault, and the refusal that it must give."""

    def row(self, text, *args):
        self.refused(text, "--tag-unsigned", *args)

    def test_a_link_listed(self):
        os.symlink("/etc/hostname", os.path.join(self.d, "sysdir-extra.txt"))
        self.sums()
        self.row("holds what is no regular file (a link, a device or a FIFO): sysdir-extra.txt")

    def test_a_link_not_listed(self):
        os.symlink("/etc/hostname", os.path.join(self.d, "sysdir-extra.txt"))
        self.row("holds what is no regular file (a link, a device or a FIFO): sysdir-extra.txt")

    def test_a_link_over_a_listed_file(self):
        p = os.path.join(self.d, self.deb)
        os.rename(p, self.d + ".deb")
        self.addCleanup(os.unlink, self.d + ".deb")
        os.symlink(self.d + ".deb", p)
        self.row(f"holds what is no regular file (a link, a device or a FIFO): {self.deb}")

    def test_a_fifo(self):
        os.mkfifo(os.path.join(self.d, "sysdir-fifo"))
        self.row("holds what is no regular file (a link, a device or a FIFO): sysdir-fifo")

    def test_a_folder_that_holds_no_file(self):
        os.mkdir(os.path.join(self.d, "sysdir-empty"))
        self.row("holds folders that no listed file lies in: sysdir-empty")

    def test_a_planted_signinfo(self):
        write(os.path.join(self.d, f"sysdir-{self.v}.signinfo"),
              b"Rebuilt: 3, each listing the same files with the same hashes\n")
        self.sums()
        self.row(f"holds sysdir-{self.v}.signinfo of an earlier signing, but not both")

    def test_a_release_for_a_longer_url(self):
        p = os.path.join(self.d, f"sysdir-{self.v}.spdx")
        write(p, read(p).replace(f"DocumentNamespace: {URL}/".encode(), f"DocumentNamespace: {URL}/beta/".encode()))
        self.sums()
        self.row(f"not released for {URL}: its SPDX document names {URL}/beta/spdx/")

    def test_a_deb_for_a_longer_url(self):
        deb_homepage(os.path.join(self.d, self.deb), f"{URL}/beta")
        self.sums()
        self.row(f"not released for {URL}: {self.deb} names the home page {URL}/beta")

    def test_source_tarball_forgeries(self):
        rows = [
            ("byte", f"sysdir-{self.v}/src/main.cpp: its bytes differ from the tag's"),
            ("mode", f"sysdir-{self.v}/src/main.cpp: its mode differs from the tag's"),
            ("owner", "the owner differs from the tag's in every member"),
            ("twice", f"sysdir-{self.v}/src/main.cpp stands 2 times"),
            ("after-end", "2048 bytes follow the end of the archive"),
        ]
        tar = gunzip(read(os.path.join(self.d, self.tgz)))
        for kind, text in rows:
            with self.subTest(kind):
                self.tarball(tar_forged(kind, tar))
                self.row(f"is not v{self.v}'s source tarball: {text}")

    def test_a_name_in_the_gzip_header(self):
        p = os.path.join(self.d, self.tgz)
        tar = gunzip(read(p))
        named = subprocess.run(["gzip", "-9c"], input=tar, stdout=subprocess.PIPE, check=True).stdout
        # gzip -c of a pipe names no file; the name goes in as FNAME does.
        write(p, named[:3] + b"\x08" + named[4:10] + f"sysdir-{self.v}.tar\0".encode() + named[10:])
        self.sums()
        self.row("its gzip header holds a name")

    def test_a_second_gzip_member(self):
        p = os.path.join(self.d, self.tgz)
        write(p, read(p) + gzip9n(b""))
        self.sums()
        self.row("bytes follow its gzip member")

    def test_sums_lines(self):
        rows = [
            ("a line listed twice", lambda s: [x for x in s if x.endswith(f"  {self.deb}")] + s,
             f"lists {self.deb} again (line 1)"),
            ("a CRLF line", lambda s: [s[0] + "\r"] + s[1:], "line 1 holds a CR"),
            ("a binary-mode marker", lambda s: [s[0].replace("  ", " *", 1)] + s[1:], "line 1 marks its file binary (*)"),
            ("an absolute name", lambda s: s + [hashlib.sha256(b"").hexdigest() + "  /etc/hostname"],
             "names an absolute path: /etc/hostname"),
            ("a name out of the folder", lambda s: s + [hashlib.sha256(b"").hexdigest() + "  ../sysdir-x"],
             "names a path with an empty, . or .. part: ../sysdir-x"),
        ]
        p = os.path.join(self.d, "SHA256SUMS")
        lines = read(p).decode().split("\n")[:-1]
        for name, change, text in rows:
            with self.subTest(name):
                write(p, ("\n".join(change(lines)) + "\n").encode())
                self.row(text)
        with self.subTest("no LF at the end"):
            write(p, "\n".join(lines).encode())
            self.row("its last line does not end in LF")

    def test_a_package_of_no_target_listed(self):
        shutil.copy(os.path.join(self.d, self.deb), os.path.join(self.d, f"sysdir_{self.v}_mips64el.deb"))
        self.sums()
        self.row(f"that packaging/release makes: not its own: sysdir_{self.v}_mips64el.deb")

    def test_a_package_missing_and_unlisted(self):
        os.unlink(os.path.join(self.d, f"sysdir_{self.v}_armhf.deb"))
        self.sums()
        self.row(f"that packaging/release makes: missing: sysdir_{self.v}_armhf.deb")

    def test_another_url_base(self):
        self.refused("not released for https://another.example", "--tag-unsigned", url="https://another.example")

    def test_a_file_sums_does_not_list(self):
        write(os.path.join(self.d, "sysdir-install.sh"), b"echo installed\n")
        self.row("does not list: sysdir-install.sh")

    def test_a_listed_file_missing(self):
        os.unlink(os.path.join(self.d, self.deb))
        self.row(f"lacks files that its SHA256SUMS lists: {self.deb}")

    def test_a_changed_file(self):
        with open(os.path.join(self.d, self.info), "ab") as f:
            f.write(b"x")
        self.row("does not match its SHA256SUMS: " + self.info)

    def test_the_manifests_missing_and_unlisted(self):
        shutil.rmtree(os.path.join(self.d, "manifests"))
        self.sums()
        self.row("that packaging/release makes: missing: manifests/")


class Derived(Case):
    """What follows from the tag is made again and compared whole."""

    def test_epoch_forged(self):
        # The tarball's .tarball-epoch and the .buildinfo's both 2001's.
        self.field("Source-Date-Epoch", "1000000000")
        self.tarball(self.tar(epoch="1000000000"))
        self.refused("says Source-Date-Epoch: 1000000000, but the commit's time is ", "--tag-unsigned")

    def test_spdx_namespace_under_another_base_and_the_right_line_appended(self):
        p = os.path.join(self.d, f"sysdir-{self.v}.spdx")
        text = read(p)
        right = re.search(rb"^DocumentNamespace: .*$", text, re.M).group(0)
        write(p, text.replace(right, right.replace(URL.encode(), URL.encode() + b"/beta")) + right + b"\n")
        self.sums()
        self.refused(f"its SPDX document names {URL}/beta/spdx/", "--tag-unsigned")

    def test_spdx_namespace_with_more_after_it(self):
        p = os.path.join(self.d, f"sysdir-{self.v}.spdx")
        text = read(p)
        right = re.search(rb"^DocumentNamespace: .*$", text, re.M).group(0)
        write(p, text.replace(right, right + b"-mallory"))
        self.sums()
        commit = re.search(r"^Commit: (.*)$", read(os.path.join(self.d, self.info)).decode(), re.M).group(1)
        self.refused(f"its SPDX document names {URL}/spdx/sysdir-{self.v}-{commit}-mallory", "--tag-unsigned")

    def test_spdx_one_line_more(self):
        p = os.path.join(self.d, f"sysdir-{self.v}.spdx")
        write(p, read(p) + b"FileComment: <text>mallory</text>\n")
        self.sums()
        self.refused(f"sysdir-{self.v}.spdx is not the one v{self.v}'s release writes: line ", "--tag-unsigned")

    def test_spdx_of_another_reuse(self):
        p = os.path.join(self.d, self.info)
        text = read(p)
        self.assertRegex(text, rb"\n reuse \(= ")
        write(p, re.sub(rb"\n reuse \(= [^)]*\)", b"\n reuse (= 0.0.1-1)", text))
        self.sums()
        self.refused("the SPDX document was written by reuse 0.0.1-1, and this machine has ", "--tag-unsigned")

    def test_gzip_forgeries(self):
        tar = gunzip(read(os.path.join(self.d, self.tgz)))
        good = gzip9n(tar)
        deflated = good[10:-8]
        header = good[:10]
        rows = [
            ("stored blocks behind gzip -9n's header", gzip_member(deflate(tar, 0), tar),
             "its tar is the tag's, but not compressed as gzip -9n compresses it"),
            ("another level behind gzip -9n's header", gzip_member(deflate(tar, 1), tar),
             "its tar is the tag's, but not compressed as gzip -9n compresses it"),
            ("another level's header byte", header[:8] + b"\x04" + header[9:] + good[10:],
             "its gzip header is not the one gzip -9n writes"),
            ("a time in the header", header[:4] + b"\x01\x00\x00\x00" + header[8:] + good[10:],
             "its gzip header is not the one gzip -9n writes"),
            ("another system", header[:9] + b"\x00" + good[10:], "its gzip header is not the one gzip -9n writes"),
            ("FTEXT", header[:3] + b"\x01" + header[4:] + good[10:], "its gzip header marks it text (FTEXT)"),
            ("a comment", header[:3] + b"\x10" + header[4:] + b"mallory\0" + good[10:],
             "its gzip header holds a name, a comment"),
            ("an extra field (FEXTRA)", header[:3] + b"\x04" + header[4:] + b"\x04\x00ab\x00\x00" + good[10:],
             "its gzip header holds a name, a comment, an extra field or a checksum"),
            ("a header checksum (FHCRC)", header[:3] + b"\x02" + header[4:]
             + struct.pack("<H", zlib.crc32(header[:3] + b"\x02" + header[4:]) & 0xFFFF) + good[10:],
             "its gzip header holds a name, a comment, an extra field or a checksum"),
            ("a wrong ISIZE", gzip_member(deflated, tar, header, len(tar) + 1),
             "its gzip member's checksum or size is wrong"),
            ("a wrong CRC", header + deflated + struct.pack("<II", zlib.crc32(tar) ^ 1, len(tar)),
             "its gzip member's checksum or size is wrong"),
            ("one byte after the member", good + b"\0", "1 bytes follow its gzip member"),
            ("cut short", good[:-4], "its gzip member is cut short"),
            ("no gzip", tar, "is no gzip file"),
            ("a broken stream", header + b"\xff" * 64, "its deflate stream is broken"),
        ]
        for name, data, text in rows:
            with self.subTest(name):
                write(os.path.join(self.d, self.tgz), data)
                self.sums()
                self.refused(f"{self.tgz} is not v{self.v}'s source tarball: {text}", "--tag-unsigned")

    def test_a_bomb_is_refused_unread(self):
        # Blocks of zeros, each flushed whole, repeated: 1.6 MB that would
        # inflate to 1.6 GB.
        c = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
        block = c.compress(bytes(16 << 20)) + c.flush(zlib.Z_FULL_FLUSH)
        end = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS).flush()
        header = b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03"
        write(os.path.join(self.d, self.tgz), header + block * 100 + end + bytes(8))
        self.sums()
        # As a command, in less memory than the bomb inflates to.
        done = subprocess.run([os.path.join(HERE, "packaging/verify"), "--tag-unsigned", "--url-base", URL, self.d],
                              cwd=BASE, env=dict(os.environ, GNUPGHOME=GNUPGHOME), capture_output=True, text=True,
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (768 << 20, 768 << 20)))
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertRegex(done.stderr, r"\Averify: [^\n]*it inflates to more than [0-9]+ bytes: refused unread\n\Z")

    def test_sizes_are_bounded_before_reading(self):
        rows = [
            ("a file too large", [("sysdir-big", V.MAX_FILE + 1)], "is 268435457 bytes, more than any release's file"),
            ("too many bytes in all", [(f"sysdir-big{i}", V.MAX_FILE) for i in range(4)],
             f"holds more than {V.MAX_TOTAL} bytes"),
        ]
        for name, files, text in rows:
            with self.subTest(name):
                d = self.copy(os.path.join(ONE, "dist"), "big")
                for f, size in files:
                    # Sparse: no disk is used, and reading it would take long.
                    with open(os.path.join(d, f), "wb") as out:
                        out.truncate(size)
                self.refused(text, "--tag-unsigned", dist=d)
        with self.subTest("too many files"):
            d = self.copy(os.path.join(ONE, "dist"), "many")
            os.mkdir(os.path.join(d, "sysdir-many"))
            for i in range(V.MAX_FILES):
                open(os.path.join(d, "sysdir-many", str(i)), "wb").close()
            self.refused(f"holds more than {V.MAX_FILES} files", "--tag-unsigned", dist=d)

    def test_sums_in_another_order(self):
        p = os.path.join(self.d, "SHA256SUMS")
        lines = read(p).split(b"\n")[:-1]
        write(p, b"\n".join(reversed(lines)) + b"\n")
        self.refused("SHA256SUMS is not the one that write_sums writes of its files", "--tag-unsigned")

    def test_a_manifest_changed(self):
        for root, _, files in os.walk(os.path.join(self.d, "manifests")):
            for f in files:
                if f.endswith(".installer.yaml"):
                    p = os.path.join(root, f)
                    write(p, read(p) + b"# mallory\n")
        self.sums()
        self.refused(f"manifests are not those of its files at {URL}", "--tag-unsigned")

    def test_a_placeholder_in_the_source(self):
        address = sh("placeholder address", cwd=BASE).decode().strip()
        self.forged_commit("packaging/metadata", b"<", f"<{address}> <".encode())
        self.refused(f"sysdir-{self.v}/packaging/metadata:", "--tag-unsigned")

    def test_every_placeholder_listed(self):
        address = sh("placeholder address", cwd=BASE).decode().strip()
        source = sh("placeholder source", cwd=BASE).decode().strip()
        self.forged_commit("packaging/metadata", b"<", f"<{address}> <".encode())
        p = os.path.join(self.clone, ".reuse/dep5")
        write(p, re.sub(rb"^Source: .*$", f"Source: {source}".encode(), read(p), count=1, flags=re.M))
        self.commit_at("two")
        self.git("tag", "-f", "-a", "--no-sign", "-m", "two", f"v{self.v}")
        self.field("Commit", self.git("rev-parse", "HEAD"))
        self.tarball(self.tar())
        said = self.refused(f"sysdir-{self.v}/.reuse/dep5:", "--tag-unsigned")
        self.assertIn(f"sysdir-{self.v}/packaging/metadata:", said)
        self.assertNotIn(SCRATCH, said)

    def test_news_of_another_version(self):
        # Another version, and one that begins with the release's.
        for other in ("9.9.9", f"{self.v}0"):
            with self.subTest(other):
                self.forged_commit("NEWS.md", f"## {self.v} ".encode(), f"## {other} ".encode())
                self.refused(f"NEWS.md does not begin with {self.v}'s entry", "--tag-unsigned")

    def test_the_placeholder_url_base(self):
        placeholder = sh("placeholder url-base", cwd=BASE).decode().strip()
        self.refused("--url-base is the placeholder", "--tag-unsigned", url=placeholder)


def nested(case, root, depth):
    """depth folders, each in the one before, in root; the deepest. Made
    and removed without recursing, as os.makedirs and shutil.rmtree do."""
    case.addCleanup(subprocess.run, ["rm", "-rf", "--one-file-system", "--", root], check=True)
    p = root
    for _ in range(depth):
        p = os.path.join(p, "f")
        os.mkdir(p)
    return p


class Walk(unittest.TestCase):
    """DIST's walk, bounded by count, depth and size before a byte is read."""

    def folder(self):
        d = tempfile.mkdtemp(prefix="walk.", dir=SCRATCH)
        # rm, as a copy of a deep tree is deeper than shutil.rmtree recurses.
        self.addCleanup(subprocess.run, ["rm", "-rf", "--one-file-system", "--", d], check=True)
        return d

    def copy(self, src):
        """copy_regular's names; its refusal's text where it refuses."""
        dst = os.path.join(self.folder(), "copy")
        try:
            return sorted(V.copy_regular(src, dst, "d", set()))
        except V.Refused as r:
            return str(r)

    def test_entries_of_every_kind_counted(self):
        """Files, folders and links count alike: exactly MAX_FILES pass,
        one more is refused."""
        limit = 5
        at_limit = [f"e{i}" for i in range(limit)]
        kinds = [
            ("files", lambda p: write(p, b"x"), at_limit),
            ("folders", os.mkdir, []),
            ("links", lambda p: os.symlink("/etc/hostname", p),
             f"d holds what is no regular file (a link, a device or a FIFO): {', '.join(at_limit)}"),
        ]
        for kind, make, want in kinds:
            for count in (limit, limit + 1):
                with self.subTest(kind=kind, count=count):
                    d = self.folder()
                    for i in range(count):
                        make(os.path.join(d, f"e{i}"))
                    with unittest.mock.patch.object(V, "MAX_FILES", limit):
                        got = self.copy(d)
                    if count > limit:
                        want = f"d holds more than {limit} files and folders: no release does"
                    self.assertEqual(got, want)

    def test_folders_nested(self):
        """MAX_DEPTH folders deep pass; one more is refused, as 1,100 are
        (no RecursionError)."""
        for depth, want in [(V.MAX_DEPTH, None), (V.MAX_DEPTH + 1, "lies more than"), (1100, "lies more than")]:
            with self.subTest(depth=depth):
                d = self.folder()
                write(os.path.join(nested(self, d, depth), "file"), b"x")
                got = self.copy(d)
                if want is None:
                    self.assertEqual(got, ["/".join(["f"] * depth + ["file"])])
                else:
                    self.assertEqual(got, f"d: {'/'.join(['f'] * (V.MAX_DEPTH + 1))} lies more than "
                                          f"{V.MAX_DEPTH} folders deep: no release's file does")

    def test_a_file_that_grows_while_it_is_read(self):
        """Appended to between its lstat and its reading: MAX_FILE bytes
        are taken, one more is refused."""
        limit = 1000
        real_lstat = os.lstat
        for size, refused in [(limit, False), (limit + 1, True)]:
            with self.subTest(size=size):
                d = self.folder()
                p = os.path.join(d, "grows")
                write(p, b"x")

                def growing_lstat(path, *args, **kw):
                    st = real_lstat(path, *args, **kw)
                    if path == p:
                        write(p, b"x" * size)
                    return st
                with unittest.mock.patch.object(V, "MAX_FILE", limit), \
                        unittest.mock.patch.object(V.os, "lstat", growing_lstat):
                    got = self.copy(d)
                if refused:
                    self.assertEqual(got, f"d: grows grew past {limit} bytes while it was read")
                else:
                    self.assertEqual(got, ["grows"])


class Bounds(Case):
    """Inputs that would take memory far beyond their size, each refused
    by its size or count, as a program in bounded memory."""

    def test_many_empty_folders(self):
        os.mkdir(os.path.join(self.d, "sysdir-many"))
        for i in range(20000):
            os.mkdir(os.path.join(self.d, "sysdir-many", str(i)))
        self.command(f"holds more than {V.MAX_FILES} files and folders")

    def test_a_sparse_member_in_the_source_tarball(self):
        """A member that claims 512 MiB in a tarball of a few kilobytes,
        in each of GNU tar's sparse forms."""
        src = tempfile.mkdtemp(prefix="sparse.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, src, True)
        with open(os.path.join(src, "big"), "wb") as f:
            f.truncate(512 << 20)
            f.write(b"x")
        rows = [("pax 1.0", ["--format=pax", "--sparse-version=1.0"]),
                ("pax 0.1", ["--format=pax", "--sparse-version=0.1"]),
                ("gnu", ["--format=gnu"])]
        for name, how in rows:
            with self.subTest(name):
                tar = subprocess.run(["tar", "--sparse", *how, "-cf", "-", "-C", src, "big"], check=True,
                                     stdout=subprocess.PIPE).stdout
                self.assertLess(len(tar), 64 << 10)
                self.tarball(tar)
                self.command(f"{self.tgz} is not v{self.v}'s source tarball: big is a sparse member, "
                             f"which source_tar never writes")

    def test_a_deb_whose_control_member_inflates_to_512_mib(self):
        p = os.path.join(self.d, self.deb)
        members = dict(deb_members(p))
        bomb = zeros_gzip(tar_header("./control", 512 << 20), 512 << 20, bytes(1024))
        write(p, ar([("debian-binary", b"2.0\n"), ("control.tar.gz", bomb), ("data.tar.gz", members["data.tar.gz"])]))
        self.assertLess(os.path.getsize(p), 4 << 20)
        self.sums()
        self.command(f"{self.deb}'s control.tar.gz inflates to more than {V.MAX_CONTROL} bytes: refused unread")

    def test_a_zip_member_that_inflates_to_1_5_gib(self):
        zip_name = f"sysdir-{self.v}-windows-x86_64.zip"
        write(os.path.join(self.d, zip_name), zip_bomb(f"sysdir-{self.v}-windows-x86_64/sysdir.exe", 43520, 1536 << 20))
        self.sums()
        self.command(f"{zip_name}: sysdir-{self.v}-windows-x86_64/sysdir.exe inflates past the 43520 bytes it "
                     f"declares: refused unread")

    def test_a_tarball_as_large_as_a_file_may_be(self):
        """MAX_FILE bytes, its gzip member followed by junk: read once and
        inflated a chunk at a time, never copied whole."""
        p = os.path.join(self.d, self.tgz)
        size = os.path.getsize(p)
        with open(p, "ab") as f:
            f.truncate(V.MAX_FILE)
        self.sums()
        self.command(f"{self.tgz} is not v{self.v}'s source tarball: {V.MAX_FILE - size} bytes follow its gzip member")

    def test_folders_nested_deeper_than_python_recurses(self):
        nested(self, self.d, 1100)
        self.command(f"lies more than {V.MAX_DEPTH} folders deep")


def ar(members):
    """An ar archive of (name, bytes), as dpkg-deb writes one."""
    out = b"!<arch>\n"
    for name, body in members:
        out += b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name.encode(), 0, 0, 0, b"100644", len(body))
        out += body + b"\n" * (len(body) & 1)
    return out


def deb_members(deb):
    """A real .deb's members, read by binutils' ar."""
    listed = subprocess.run(["ar", "t", deb], check=True, stdout=subprocess.PIPE, text=True).stdout.split()
    return [(n, subprocess.run(["ar", "p", deb, n], check=True, stdout=subprocess.PIPE).stdout) for n in listed]


def zeros_gzip(head, size, tail=b""):
    """A gzip stream of head, size zero bytes and tail, made in a few
    milliseconds however large size is: one block of 16 MiB of zeros,
    flushed whole and so repeated as it stands."""
    c = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
    piece = 16 << 20
    assert size % piece == 0
    body = c.compress(head) + c.flush(zlib.Z_FULL_FLUSH)
    block = c.compress(bytes(piece)) + c.flush(zlib.Z_FULL_FLUSH)
    body += block * (size // piece) + c.compress(tail) + c.flush()
    crc = zlib.crc32(head)
    for _ in range(size // piece):
        crc = zlib.crc32(bytes(piece), crc)
    crc = zlib.crc32(tail, crc)
    header = b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03"
    return header + body + struct.pack("<II", crc, (len(head) + size + len(tail)) % 2**32)


class Debs(unittest.TestCase):
    """A .deb, read by its ar headers and its control member, bounded,
    before dpkg-deb reads it."""

    def setUp(self):
        self.path = os.path.join(ONE, "dist", f"sysdir_{version()}_amd64.deb")
        self.members = deb_members(self.path)
        self.tar = gunzip(dict(self.members)["control.tar.gz"])
        self.control = subprocess.run(["dpkg-deb", "-I", self.path, "control"], check=True,
                                      stdout=subprocess.PIPE).stdout

    def deb(self, **replaced):
        return ar([(n, replaced.get(n.replace(".", "_"), b)) for n, b in self.members])

    def test_the_real_packages(self):
        for f in sorted(os.listdir(os.path.join(ONE, "dist"))):
            if f.endswith(".deb"):
                with self.subTest(f):
                    p = os.path.join(ONE, "dist", f)
                    want = subprocess.run(["dpkg-deb", "-I", p, "control"], check=True, stdout=subprocess.PIPE).stdout
                    self.assertEqual(V.deb_control(read(p), f), want)

    def test_packages(self):
        real = read(self.path)
        # The data member's size field: past the magic, and each member
        # before it with its header and its padding to an even length.
        size_at = 8 + sum(60 + len(b) + len(b) % 2 for _, b in self.members[:2]) + 48
        self.assertEqual(real[size_at - 48:size_at - 32].rstrip(b" "), self.members[2][0].encode())
        xz = subprocess.run(["xz", "-c"], input=self.tar, check=True, stdout=subprocess.PIPE).stdout
        no_control = subprocess.run(["tar", "-cf", "-", "--files-from", "/dev/null"], check=True,
                                    stdout=subprocess.PIPE).stdout
        d = self.members
        odd = d[2][1] + b"x" * (1 - len(d[2][1]) % 2)
        rows = [
            ("the package itself", real, None),
            ("its control member as xz", ar([d[0], ("control.tar.xz", xz), d[2]]), None),
            ("its control member plain", ar([d[0], ("control.tar", self.tar), d[2]]), None),
            ("no ar archive", b"!<arch>X" + real[8:], "d is no ar archive"),
            ("a member larger than the file", real[:size_at] + b"%-10d" % (len(real)) + real[size_at + 10:],
             f"d: its member {d[2][0]} claims {len(real)} bytes, more than the file holds"),
            ("a member larger than any file", real[:size_at] + b"%-10d" % (V.MAX_FILE + 1) + real[size_at + 10:],
             f"d: its member {d[2][0]} claims {V.MAX_FILE + 1} bytes, more than the file holds"),
            ("its last member's padding missing", ar([*d[:2], ("data.tar.gz", odd)])[:-1],
             f"d: its member data.tar.gz claims {len(odd)} bytes, more than the file holds"),
            ("a size not a number", real[:size_at] + b"-1        " + real[size_at + 10:],
             "is not a name and a size"),
            ("a byte after its last member", real + b"\n", f"d: no ar header at byte {len(real)}"),
            ("a fourth member", real + ar([("extra", b"x")])[8:], "d holds more than 3 members"),
            ("its members in another order", ar([d[1], d[0], d[2]]), "d's members are not debian-binary"),
            ("no data member", ar(d[:2]), "d's members are not debian-binary"),
            ("debian-binary 3.0", ar([("debian-binary", b"3.0\n"), *d[1:]]), "d's debian-binary is not 2.0"),
            ("a control member of another compression", ar([d[0], ("control.tar.bz2", b"BZh"), d[2]]),
             "d's members are not debian-binary"),
            ("bytes after its control member's stream", self.deb(control_tar_gz=d[1][1] + b"\0"),
             "d's control.tar.gz: bytes follow its compressed stream"),
            ("its control member cut short", self.deb(control_tar_gz=d[1][1][:-12]),
             "d's control.tar.gz: its compressed stream is cut short"),
            ("its control member broken", self.deb(control_tar_gz=d[1][1][:10] + b"\xff" * 64),
             "d's control.tar.gz: its compressed stream is broken"),
            ("a control member of no control file", self.deb(control_tar_gz=gzip9n(no_control)),
             "d's control.tar.gz holds no control file"),
            ("a control member of no tar", self.deb(control_tar_gz=gzip9n(b"x" * 1000)),
             "d's control.tar.gz is no tar archive"),
            ("a control member that inflates to 512 MiB",
             self.deb(control_tar_gz=zeros_gzip(tar_header("./control", 512 << 20), 512 << 20, bytes(1024))),
             f"d's control.tar.gz inflates to more than {V.MAX_CONTROL} bytes: refused unread"),
        ]
        for name, data, want in rows:
            with self.subTest(name):
                try:
                    got = V.deb_control(data, "d")
                except V.Refused as r:
                    got = str(r)
                if want is None:
                    self.assertEqual(got, self.control)
                else:
                    self.assertIn(want, got)

    def at_the_bound(self, name, limit, refusal):
        """deb_control with the bound name set to limit, and then one
        less: the control file read, then the refusal."""
        for at, want in [(limit, self.control), (limit - 1, refusal(limit - 1))]:
            with self.subTest(**{name: at}):
                with unittest.mock.patch.object(V, name, at):
                    try:
                        got = V.deb_control(read(self.path), "d")
                    except V.Refused as r:
                        got = str(r)
                self.assertEqual(got, want)

    def test_a_member_beyond_max_file(self):
        """Each member's size against MAX_FILE, not only the file's: a
        member of MAX_FILE bytes passes, one more is refused."""
        size = len(self.members[2][1])
        self.at_the_bound("MAX_FILE", size,
                          lambda _: f"d: its member data.tar.gz claims {size} bytes, more than the file holds")

    def test_the_control_member_at_its_bound(self):
        """MAX_CONTROL inflated bytes pass, one more is refused."""
        self.at_the_bound("MAX_CONTROL", len(self.tar),
                          lambda limit: f"d's control.tar.gz inflates to more than {limit} bytes: refused unread")

def zip_patched(data, index, **fields):
    """A .zip with fields of its index'th member (flags, method, crc,
    csize, usize) set in its central directory entry and local header alike."""
    central = {"flags": (8, "H"), "method": (10, "H"), "crc": (16, "I"), "csize": (20, "I"), "usize": (24, "I")}
    data = bytearray(data)
    end = data.rindex(b"PK\x05\x06")
    at = struct.unpack_from("<I", data, end + 16)[0]
    for _ in range(index):
        n, e, c = struct.unpack_from("<HHH", data, at + 28)
        at += 46 + n + e + c
    local = struct.unpack_from("<I", data, at + 42)[0]
    for field, value in fields.items():
        offset, kind = central[field]
        struct.pack_into("<" + kind, data, at + offset, value)
        struct.pack_into("<" + kind, data, local + offset - 2, value)
    return bytes(data)


def zip_bomb(name, declared, size):
    """A .zip of one member, name, that declares declared bytes and
    inflates to size zeros."""
    deflated = zeros_gzip(b"", size)[10:-8]
    crc = zlib.crc32(bytes(declared))
    n = name.encode()
    local = struct.pack("<4sHHHHHIIIHH", b"PK\x03\x04", 20, 0, 8, 0, 0, crc, len(deflated), declared, len(n), 0) + n
    central = struct.pack("<4sHHHHHHIIIHHHHHII", b"PK\x01\x02", 20, 20, 0, 8, 0, 0, crc, len(deflated), declared,
                          len(n), 0, 0, 0, 0, 0, 0) + n
    end = struct.pack("<4sHHHHIIH", b"PK\x05\x06", 0, 0, 1, 1, len(central), len(local) + len(deflated), 0)
    return local + deflated + central + end


class Zips(unittest.TestCase):
    """A .zip, read by its central directory and each member inflated,
    bounded by what it declares, before packaging/sign's zip-member."""

    def setUp(self):
        self.path = os.path.join(ONE, "dist", f"sysdir-{version()}-windows-x86_64.zip")
        self.data = read(self.path)
        import zipfile
        with zipfile.ZipFile(self.path) as z:
            self.infos = z.infolist()

    def members(self, data):
        try:
            return V.zip_members(data, "z")
        except V.Refused as r:
            return str(r)

    def test_the_real_archives(self):
        import zipfile
        for f in sorted(os.listdir(os.path.join(ONE, "dist"))):
            if f.endswith(".zip"):
                with self.subTest(f):
                    p = os.path.join(ONE, "dist", f)
                    with zipfile.ZipFile(p) as z:
                        want = [(i.filename, len(z.read(i))) for i in z.infolist()]
                    self.assertEqual(V.zip_members(read(p), f), want)

    def test_the_members_kept(self):
        """The bytes kept are each member's whole, stored or deflated,
        and only of the members that keep takes."""
        import zipfile
        for f in sorted(os.listdir(os.path.join(ONE, "dist"))):
            if f.endswith(".zip"):
                with self.subTest(f):
                    p = os.path.join(ONE, "dist", f)
                    with zipfile.ZipFile(p) as z:
                        want = {i.filename: z.read(i) for i in z.infolist() if i.filename.endswith(".exe")}
                        self.assertEqual({i.compress_type for i in z.infolist()}, {zipfile.ZIP_DEFLATED})
                    found, kept = V.zip_members(read(p), f, keep=lambda name: name.endswith(".exe"))
                    self.assertEqual(kept, want)
        # Stored members too: the same archive written again uncompressed.
        import io
        out = io.BytesIO()
        with zipfile.ZipFile(self.path) as z, zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as w:
            for i in z.infolist():
                w.writestr(i.filename, z.read(i))
            want = {i.filename: z.read(i) for i in z.infolist()}
        self.assertEqual(V.zip_members(out.getvalue(), "z", keep=lambda name: True)[1], want)

    def test_archives(self):
        first = self.infos[0]
        name = first.filename
        start = first.header_offset + 30 + sum(struct.unpack_from("<HH", self.data, first.header_offset + 26))
        central = struct.unpack_from("<I", self.data, self.data.rindex(b"PK\x05\x06") + 16)[0]
        utf8_name = zip_patched(self.data, 0, flags=first.flag_bits | 0x800)
        rows = [
            ("no zip", self.data[:-22], "z is no zip archive that a release writes"),
            ("a member that inflates past its size", zip_patched(self.data, 0, usize=first.file_size - 1),
             f"z: {name} inflates past the {first.file_size - 1} bytes it declares: refused unread"),
            ("a member that inflates short of its size", zip_patched(self.data, 0, usize=first.file_size + 1),
             f"z: {name} is not the {first.file_size + 1} bytes, or not the checksum, that it declares"),
            ("a wrong checksum", zip_patched(self.data, 0, crc=first.CRC ^ 1),
             f"z: {name} is not the {first.file_size} bytes, or not the checksum"),
            ("a member larger than any file", zip_patched(self.data, 0, usize=V.MAX_FILE + 1),
             f"z: {name} declares {V.MAX_FILE + 1} bytes, more than any release's file"),
            ("bzip2", zip_patched(self.data, 0, method=12), f"z: {name} is encrypted, or compressed otherwise"),
            ("encrypted", zip_patched(self.data, 0, flags=first.flag_bits | 1),
             f"z: {name} is encrypted, or compressed otherwise"),
            ("more data than the file holds", zip_patched(self.data, 0, csize=len(self.data)),
             f"z: {name} claims {len(self.data)} bytes of data, more than the file holds"),
            ("data cut short", zip_patched(self.data, 0, csize=first.compress_size - 1),
             f"z: {name}'s deflate stream does not end where its data does"),
            ("data that goes on", zip_patched(self.data, 0, csize=first.compress_size + 1),
             f"z: {name}'s deflate stream does not end where its data does"),
            ("stored, of deflated bytes", zip_patched(self.data, 0, method=0),
             f"z: {name} is not the {first.file_size} bytes, or not the checksum"),
            ("a broken stream", self.data[:start] + b"\xff" * 8 + self.data[start + 8:],
             f"z: {name}'s deflate stream is broken"),
            ("a name marked UTF-8 that is not", utf8_name[:central + 46] + b"\xff" + utf8_name[central + 47:],
             "z is no zip archive that a release writes"),
            ("a local header of another name", self.data.replace(name.encode(), name.encode()[:-1] + b"X", 1),
             f"z: {name}'s local header names another member"),
            ("a bomb: 1.5 GiB in 100 bytes", zip_bomb("sysdir.exe", 100, 1536 << 20),
             "z: sysdir.exe inflates past the 100 bytes it declares: refused unread"),
        ]
        self.assertEqual(self.members(self.data), [(i.filename, i.file_size) for i in self.infos])
        for what, data, want in rows:
            with self.subTest(what):
                self.assertIn(want, self.members(data))

    def test_bounds(self):
        """MAX_FILES members pass, one more is refused; likewise MAX_TOTAL
        bytes declared in all."""
        total = sum(i.file_size for i in self.infos)
        rows = [("MAX_FILES", len(self.infos), f"z holds more than {len(self.infos) - 1} members"),
                ("MAX_TOTAL", total, f"z declares more than {total - 1} bytes in all")]
        for bound, at, want in rows:
            with self.subTest(bound):
                with unittest.mock.patch.object(V, bound, at):
                    self.assertIsInstance(self.members(self.data), list)
                with unittest.mock.patch.object(V, bound, at - 1):
                    self.assertIn(want, self.members(self.data))


def tar_header(name, size):
    import tarfile
    info = tarfile.TarInfo(name)
    info.size = size
    return info.tobuf(format=tarfile.GNU_FORMAT)


class Packages(Case):
    """Each package's own fields, read with or without a rebuild: one of
    another version, target or home page is refused under this one's
    name. Each a forgery and its refusal."""

    def row(self, text, d=None):
        self.refused(text, "--tag-unsigned", dist=d)

    def fresh(self, name):
        """The copy's file name, as the fixture holds it; its path."""
        p = os.path.join(self.d, name)
        shutil.copyfile(os.path.join(ONE, "dist", name), p)
        return p

    def not_named(self, file, said):
        return f"{file} is not the package that v{self.v}'s packaging names so: {said}"

    def rpm_built(self, fields, arch):
        """An RPM that rpmbuild makes of fields (its build file's tags; None:
        left out) for arch, in a folder of the case's own, its home too."""
        d = tempfile.mkdtemp(prefix="rpmbuild.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, d, True)
        tags = [f"{k}: {v}" for k, v in fields.items() if v is not None]
        write(os.path.join(d, "forged"), ("\n".join(tags + ["Summary: forged", "License: ISC",
                                                                  f"BuildArch: {arch}", "%description",
                                                                  "forged", "%files", ""])).encode())
        subprocess.run(["rpmbuild", "-bb", "--quiet", "--target", arch, "--define", f"_topdir {d}/top",
                        "--define", f"_tmppath {d}/tmp", "--define", "_build_id_links none", "forged"],
                       cwd=d, env=dict(os.environ, HOME=d), check=True, stdout=subprocess.DEVNULL)
        made = [os.path.join(r, f) for r, _, fs in os.walk(os.path.join(d, "top", "RPMS")) for f in fs]
        self.assertEqual(len(made), 1, made)
        return made[0]

    def test_a_deb_of_other_fields(self):
        rows = [
            ("an older version", "Version", "0.9.0", self.not_named(self.deb, f"Version: 0.9.0, not {self.v}")),
            ("the version with an epoch", "Version", f"1:{self.v}",
             self.not_named(self.deb, f"Version: 1:{self.v}, not {self.v}")),
            ("another package", "Package", "sysdir-evil", self.not_named(self.deb, "Package: sysdir-evil, not sysdir")),
            ("another architecture", "Architecture", "arm64",
             self.not_named(self.deb, "Architecture: arm64, not amd64")),
            ("no version", "Version", None, f"reading {self.deb} failed"),
            ("a home page of two lines", "Homepage", f"{URL}\n {URL}/beta",
             f"{self.deb}'s control holds a field of more than one line"),
            ("no home page", "Homepage", None, f"{self.deb} names the home page (none)"),
        ]
        for name, field, value, text in rows:
            with self.subTest(name):
                deb_control(self.fresh(self.deb), field, value)
                self.sums()
                self.row(text)

    def test_an_rpm_of_other_fields(self):
        """RPMs made by rpmbuild, each of one field other than the x86_64
        RPM's; the control, of none, passes."""
        rpm = f"sysdir-{self.v}-1.x86_64.rpm"
        right = {"Name": "sysdir", "Version": self.v, "Release": "1", "URL": URL}
        rows = [
            ("the control", {}, None),
            ("another home page", {"URL": "https://another.example"},
             f"{rpm} names the home page https://another.example"),
            ("no home page", {"URL": None}, f"{rpm} names the home page (none)"),
            ("an older version", {"Version": "0.9.0"}, self.not_named(rpm, f"VERSION: 0.9.0, not {self.v}")),
            ("another release", {"Release": "2"}, self.not_named(rpm, "RELEASE: 2, not 1")),
            ("an epoch", {"Epoch": "1"}, self.not_named(rpm, "EPOCH: 1, not (none)")),
            ("another name", {"Name": "sysdir-evil"}, self.not_named(rpm, "NAME: sysdir-evil, not sysdir")),
        ]
        for name, change, text in rows:
            with self.subTest(name):
                shutil.copyfile(self.rpm_built(dict(right, **change), "x86_64"), os.path.join(self.d, rpm))
                self.sums()
                if text is None:
                    self.passes("--tag-unsigned")
                else:
                    self.row(text)

    def test_one_targets_package_as_anothers(self):
        v = self.v
        rows = [
            (f"sysdir_{v}_arm64.deb", self.deb, self.not_named(self.deb, "Architecture: arm64, not amd64")),
            (f"sysdir-{v}-1.aarch64.rpm", f"sysdir-{v}-1.x86_64.rpm",
             self.not_named(f"sysdir-{v}-1.x86_64.rpm", "ARCH: aarch64, not x86_64")),
            (f"sysdir-{v}-linux-aarch64.tar.gz", f"sysdir-{v}-linux-x86_64.tar.gz",
             f"sysdir-{v}-linux-x86_64.tar.gz's members do not all lie in its one folder sysdir-{v}-linux-x86_64: "
             f"sysdir-{v}-linux-aarch64/"),
            (f"sysdir-{v}-linux-x86_64-musl.tar.gz", f"sysdir-{v}-linux-x86_64.tar.gz",
             f"sysdir-{v}-linux-x86_64.tar.gz's members do not all lie in its one folder sysdir-{v}-linux-x86_64: "
             f"sysdir-{v}-linux-x86_64-musl/"),
            (f"sysdir-{v}-windows-x86_64.zip", f"sysdir-{v}-windows-i686.zip",
             f"sysdir-{v}-windows-i686.zip's members do not all lie in its one folder sysdir-{v}-windows-i686: "
             f"sysdir-{v}-windows-x86_64/"),
        ]
        for source, target, text in rows:
            with self.subTest(f"{source} as {target}"):
                shutil.copyfile(os.path.join(ONE, "dist", source), os.path.join(self.d, target))
                self.sums()
                self.row(text)
                self.fresh(target)

    def test_archive_members_out_of_the_folder(self):
        rows = [
            ("a second top folder", ["{top}/bin/sysdir", "other/bin/sysdir"], "other/bin/sysdir"),
            ("a member up and out", ["{top}/bin/sysdir", "{top}/../evil"], "{top}/../evil"),
            ("an absolute member", ["{top}/bin/sysdir", "/etc/evil"], "/etc/evil"),
            ("a member in the folder's parent", ["{top}/bin/sysdir", "../evil"], "../evil"),
            ("a member beside the folder", ["{top}/bin/sysdir", "evil"], "evil"),
            ("a . part", ["{top}/./bin/sysdir"], "{top}/./bin/sysdir"),
            ("a backslash", ["{top}/..\\..\\evil"], "{top}/..\\..\\evil"),
            ("nothing", [], "it holds none"),
        ]
        for kind, ext in (("tgz", "tar.gz"), ("zip", "zip")):
            top = f"sysdir-{self.v}-{'linux' if kind == 'tgz' else 'windows'}-x86_64"
            file = f"{top}.{ext}"
            for name, members, text in rows:
                with self.subTest(f"{kind}: {name}"):
                    archive(os.path.join(self.d, file), kind, [m.format(top=top) for m in members])
                    self.sums()
                    self.row(f"{file}'s members do not all lie in its one folder {top}: {text.format(top=top)}")
                    self.fresh(file)

    def test_a_tar_gz_read_as_it_inflates(self):
        """A member larger than a release's file (here 1 MiB) is refused
        once the stream inflates past it, and a broken stream refused."""
        top = f"sysdir-{self.v}-linux-x86_64"
        file = f"{top}.tar.gz"
        archive(os.path.join(self.d, file), "tgz", [f"{top}/big"], size=2 << 20)
        self.sums()
        with unittest.mock.patch.object(V, "MAX_FILE", 1 << 20):
            self.row(f"{file} inflates to more than {1 << 20} bytes: refused unread")
        rows = [
            ("cut short", lambda data: data[:len(data) // 2], f"{file}: its gzip stream is cut short"),
            ("no gzip", gunzip, f"{file} cannot be read as a .tar.gz"),
        ]
        for name, change, text in rows:
            with self.subTest(name):
                p = self.fresh(file)
                write(p, change(read(p)))
                self.sums()
                self.row(text)

    def test_members_counted_as_read(self):
        """An archive of more members than a release's files (here 40)
        is refused: the count is kept as the headers are read."""
        for kind, ext in (("tgz", "tar.gz"), ("zip", "zip")):
            top = f"sysdir-{self.v}-{'linux' if kind == 'tgz' else 'windows'}-x86_64"
            file = f"{top}.{ext}"
            with self.subTest(kind):
                archive(os.path.join(self.d, file), kind, [f"{top}/{i}" for i in range(41)])
                self.sums()
                with unittest.mock.patch.object(V, "MAX_FILES", 40):
                    self.row(f"{file} holds more than 40 members: no package does")
                self.fresh(file)

    def test_a_zips_executable(self):
        v = self.v
        file = f"sysdir-{v}-windows-x86_64.zip"
        exe = f"sysdir-{v}-windows-x86_64/sysdir.exe"
        x, y, z = (int(p) for p in v.split("."))

        def number_at(offset, value):
            def change(data):
                at = fixed_info(data) + offset
                return data[:at] + struct.pack("<I", value) + data[at + 4:]
            return change

        rows = [
            ("another file version", number_at(12, (z + 1) << 16),
             f"{file}: {exe}'s file version is {x}.{y}.{z + 1}.0, not {v}.0"),
            ("another product version", number_at(20, (z + 1) << 16),
             f"{file}: {exe}'s product version is {x}.{y}.{z + 1}.0, not {v}.0"),
            ("a fourth number", number_at(12, z << 16 | 1), f"{file}: {exe}'s file version is {v}.1, not {v}.0"),
            ("another major version", number_at(8, (x + 1) << 16 | y),
             f"{file}: {exe}'s file version is {x + 1}.{y}.{z}.0, not {v}.0"),
            ("another product major version", number_at(16, (x + 1) << 16 | y),
             f"{file}: {exe}'s product version is {x + 1}.{y}.{z}.0, not {v}.0"),
            ("no executable", lambda data: None, f"{file} holds no .exe"),
            ("no PE file", lambda data: b"#!/bin/sh\n", f"{file}: {exe} is no Windows executable: no MZ header"),
        ]
        for name, change, text in rows:
            with self.subTest(name):
                zip_changed(self.fresh(file), change)
                self.sums()
                self.row(text)

    def test_one_targets_executable_as_anothers(self):
        """The x86_64 .zip, its folder renamed as the i686 one's."""
        v = self.v
        i686 = f"sysdir-{v}-windows-i686.zip"
        p = os.path.join(self.d, i686)
        shutil.copyfile(os.path.join(ONE, "dist", f"sysdir-{v}-windows-x86_64.zip"), p)
        zip_changed(p, lambda data: data, rename=(f"sysdir-{v}-windows-x86_64/", f"sysdir-{v}-windows-i686/"))
        self.sums()
        self.row(f"{i686}: sysdir-{v}-windows-i686/sysdir.exe is for the PE machine 0x8664, not i686's 0x14c")

    def test_an_executable_read_no_further_than_a_file(self):
        file = f"sysdir-{self.v}-windows-x86_64.zip"
        zip_changed(self.fresh(file), lambda data: bytes(2 << 20))
        self.sums()
        member = f"sysdir-{self.v}-windows-x86_64/sysdir.exe"
        with unittest.mock.patch.object(V, "MAX_FILE", 1 << 20):
            # Refused by its declared size, before any of it is inflated;
            # and the one reader that keeps an executable's bytes refuses
            # it so too, on its own.
            self.row(f"{file}: {member} declares {2 << 20} bytes, more than any release's file ({1 << 20})")
            with self.assertRaises(V.Refused) as caught:
                V.zip_members(read(os.path.join(self.d, file)), file, keep=lambda name: True)
            self.assertEqual(str(caught.exception),
                             f"{file}: {member} declares {2 << 20} bytes, more than any release's file ({1 << 20})")


class PackageNames(unittest.TestCase):
    """What a package must say of itself, from the name that the tag's
    packaging gives its file; which members lie in an archive's folder."""

    def tool_lines(self, rows, reader):
        """reader, on each row's output of the tool that it runs, gives
        the row's fields, or refuses with the row's text."""
        for name, out, want in rows:
            with self.subTest(name), unittest.mock.patch.object(
                    V, "run", lambda args, **kw: subprocess.CompletedProcess(args, 0, out, b"")):
                if isinstance(want, str):
                    with self.assertRaises(V.Refused) as caught:
                        reader()
                    self.assertIn(want, str(caught.exception))
                else:
                    self.assertEqual(reader(), want)

    def gives(self, got, want):
        """got is want, or, where want is a text, a reason that holds it."""
        if isinstance(want, str):
            self.assertIsInstance(got, str)
            self.assertIn(want, got)
        else:
            self.assertEqual(got, want)

    def test_expected(self):
        u = URL
        rows = [
            ("deb", "sysdir_1.0.1_amd64.deb", "amd64",
             {"Package": "sysdir", "Version": "1.0.1", "Architecture": "amd64", "Homepage": u}),
            ("deb", "sysdir_1.0.1_arm64.deb", "amd64", "not PACKAGE_1.0.1_amd64.deb"),
            ("deb", "sysdir_1.0.2_amd64.deb", "amd64", "not PACKAGE_1.0.1_amd64.deb"),
            ("deb", "_1.0.1_amd64.deb", "amd64", "not PACKAGE_1.0.1_amd64.deb"),
            ("deb", "sys_dir_1.0.1_amd64.deb", "amd64", "not PACKAGE_1.0.1_amd64.deb"),
            ("deb", "sysdir_1.0.1_amd64.udeb", "amd64", "not PACKAGE_1.0.1_amd64.deb"),
            ("rpm", "sysdir-1.0.1-1.x86_64.rpm", "x86_64",
             {"NAME": "sysdir", "EPOCH": "(none)", "VERSION": "1.0.1", "RELEASE": "1", "ARCH": "x86_64", "URL": u}),
            ("rpm", "sys-dir-1.0.1-3.x86_64.rpm", "x86_64",
             {"NAME": "sys-dir", "EPOCH": "(none)", "VERSION": "1.0.1", "RELEASE": "3", "ARCH": "x86_64", "URL": u}),
            ("rpm", "sysdir-1.0.11-1.x86_64.rpm", "x86_64", "not NAME-1.0.1-RELEASE.x86_64.rpm"),
            ("rpm", "sysdir-1.0.1-1.aarch64.rpm", "x86_64", "not NAME-1.0.1-RELEASE.x86_64.rpm"),
            ("rpm", "-1.0.1-1.x86_64.rpm", "x86_64", "not NAME-1.0.1-RELEASE.x86_64.rpm"),
            ("rpm", "sysdir-1.0.1-.x86_64.rpm", "x86_64", "not NAME-1.0.1-RELEASE.x86_64.rpm"),
            # The release whole, not a prefix of it that is a release.
            ("rpm", "sysdir-1.0.1-1%2.x86_64.rpm", "x86_64", "not NAME-1.0.1-RELEASE.x86_64.rpm"),
            ("tgz", "sysdir-1.0.1-linux-x86_64.tar.gz", "linux-x86_64", {"top": "sysdir-1.0.1-linux-x86_64"}),
            ("zip", "sysdir-1.0.1-windows-i686.zip", "windows-i686", {"top": "sysdir-1.0.1-windows-i686"}),
            ("zip", ".zip", "windows-i686", "of no kind known here"),
            ("tgz", "sysdir-1.0.1-linux-x86_64.tgz", "linux-x86_64", "of no kind known here"),
            ("msi", "sysdir-1.0.1.msi", "x64", "of no kind known here"),
        ]
        for kind, file, name, want in rows:
            with self.subTest(file):
                self.gives(V.package_expected(kind, file, name, "1.0.1", u), want)

    def test_made_lines(self):
        """The tag's lines of what it makes, each KIND ROW-NAME FILE: one
        of other words, or of a kind it has no file name for, is refused
        before any file is read."""
        rows = [
            ("two words", "deb amd64", "no package of one kind, name and file: 'deb amd64'"),
            ("four words", "deb amd64 sysdir_1.0.1_amd64.deb sysdir_1.0.1_arm64.deb", "no package of one kind"),
            ("a kind of no file name", "msi x64 ", "names a msi package , of no kind known here"),
        ]
        for name, line, text in rows:
            with self.subTest(name):
                with self.assertRaises(V.Refused) as caught:
                    V.packages_read("no-dist", [line], "1.0.1", URL, "no-work", "DIST")
                self.assertIn(text, str(caught.exception))

    def test_windows_expected(self):
        rows = [
            ("windows-x86_64", "1.0.1", ("x86_64", 0x8664, (1, 0, 1, 0))),
            ("windows-i686", "65535.0.2", ("i686", 0x14C, (65535, 0, 2, 0))),
            ("windows-aarch64", "0.0.0", ("aarch64", 0xAA64, (0, 0, 0, 0))),
            ("windows-riscv64", "1.0.1", "no PE machine is known here for the processor riscv64"),
            ("windows-arm64", "1.0.1", "no PE machine is known here for the processor arm64"),
            ("windows-x86_64-musl", "1.0.1", "no PE machine is known here for the processor x86_64-musl"),
            ("windows-x86_64", "65536.0.0", "65536.0.0 is no version that Windows keeps"),
            ("windows-x86_64", "1.0.70000", "1.0.70000 is no version that Windows keeps"),
            ("windows-x86_64", "1.0.1.2", "1.0.1.2 is no version that Windows keeps"),
        ]
        for name, version, want in rows:
            with self.subTest(f"{name} {version}"):
                self.gives(V.windows_expected(name, version), want)

    def test_rpm_lines(self):
        """rpm's lines, one a field: a value with a line break of its own
        is a line too many, not a field cut short."""
        own = b"sysdir\n(none)\n1.0.1\n1\nx86_64\nhttps://sysdir.example\n"
        rows = [
            ("its own", own, {"NAME": "sysdir", "EPOCH": "(none)", "VERSION": "1.0.1", "RELEASE": "1", "ARCH": "x86_64",
                              "URL": "https://sysdir.example"}),
            ("a URL of two lines", own + b"https://another.example\n", "are not 6 lines"),
            ("a line less", own.replace(b"(none)\n", b""), "are not 6 lines"),
            ("no LF after its last", own + b"https://another.example", "are not 6 lines"),
        ]
        self.tool_lines(rows, lambda: V.rpm_fields("sysdir.rpm", "sysdir.rpm", "db"))

    def test_deb_lines(self):
        """dpkg-deb -f's lines, one a field: a field twice, or a value
        that goes on to another line, is refused, not read as one."""
        own = b"Package: sysdir\nVersion: 1.0.1\nArchitecture: amd64\nHomepage: https://sysdir.example\n"
        rows = [
            ("its own", own, {"Package": "sysdir", "Version": "1.0.1", "Architecture": "amd64",
                              "Homepage": "https://sysdir.example"}),
            ("a field twice", own + b"Version: 0.9.0\n", "holds a field of more than one line, or one twice: "
                                                         "'Version: 0.9.0'"),
            ("a value of two lines", own + b" https://another.example\n", "' https://another.example'"),
        ]
        self.tool_lines(rows, lambda: V.deb_fields("sysdir.deb", "sysdir.deb"))

    def test_outside(self):
        top = "sysdir-1.0.1-linux-x86_64"
        rows = [
            ([top, f"{top}/", f"{top}/bin", f"{top}/bin/", f"{top}/bin/sysdir"], []),
            ([f"{top}x/bin", f"{top}-musl/bin"], [f"{top}x/bin", f"{top}-musl/bin"]),
            ([f"{top}//bin", f"{top}/bin//"], [f"{top}//bin", f"{top}/bin//"]),
            ([f"{top}/..", f"{top}/.", f"{top}/a/../b"], [f"{top}/..", f"{top}/.", f"{top}/a/../b"]),
            ([f"./{top}/bin", f"/{top}/bin", f"{top}\\bin", f"{top}/bin\\..\\..\\x"],
             [f"./{top}/bin", f"/{top}/bin", f"{top}\\bin", f"{top}/bin\\..\\..\\x"]),
            (["sysdir-1.0.1-linux", ""], ["sysdir-1.0.1-linux", ""]),
        ]
        for names, wrong in rows:
            with self.subTest(names):
                self.assertEqual(V.outside(names, top), wrong)


class Executables(Case):
    """The PE reader, on the fixture's executables with one fault each:
    every fault a refusal that names it, never another exception."""

    def exes(self):
        for p in ("x86_64", "i686", "aarch64"):
            yield p, zip_exe(os.path.join(ONE, "dist", f"sysdir-{self.v}-windows-{p}.zip"))

    def test_the_fixtures_own(self):
        parts = tuple(int(p) for p in self.v.split(".")) + (0,)
        for p, data in self.exes():
            with self.subTest(p):
                machine = {"x86_64": 0x8664, "i686": 0x14C, "aarch64": 0xAA64}[p]
                self.assertEqual(V.pe_read(data, p), (machine, parts, parts))

    def test_faults(self):
        def u32(at, value):
            return lambda d, o: d[:o[at]] + struct.pack("<I", value) + d[o[at] + 4:]

        def u16(at, value):
            return lambda d, o: d[:o[at]] + struct.pack("<H", value) + d[o[at] + 2:]

        rows = [
            ("no MZ", lambda d, o: b"ZM" + d[2:], "is no Windows executable: no MZ header"),
            ("cut in its DOS header", lambda d, o: d[:0x3C], "its DOS header lies outside its 60 bytes"),
            ("its PE header past the end", lambda d, o: d[:0x3C] + struct.pack("<I", len(d) - 8) + d[0x40:],
             "its PE header lies outside"),
            ("no PE signature", lambda d, o: d[:o["pe"]] + b"PE\0\1" + d[o["pe"] + 4:], "no PE signature at"),
            ("another optional header", u16("opt", 0x10C), "is neither PE32's nor PE32+'s (magic 0x10c)"),
            ("fewer data directories", u32("count", 2), "has no resource table"),
            ("no resource table", u32("resources", 0), "has no resource table"),
            ("a resource table in no section", u32("resources", 0x7FFFFF00),
             "its resource table lies in no section's data"),
            ("cut in its section table", lambda d, o: d[:o["sections"] + 10], "its section table lies outside"),
            ("cut in its resource table", lambda d, o: d[:o["rsrc"] + 8], "its resource table lies outside"),
            ("no version resource", lambda d, o: type_id(d, o, 16, 17), "holds 0 version resources by type, not one"),
            ("two version resources", lambda d, o: type_id(d, o, 24, 16), "holds 2 version resources by type, not one"),
            ("its type a leaf", lambda d, o: type_leaf(d, o, 16),
             "its version resource's type entry is not the tree's type level"),
            ("another key",
             lambda d, o: d.replace("VS_VERSION_INFO".encode("utf-16-le"), "VS_VERSION_INFP".encode("utf-16-le")),
             "its version resource is not a VS_VERSIONINFO of a VS_FIXEDFILEINFO"),
            ("another signature",
             lambda d, o: d[:fixed_info(d)] + struct.pack("<I", 0xFEEF04BE) + d[fixed_info(d) + 4:],
             "its VS_FIXEDFILEINFO's signature is 0xfeef04be, not 0xfeef04bd"),
            ("cut in its VS_FIXEDFILEINFO", lambda d, o: d[:fixed_info(d) + 8], "lies"),
        ]
        for p, data in self.exes():
            o = pe_offsets(data)
            for name, change, text in rows:
                with self.subTest(f"{p}: {name}"):
                    with self.assertRaises(V.Refused) as caught:
                        V.pe_read(change(data, o), "sysdir.exe")
                    self.assertIn(text, str(caught.exception))

    def test_any_cut_or_byte_is_a_refusal_or_a_reading(self):
        """Cut at every 61st byte, or one byte changed at every 13th: the
        reader reads it or refuses it, and raises nothing else."""
        for p, data in self.exes():
            with self.subTest(p):
                read_whole = []
                for n in range(0, len(data), 61):
                    try:
                        V.pe_read(data[:n], "cut")
                        read_whole.append(n)
                    except V.Refused:
                        pass
                for n in range(0, len(data), 13):
                    try:
                        V.pe_read(data[:n] + bytes([data[n] ^ 0xFF]) + data[n + 1:], "changed")
                    except V.Refused:
                        pass
                # No cut before the version resource's end reads.
                self.assertEqual([n for n in read_whole if n < fixed_info(data) + 24], [])


class Grammar(Case):
    """The .buildinfo, read exactly."""

    def test_buildinfo_lines(self):
        text = read(os.path.join(self.d, self.info)).decode()
        commit = re.search(r"^Commit: (.*)$", text, re.M).group(1)
        rows = [
            ("a version with a tilde", lambda t: t.replace(f"Version: {self.v}\n", f"Version: {self.v}~0\n"),
             "Version: '1.0.1~0' is not a release's version"),
            ("a version twice", lambda t: t.replace(f"Version: {self.v}\n", f"Version: {self.v}\nVersion: 9.9.9\n"),
             "Version stands twice (line 3)"),
            ("a leading zero", lambda t: t.replace(f"Version: {self.v}\n", "Version: 01.0.1\n"),
             "is not a release's version"),
            ("an unknown field", lambda t: t + "Extra: yes\n", "holds fields that no release writes: Extra"),
            ("a field missing", lambda t: re.sub(r"^Build-Architecture: .*\n", "", t, flags=re.M),
             "lacks Build-Architecture"),
            ("fields out of order", lambda t: re.sub(r"^(Commit: .*\n)(Source-Date-Epoch: .*\n)", r"\2\1", t, flags=re.M),
             "fields are not in the order a release writes"),
            ("a CR", lambda t: t.replace("\n", "\r\n", 1), "holds a CR"),
            ("a byte not ASCII", lambda t: t.replace("Source: sysdir", "Source: sysd\u00efr"), "holds a byte that is not ASCII"),
            ("a line without a colon", lambda t: t.replace("Source: sysdir\n", "Source: sysdir\nmallory\n"),
             "line 2 is not a field"),
            ("no LF at the end", lambda t: t[:-1], "its last line does not end in LF"),
            ("an upper-case commit", lambda t: t.replace(commit, commit.upper()), "is not a commit's 40 lowercase hex digits"),
            ("a short commit", lambda t: t.replace(commit, commit[:12]), "is not a commit's 40 lowercase hex digits"),
            ("another source", lambda t: t.replace("Source: sysdir\n", "Source: other\n"), "Source: 'other', not 'sysdir'"),
            ("an epoch with a sign", lambda t: re.sub(r"^Source-Date-Epoch: ", "Source-Date-Epoch: -", t, flags=re.M),
             "is not seconds since 1970"),
            ("a toolchain line of another form", lambda t: t.replace("Toolchain:\n", "Toolchain:\n gcc 12\n"),
             "' gcc 12' is not a package and its version"),
            ("a toolchain on the field's line", lambda t: t.replace("Toolchain:\n", "Toolchain: gcc\n"),
             "its list begins on the next line"),
            ("a continuation first", lambda t: " x\n" + t, "line 1 continues no field"),
            ("a sysroot without its architecture",
             lambda t: re.sub(r"^(Sysroots:\n [a-z0-9.+-]+):[a-z0-9-]+ ", r"\1 ", t, flags=re.M),
             "Sysroots: ' coreutils (= 9.1-1)' is not a package, its architecture and its version"),
            ("an empty toolchain", lambda t: re.sub(r"^Toolchain:\n( .*\n)*", "Toolchain:\n", t, flags=re.M),
             "Toolchain: lists nothing"),
            ("Tests of another text", lambda t: re.sub(r"^(Targets: .*\n)", r"\1Tests: none\n", t, flags=re.M),
             "Tests: 'none', not 'skipped, a build to compare'"),
        ]
        self.assertEqual(V.fields(text.encode(), "b", V.BUILDINFO)["Version"], self.v)
        for name, change, want in rows:
            with self.subTest(name):
                changed = change(text)
                self.assertNotEqual(changed, text)
                with self.assertRaises(V.Refused) as caught:
                    V.fields(changed.encode(), "b", V.BUILDINFO)
                self.assertIn(want, str(caught.exception))

    def test_targets(self):
        every = re.search(r"^Targets: (.*)$", read(os.path.join(self.d, self.info)).decode(), re.M).group(1)
        first, second = every.split(",")[:2]
        rows = [
            ("globs", "default,windows*,linux-aarch64*", "is not a comma-separated list of names"),
            ("one named twice", f"{first},{first}", f"Targets: {first} named twice"),
            ("out of order", f"{second},{first}", "Targets: not in packaging/targets' order"),
            ("an unknown one", f"{first},mips", "Targets: no target mips in packaging/targets"),
            ("an empty name", f"{first},", "is not a comma-separated list of names"),
        ]
        for name, value, text in rows:
            with self.subTest(name):
                self.field("Targets", value)
                self.sums()
                self.refused(text, "--tag-unsigned", "--subset")

    def test_a_subset_needs_subset(self):
        self.field("Targets", "default")
        self.sums()
        self.refused("give --subset", "--tag-unsigned")

    def test_tests_skipped_is_no_dist(self):
        self.field("Targets", read(os.path.join(self.d, self.info)).decode().split("Targets: ")[1].split("\n")[0]
                   + "\nTests: skipped, a build to compare")
        self.sums()
        self.refused("its builds skipped their tests, so it is signed nowhere", "--tag-unsigned")

    def test_another_commit(self):
        other = self.git("rev-parse", "HEAD~1")
        self.field("Commit", other)
        self.sums()
        self.refused(f"but {self.d} was built from {other}", "--tag-unsigned")


class Helpers(Case):
    """The release's own helpers that the verifier's derivations rest on."""

    def test_source_tar_is_the_commits_own(self):
        # Whatever replace refs or GIT_DIR say: the release writes the
        # tarball that the verifier writes again.
        want = self.tar(rev=f"refs/tags/v{self.v}^{{commit}}")
        c = self.new_clone()
        commit = self.git("rev-parse", f"refs/tags/v{self.v}^{{commit}}")
        self.git("replace", commit, self.forged_other(later=1))
        for name, env in [("a replace ref", {}), ("GIT_DIR elsewhere", {"GIT_DIR": os.path.join(BASE, ".git")}),
                          ("replace objects asked for", {"GIT_NO_REPLACE_OBJECTS": ""})]:
            with self.subTest(name):
                m = tempfile.mkdtemp(prefix="members.", dir=SCRATCH)
                self.addCleanup(shutil.rmtree, m, True)
                got = sh('write_tarball_members "$1" "$2" "$3"; source_tar "$4" "$2" "$1"', m, self.v, self.epoch(),
                         commit, cwd=c, env=dict(os.environ, **env))
                self.assertEqual(got, want)

    def test_targets_named_in_packaging_targets_order(self):
        every = sh(". packaging/targets.sh; echo \"${targets[*]}\"", cwd=BASE).decode().split()
        asked = ",".join(reversed(every[:3]))
        got = sh('fail() { echo "$*" >&2; exit 1; }; . packaging/targets.sh; targets_named "$1"; echo "${targets[*]}"',
                 asked, cwd=BASE).decode().split()
        self.assertEqual(got, every[:3])


class Vouches(unittest.TestCase):
    """docs/releases.md's table of what a signature vouches for names, for
    each rule, cases that are this file's."""

    def test_every_case_it_names_is_here(self):
        with open(os.path.join(HERE, "docs", "releases.md")) as f:
            text = f.read()
        rows = re.search(r"^\| what \| compared with \| how \| the cases that fail without it \|\n\| --- .*\n((?:\|.*\n)+)",
                         text, re.M)
        self.assertIsNotNone(rows, "no table of what a signature vouches for, with its cases")
        here = set(names(unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])))
        for row in rows.group(1).splitlines():
            with self.subTest(row.split(" | ")[0]):
                named = re.findall(r"`([A-Za-z]+\.test_[a-z0-9_]+)`", row.rsplit(" | ", 1)[1])
                self.assertTrue(named, "the row names no case")
                self.assertEqual([n for n in named if n not in here], [])


class Sums(unittest.TestCase):
    """SHA256SUMS as write_sums writes it, and nothing else."""

    def test_lines(self):
        h = "0" * 64
        rows = [
            (f"{h}  sysdir-a\n", []),
            (f"{h}  manifests/scoop/sysdir.json\n", []),
            ("", ["it is empty"]),
            (f"{h}  sysdir-a", ["its last line does not end in LF"]),
            (f"{h.upper()[:-1]}A  sysdir-a\n", ["line 1 is not a hash, two spaces and a name"]),
            (f"{'A' * 64}  sysdir-a\n", ["line 1 is not a hash, two spaces and a name"]),
            (f"{h} sysdir-a\n", ["line 1 is not a hash, two spaces and a name"]),
            (f"{h}   sysdir-a\n", ["line 1 names a file of characters that no release's file has:  sysdir-a"]),
            (f"{h} *sysdir-a\n", ["line 1 marks its file binary (*)"]),
            (f"{h}  sysdir-a\r\n", ["line 1 holds a CR"]),
            (f"{h}  sysdir a\n", ["line 1 names a file of characters that no release's file has: sysdir a"]),
            (f"{h}  /etc/passwd\n", ["line 1 names an absolute path: /etc/passwd"]),
            (f"{h}  a//b\n", ["line 1 names a path with an empty, . or .. part: a//b"]),
            (f"{h}  a/./b\n", ["line 1 names a path with an empty, . or .. part: a/./b"]),
            (f"{h}  sysdir-a\n{h}  sysdir-a\n", ["line 2 lists sysdir-a again (line 1)"]),
            (f"{h}0  sysdir-a\n", ["line 1 is not a hash, two spaces and a name"]),
            (f"{h}  sysdir-\u00e4\n", ["line 1 holds a byte that is not ASCII"]),
            (f"\n{h}  sysdir-a\n", ["line 1 is not a hash, two spaces and a name"]),
        ]
        for text, want in rows:
            with self.subTest(text):
                self.assertEqual(V.sums_refused(text.encode())[0], want)
        self.assertEqual(V.sums_refused(f"{h}  sysdir-a\n".encode())[1], [(h, "sysdir-a")])


class GzipMembers(unittest.TestCase):
    """The source tarball's gzip member, read by gzip_refused: bounded by
    what it inflates to, and any piece of it a reason, never an error."""

    def setUp(self):
        self.data = read(os.path.join(ONE, "dist", f"sysdir-{version()}.tar.gz"))
        self.tar = gunzip(self.data)

    def test_its_bound(self):
        """As many bytes as the bound pass, one more is refused unread."""
        rows = [(len(self.tar), None), (len(self.tar) - 1, f"it inflates to more than {len(self.tar) - 1} bytes")]
        for limit, want in rows:
            with self.subTest(limit=limit):
                reason, tar = V.gzip_refused(self.data, limit)
                if want is None:
                    self.assertEqual((reason, tar), (None, self.tar))
                else:
                    self.assertEqual((reason[:len(want)], tar), (want, None))

    def test_cut_short(self):
        """Each of its first 40 bytes alone, and its header with each byte
        after it cut: a reason each."""
        for n in range(41):
            with self.subTest(n=n):
                reason, tar = V.gzip_refused(self.data[:n], 64 << 20)
                self.assertIsNone(tar)
                want = "is no gzip file" if n < 18 else "its gzip member is cut short"
                self.assertEqual(reason, want)


class RebuiltBlocks(unittest.TestCase):
    """The .signinfo's Rebuilt: block, in today's form and in the forms of
    signings before rebuilds were signed, read by rebuilt_text."""

    H = "a" * 64
    K = "C" * 40
    SAME = "each listing the same files with the same hashes"
    NEW = f"{SAME}; their SHA256SUMS' hashes and who attests each:"
    OLD = f"{SAME}; their SHA256SUMS' hashes:"
    UNATTESTED = f"{SAME}, unattested (compared before rebuilds were signed); their SHA256SUMS' hashes:"

    def test_lines(self):
        h, k = self.H, self.K
        rows = [
            # today's form
            ([f"1, {self.NEW}", f" {h} signed by {k}"], None),
            ([f"1, {self.NEW}", f" {h} signed by {'D' * 64}"], None),
            ([f"1, {self.NEW}", f" {h} unsigned, made by the signer"], None),
            ([f"2, {self.NEW}", f" {h} signed by {k}", f" {h} unsigned, made by the signer"], None),
            ([f"2, {self.NEW}", f" {h} signed by {k}", f" {h} signed by {'D' * 40}"], None),
            (["none compared"], None),
            # the earlier forms
            ([f"1, {self.OLD}", f" {h}"], None),
            ([f"2, {self.OLD}", f" {h}", f" {h}"], None),
            ([f"1, {self.UNATTESTED}", f" {h}"], None),
            # their faults
            (["none compared", f" {h}"], "none compared lists no hash"),
            ([f"2, {self.NEW}", f" {h} signed by {k}"], "counts 2 rebuilds but lists 1 hashes"),
            ([f"1, {self.OLD}", f" {h}", f" {h}"], "counts 1 rebuilds but lists 2 hashes"),
            ([f"2, {self.UNATTESTED}", f" {h}"], "counts 2 rebuilds but lists 1 hashes"),
            ([f"0, {self.NEW}"], "is neither 'none compared' nor a count of rebuilds"),
            ([f"01, {self.NEW}", f" {h} signed by {k}"], "is neither 'none compared' nor a count"),
            ([f"1, {self.NEW} ", f" {h} signed by {k}"], "is neither 'none compared' nor a count"),
            ([f"1, {self.SAME}", f" {h}"], "is neither 'none compared' nor a count"),
            (["none compared "], "is neither 'none compared' nor a count"),
            ([f"1, {self.NEW}", f" {h}"], "is not a SHA-256 and 'signed by FINGERPRINT' or 'unsigned, made by"),
            ([f"1, {self.NEW}", f" {h} signed by {k.lower()}"], "is not a SHA-256 and 'signed by"),
            ([f"1, {self.NEW}", f" {h} signed by {k[:-1]}"], "is not a SHA-256 and 'signed by"),
            ([f"1, {self.NEW}", f" {h} signed by {k} "], "is not a SHA-256 and 'signed by"),
            ([f"1, {self.NEW}", f" {h.upper()} signed by {k}"], "is not a SHA-256 and 'signed by"),
            ([f"1, {self.NEW}", f" {h} unsigned"], "is not a SHA-256 and 'signed by"),
            ([f"1, {self.NEW}", f"{h} signed by {k}"], "is not a SHA-256 and 'signed by"),
            ([f"1, {self.OLD}", f" {h} signed by {k}"], "is not a SHA-256"),
            ([f"1, {self.UNATTESTED}", f" {h} unsigned, made by the signer"], "is not a SHA-256"),
            ([f"1, {self.OLD}", f" {h[:-1]}"], "is not a SHA-256"),
            ([f"2, {self.NEW}", f" {h} signed by {k}", f" {'b' * 64} signed by {k}"],
             f"{k} attests two rebuilds: each rebuilder counts once"),
            ([f"2, {self.NEW}", f" {h} unsigned, made by the signer", f" {h} unsigned, made by the signer"],
             "the signer attests two rebuilds: each rebuilder counts once"),
        ]
        for lines, want in rows:
            with self.subTest(lines):
                got = V.rebuilt_text(lines)
                if want is None:
                    self.assertIsNone(got)
                else:
                    self.assertIn(want, got or "")

    def test_in_a_signinfo(self):
        """The block as fields() reads it from a .signinfo, and its faults
        said as the field's."""
        head = ("Source: sysdir\nVersion: 1.0.1\nCommit: " + "1" * 40 + f"\nSigning-Key: {self.K}\n"
                "Targets: default\n")
        tail = "Signed-With:\n gpg: gpg (GnuPG) 2.2.40\n"
        block = f"Rebuilt: 1, {self.NEW}\n {self.H} signed by {self.K}\n"
        self.assertEqual(V.fields((head + block + tail).encode(), "s", V.SIGNINFO)["Rebuilt"],
                         [f"1, {self.NEW}", f" {self.H} signed by {self.K}"])
        with self.assertRaises(V.Refused) as caught:
            V.fields((head + block.replace(" signed by ", " signed by  ") + tail).encode(), "s", V.SIGNINFO)
        self.assertIn("s: Rebuilt: ' " + self.H + " signed by  " + self.K + "' is not a SHA-256", str(caught.exception))

    def test_carried_over(self):
        """A signing again keeps the block, marking an earlier one that
        named no rebuilder unattested; what it writes reads again."""
        h, k = self.H, self.K
        rows = [
            ([f"2, {self.OLD}", f" {h}", f" {h}"], [f"Rebuilt: 2, {self.UNATTESTED}", f" {h}", f" {h}"]),
            ([f"1, {self.UNATTESTED}", f" {h}"], [f"Rebuilt: 1, {self.UNATTESTED}", f" {h}"]),
            ([f"1, {self.NEW}", f" {h} signed by {k}"], [f"Rebuilt: 1, {self.NEW}", f" {h} signed by {k}"]),
            ("none compared", ["Rebuilt: none compared"]),
        ]
        for given, want in rows:
            with self.subTest(given):
                got = V.rebuilt_carried(given)
                self.assertEqual(got, want)
                self.assertIsNone(V.rebuilt_text([got[0][len("Rebuilt: "):]] + got[1:]))

    def test_written(self):
        h, k = self.H, self.K
        self.assertEqual(V.rebuilt_block([]), ["Rebuilt: none compared"])
        self.assertEqual(V.rebuilt_block([(h, k), (h, None)]),
                         [f"Rebuilt: 2, {self.NEW}", f" {h} signed by {k}", f" {h} unsigned, made by the signer"])


def status(*lines):
    return [line.split(" ") for line in lines]


class Signatures(unittest.TestCase):
    """gpg's status lines, read by signed_by: one good signature, by a key named."""

    P = "A" * 40
    S = "B" * 40

    def valid(self, primary):
        return f"VALIDSIG {self.S} 2027-01-01 1798761600 0 4 0 22 10 00 {primary}"

    def test_status(self):
        good = ["NEWSIG", f"GOODSIG {self.S[-16:]} x", self.valid(self.P), "TRUST_UNDEFINED 0 pgp"]
        rows = [
            ("one good signature", good, 0, self.P),
            ("by a key not named", ["NEWSIG", f"GOODSIG {self.S[-16:]} x", self.valid("C" * 40)], 0, None),
            ("the subkey's fingerprint in the primary's place",
             ["NEWSIG", f"GOODSIG {self.S[-16:]} x", self.valid(self.S)], 0, None),
            ("two signatures", good + good, 0, None),
            ("two signatures, one reported", ["NEWSIG"] + good, 0, None),
            ("no NEWSIG", good[1:], 0, None),
            ("a revoked key", good + [f"REVKEYSIG {self.S[-16:]} x"], 0, None),
            ("an expired key", good + [f"EXPKEYSIG {self.S[-16:]} x"], 0, None),
            ("an expired signature", good + [f"EXPSIG {self.S[-16:]} x"], 0, None),
            ("a bad one beside", good + [f"BADSIG {self.S[-16:]} x"], 0, None),
            ("an error beside", good + ["ERRSIG 1 2 3 4 5 6"], 0, None),
            ("no public key", good + ["NO_PUBKEY 1"], 0, None),
            ("gpg failed", good, 1, None),
            ("no VALIDSIG", good[:2], 0, None),
            ("no GOODSIG", ["NEWSIG", self.valid(self.P)], 0, None),
            ("a VALIDSIG cut short", ["NEWSIG", f"GOODSIG {self.S[-16:]} x", f"VALIDSIG {self.S} 2027"], 0, None),
        ]
        for name, lines, code, want in rows:
            with self.subTest(name):
                self.assertEqual(V.signed_by(status(*lines), code, {self.P}), want)


class TagObjects(unittest.TestCase):
    """The tag object, read as git reads it."""

    head = b"object " + b"1" * 40 + b"\ntype commit\ntag v1.0.1\ntagger CI <ci@x> 1 +0000\n\nRelease\n"

    def test_armours(self):
        rows = [
            (b"", None),
            (b"-----BEGIN PGP SIGNATURE-----\nx\n-----END PGP SIGNATURE-----\n", "openpgp"),
            (b"-----BEGIN PGP MESSAGE-----\nx\n-----END PGP MESSAGE-----\n", "openpgp"),
            (b"-----BEGIN SSH SIGNATURE-----\nx\n-----END SSH SIGNATURE-----\n", "ssh"),
            (b"-----BEGIN SIGNED MESSAGE-----\nx\n-----END SIGNED MESSAGE-----\n", "x509"),
            # The last armour begins the signature, as git reads it.
            (b"-----BEGIN PGP SIGNATURE-----\nx\n-----BEGIN SSH SIGNATURE-----\nx\n", "ssh"),
            (b" -----BEGIN PGP SIGNATURE-----\n", None),
        ]
        for armour, kind in rows:
            with self.subTest(armour):
                header, payload, signature, got = V.tag_read(self.head + armour, "1.0.1")
                self.assertEqual(got, kind)
                if kind:
                    self.assertEqual(payload + signature, self.head + armour)
                    self.assertTrue(signature.startswith(b"-----BEGIN"))
                else:
                    self.assertIsNone(signature)
                self.assertEqual(header["tag"], "v1.0.1")

    def test_headers(self):
        rows = [
            (self.head.replace(b"tag v1.0.1", b"tag v9.9.9"), "holds the tag 'v9.9.9', not v1.0.1"),
            (self.head.replace(b"type commit", b"type tree"), "tags a tree, not a commit"),
            (self.head.replace(b"tagger CI <ci@x> 1 +0000\n", b""), "header is not object, type, tag, tagger"),
            (self.head.replace(b"\n\n", b"\nextra x\n\n"), "header is not object, type, tag, tagger"),
            (self.head.split(b"\n\n")[0], "has no message"),
            (self.head.replace(b"tagger CI <ci@x> 1 +0000", b"tagger"), "each a name, a space and a value"),
            (self.head.replace(b"tag v1.0.1", b"tag"), "each a name, a space and a value"),
        ]
        for data, text in rows:
            with self.subTest(text):
                with self.assertRaises(V.Refused) as caught:
                    V.tag_read(data, "1.0.1")
                self.assertIn(text, str(caught.exception))


@hypothesis.strategies.composite
def mutated(draw, seed):
    """seed, a real release's file, with a few mutations: a byte changed,
    a piece cut (a few bytes, a line's rest from a space, or all that
    follows), repeated or inserted; random bytes would stop at a parser's
    first check."""
    st = hypothesis.strategies
    data = bytearray(seed)
    for _ in range(draw(st.integers(1, 4))):
        kind = draw(st.sampled_from(["change", "cut", "cut a line", "cut short", "repeat", "insert"]))
        at = draw(st.integers(0, len(data)))
        if kind == "change" and data:
            data[min(at, len(data) - 1)] = draw(st.integers(0, 255))
        elif kind == "cut":
            del data[at:at + draw(st.integers(1, 64))]
        elif kind == "cut a line":
            spaces = [i for i, b in enumerate(data[:1 << 16]) if b == 0x20]
            if spaces:
                at = draw(st.sampled_from(spaces))
                end = data.find(b"\n", at)
                del data[at:end if end >= 0 else len(data)]
        elif kind == "cut short":
            del data[at:]
        elif kind == "repeat":
            piece = data[at:draw(st.integers(at, min(len(data), at + 512)))]
            data[at:at] = piece * draw(st.integers(1, 3))
        elif kind == "insert":
            data[at:at] = draw(st.sampled_from([b"\n", b" ", b"\0", b":", b"\r", b"\xff", b"PK\x01\x02", b"`\n"])
                               | st.binary(min_size=1, max_size=8))
    return bytes(data)


FUZZ = hypothesis.settings(database=None, derandomize=True, deadline=None, max_examples=300,
                           suppress_health_check=list(hypothesis.HealthCheck))


class Fuzz(unittest.TestCase):
    """Every reader of untrusted bytes, on the real release's files
    mutated: a result or a refusal, never another exception."""

    @classmethod
    def setUpClass(cls):
        v = version()
        dist = os.path.join(ONE, "dist")
        cls.v = v
        cls.files = {n: read(os.path.join(dist, n)) for n in
                     ("SHA256SUMS", f"sysdir-{v}.buildinfo", f"sysdir-{v}.tar.gz", f"sysdir_{v}_amd64.deb",
                      f"sysdir-{v}-windows-x86_64.zip")}
        # The same package with its control member uncompressed, as
        # dpkg-deb may write it: mutations reach the tar reader there.
        members = deb_members(os.path.join(dist, f"sysdir_{v}_amd64.deb"))
        cls.plain_deb = ar([members[0], ("control.tar", gunzip(members[1][1])), members[2]])
        cls.tag = subprocess.run(["git", "-C", ONE, "cat-file", "tag", f"refs/tags/v{v}"], check=True,
                                 stdout=subprocess.PIPE).stdout
        text = cls.files[f"sysdir-{v}.buildinfo"].decode()
        commit = re.search(r"^Commit: (.*)$", text, re.M).group(1)
        targets = re.search(r"^Targets: (.*)$", text, re.M).group(1)
        cls.signinfo = (f"Source: sysdir\nVersion: {v}\nCommit: {commit}\nSigning-Key: {'A' * 40}\n"
                        f"Targets: {targets}\nRebuilt: 2, each listing the same files with the same hashes; "
                        f"their SHA256SUMS' hashes:\n {'1' * 64}\n {'2' * 64}\n"
                        f"Signed-With:\n gpg: gpg (GnuPG) 2.2.40\n").encode()
        # gpg's own status lines of a good signature, by a key of its own.
        payload = b"signed\n"
        signature = gpg("--armor", "--detach-sign", "--local-user", KEYS["tag"] + "!", input=payload)
        work = tempfile.mkdtemp(prefix="fuzz.", dir=SCRATCH)
        try:
            write(os.path.join(work, "sig"), signature)
            write(os.path.join(work, "payload"), payload)
            cls.status = subprocess.run(["gpg", "--batch", "--no-tty", "--status-fd", "1", "--verify",
                                         os.path.join(work, "sig"), os.path.join(work, "payload")],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        env=dict(os.environ, GNUPGHOME=GNUPGHOME)).stdout
        finally:
            shutil.rmtree(work)

    def only_refused(self, read_it, data):
        try:
            read_it(data)
        except V.Refused:
            pass

    def test_the_seeds_are_read(self):
        """Unmutated, each reader takes its real file: the mutations start
        from inputs that pass every check."""
        v = self.v
        self.assertEqual(V.tag_read(self.tag, v)[0]["tag"], f"v{v}")
        self.assertEqual(V.fields(self.files[f"sysdir-{v}.buildinfo"], "b", V.BUILDINFO)["Version"], v)
        self.assertEqual(V.fields(self.signinfo, "s", V.SIGNINFO)["Version"], v)
        self.assertTrue(V.sums_read(self.files["SHA256SUMS"], "d"))
        self.assertIsNone(V.gzip_refused(self.files[f"sysdir-{v}.tar.gz"], 64 << 20)[0])
        self.assertEqual(V.signed_by(V.status_read(self.status), 0, {KEYS["tag"]}), KEYS["tag"])
        self.assertTrue(V.deb_control(self.files[f"sysdir_{v}_amd64.deb"], "d").startswith(b"Architecture: "))
        self.assertEqual(V.deb_control(self.plain_deb, "d"), V.deb_control(self.files[f"sysdir_{v}_amd64.deb"], "d"))
        self.assertEqual(len(V.zip_members(self.files[f"sysdir-{v}-windows-x86_64.zip"], "z")), 4)

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_tag_read(self, data):
        self.only_refused(lambda d: V.tag_read(d, self.v), data.draw(mutated(self.tag)))

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_buildinfo(self, data):
        seed = self.files[f"sysdir-{self.v}.buildinfo"]
        self.only_refused(lambda d: V.fields(d, "b", V.BUILDINFO), data.draw(mutated(seed)))

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_signinfo(self, data):
        self.only_refused(lambda d: V.fields(d, "s", V.SIGNINFO), data.draw(mutated(self.signinfo)))

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_sums(self, data):
        self.only_refused(lambda d: V.sums_read(d, "d"), data.draw(mutated(self.files["SHA256SUMS"])))

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_gzip_header(self, data):
        seed = self.files[f"sysdir-{self.v}.tar.gz"]
        reason, tar = V.gzip_refused(data.draw(mutated(seed)), 64 << 20)
        # One or the other: a reason, or the tar that it holds.
        self.assertNotEqual(reason is None, tar is None)

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_gpg_status(self, data):
        keys = {KEYS["tag"]}
        got = V.signed_by(V.status_read(data.draw(mutated(self.status))), 0, keys)
        self.assertIn(got, keys | {None})

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_deb(self, data):
        seed = self.files[f"sysdir_{self.v}_amd64.deb"]
        self.only_refused(lambda d: V.deb_control(d, "d"), data.draw(mutated(seed)))

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_deb_of_a_plain_control_member(self, data):
        self.only_refused(lambda d: V.deb_control(d, "d"), data.draw(mutated(self.plain_deb)))

    @FUZZ
    @hypothesis.given(hypothesis.strategies.data())
    def test_zip(self, data):
        seed = self.files[f"sysdir-{self.v}-windows-x86_64.zip"]
        self.only_refused(lambda d: V.zip_members(d, "z"), data.draw(mutated(seed)))


class Tags(Case):
    """The tag: refs/tags/v<version>'s object, signed by a key named."""

    def make_tag(self, *, name=None, signer=None, faked=None, armour=None, ref=None, message=None):
        """A tag object of the tagged commit, made by hand as git tag
        makes one (its signature appended), stored at ref."""
        commit = self.git("rev-parse", f"refs/tags/v{self.v}^{{commit}}")
        payload = (f"object {commit}\ntype commit\ntag {name or 'v' + self.v}\n"
                   f"tagger sysdir CI <ci@sysdir.invalid> 1798931894 +0000\n\n{message or 'Release ' + self.v}\n").encode()
        if signer:
            extra = [f"--faked-system-time={faked}"] if faked else []
            payload += gpg(*extra, "--armor", "--detach-sign", "--local-user", signer + "!", input=payload)
        if armour:
            payload += armour
        oid = self.git("mktag", input=payload)
        self.git("update-ref", ref or f"refs/tags/v{self.v}", oid)
        return oid

    def test_signed_by_the_key_named(self):
        self.new_clone()
        self.make_tag(signer=KEYS["tag"])
        for name, given in (("upper case", KEYS["tag"]), ("lower case", KEYS["tag"].lower())):
            with self.subTest(name):
                facts, said = self.passes("--tag-key", given)
                self.assertEqual(facts["tag"], f"signed by {KEYS['tag']}")

    def test_signed_by_a_subkey_named(self):
        """A subkey named is refused, naming its primary, by which it verifies."""
        self.new_clone()
        primary, subkey = new_subkey("subkey-tagger")
        self.make_tag(signer=subkey)
        self.refused(f"is signed by {subkey}, which --tag-key names, but that is a subkey of {primary}: "
                     f"a key is named by its primary's fingerprint (--tag-key {primary},", "--tag-key", subkey)
        facts, _ = self.passes("--tag-key", primary)
        self.assertEqual(facts["tag"], f"signed by {primary}")

    def test_signed_by_a_stranger_of_the_keyring(self):
        self.new_clone()
        self.make_tag(signer=KEYS["stranger"])
        self.refused("signature does not verify by a key that --tag-key names", "--tag-key", KEYS["tag"])

    def test_signed_and_no_key_named(self):
        self.new_clone()
        self.make_tag(signer=KEYS["tag"])
        self.refused("is signed: name the key that may sign it", "--tag-unsigned")

    def test_signed_by_a_key_since_revoked(self):
        self.new_clone()
        key = new_key("revoked-tagger")
        self.make_tag(signer=key)
        self.passes("--tag-key", key)
        revoke(key)
        self.refused("signature does not verify by a key that --tag-key names", "--tag-key", key)

    def test_signed_by_a_key_expired(self):
        self.new_clone()
        self.make_tag(signer=KEYS["expired"], faked="20250101T120000")
        self.refused("signature does not verify by a key that --tag-key names", "--tag-key", KEYS["expired"])

    def test_a_signature_over_other_bytes(self):
        self.new_clone()
        other = gpg("--armor", "--detach-sign", "--local-user", KEYS["tag"] + "!", input=b"other")
        self.make_tag(armour=other)
        self.refused("signature does not verify by a key that --tag-key names", "--tag-key", KEYS["tag"])

    def test_unsigned(self):
        self.refused(f"the tag v{self.v} is not signed: give --tag-unsigned", "--tag-key", KEYS["tag"])

    def test_other_armours_are_signatures(self):
        rows = [
            (b"-----BEGIN PGP MESSAGE-----\nx\n-----END PGP MESSAGE-----\n", "is signed: name the key"),
            (b"-----BEGIN SSH SIGNATURE-----\nx\n-----END SSH SIGNATURE-----\n", "is signed by ssh"),
            (b"-----BEGIN SIGNED MESSAGE-----\nx\n-----END SIGNED MESSAGE-----\n", "is signed by x509"),
        ]
        self.new_clone()
        for armour, text in rows:
            with self.subTest(text):
                self.make_tag(armour=armour)
                self.refused(text, "--tag-unsigned")

    def test_a_tag_larger_than_a_release_makes(self):
        """Its size, as git says it, is checked before it is read: a
        message of 32 MiB is refused in little memory; MAX_TAG bytes pass,
        one more is refused."""
        self.new_clone()
        big = int(self.git("cat-file", "-s", self.make_tag(message="x" * (32 << 20))))
        self.command(f"the tag v{self.v} is {big} bytes, more than any release's tag ({V.MAX_TAG})")
        one = int(self.git("cat-file", "-s", self.make_tag(message="x")))
        for size in (V.MAX_TAG, V.MAX_TAG + 1):
            with self.subTest(size=size):
                oid = self.make_tag(message="x" * (size - one + 1))
                self.assertEqual(int(self.git("cat-file", "-s", oid)), size)
                if size > V.MAX_TAG:
                    self.refused(f"the tag v{self.v} is {size} bytes, more than", "--tag-unsigned")
                else:
                    self.passes("--tag-unsigned")

    def test_a_lightweight_tag(self):
        self.new_clone()
        self.git("update-ref", f"refs/tags/v{self.v}", self.git("rev-parse", f"refs/tags/v{self.v}^{{commit}}"))
        self.refused("a commit, not an annotated tag", "--tag-unsigned")

    def test_no_tag(self):
        self.new_clone()
        self.git("tag", "-d", f"v{self.v}")
        self.refused(f"no tag v{self.v} here (refs/tags/v{self.v})", "--tag-unsigned")

    def test_a_tag_named_otherwise(self):
        self.new_clone()
        self.make_tag(name="v9.9.9")
        self.refused(f"refs/tags/v{self.v} holds the tag 'v9.9.9', not v{self.v}", "--tag-unsigned")

    def test_a_tag_moved(self):
        self.new_clone()
        self.git("tag", "-f", "-a", "--no-sign", "-m", "moved", f"v{self.v}", "HEAD~1")
        self.refused(f"v{self.v} is {self.git('rev-parse', 'HEAD~1')}, but", "--tag-unsigned")

    def test_refs_v_beside_refs_tags(self):
        # git's short name v<version> would be refs/v<version>, which a
        # mirror clone of a hostile forge brings.
        self.new_clone()
        forged = self.forged_other()
        self.git("update-ref", f"refs/v{self.v}", forged)
        self.assertEqual(self.git("rev-parse", f"v{self.v}"), forged)
        self.passes("--tag-unsigned")

    def test_a_replace_ref(self):
        self.new_clone()
        commit = self.git("rev-parse", f"refs/tags/v{self.v}^{{commit}}")
        forged = self.forged_other(later=1)
        self.git("replace", commit, forged)
        self.assertIn("mallory", self.git("show", f"{commit}:README.md"))
        self.passes("--tag-unsigned")


class Refs(Case):
    """The clone's other refs reach neither the tarball made again nor the
    tag's release in its clone: the verifier reads a history of its own."""

    def archival(self, tar):
        """The describe line of a tar stream's .git_archival.txt."""
        import io
        import tarfile
        with tarfile.open(fileobj=io.BytesIO(tar)) as t:
            name, = [n for n in t.getnames() if re.fullmatch(r"sysdir-[0-9.]+/\.git_archival\.txt", n)]
            text = t.extractfile(name).read().decode()
        return re.search(r"^describe: (.*)$", text, re.M).group(1)

    def test_other_tags_of_the_clone(self):
        """In each clone an honest DIST verifies, and a tarball made there,
        whose .git_archival.txt says another describe, is refused."""
        tag = f"v{self.v}"
        rows = [
            # (what, the ref planted, made where the release's tag was gone)
            ("a tag of the tag at the release commit", ["-c", "advice.nestedTag=false", "tag", "-a", "--no-sign", "-m", "t", "v0.0.0", tag], False),
            ("an rc tag", ["tag", "-a", "--no-sign", "-m", "rc", f"{tag}-rc1", tag + "^{commit}"], False),
            ("a higher tag on an ancestor", ["tag", "-a", "--no-sign", "-m", "h", "v9.9.9", tag + "^{commit}~1"], True),
        ]
        honest = read(os.path.join(self.d, self.tgz))
        for name, planted, untagged in rows:
            with self.subTest(name):
                self.new_clone()
                commit = self.git("rev-parse", tag + "^{commit}")
                self.git(*planted)
                write(os.path.join(self.d, self.tgz), honest)
                self.sums()
                self.passes("--tag-unsigned")
                oid = self.git("rev-parse", f"refs/tags/{tag}")
                if untagged:
                    self.git("update-ref", "-d", f"refs/tags/{tag}")
                forged = self.tar(commit)
                self.git("update-ref", f"refs/tags/{tag}", oid)
                self.assertNotEqual(self.archival(forged), tag)
                self.assertEqual(self.archival(gunzip(honest)), tag)
                self.tarball(forged)
                self.refused(f"{self.tgz} is not {tag}'s source tarball: sysdir-{self.v}/.git_archival.txt: "
                             f"its bytes differ from the tag's", "--tag-unsigned")

    def release_source(self):
        """packaging/release --source in self.clone: its tarball's SHA-256
        and its .git_archival.txt's describe."""
        done = subprocess.run([os.path.join(self.clone, "packaging/release"), "--source", "--url-base", URL],
                              cwd=self.clone, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        tgz, = [n for n in os.listdir(os.path.join(self.clone, "dist")) if n.endswith(".tar.gz")]
        data = read(os.path.join(self.clone, "dist", tgz))
        # A hash, not the bytes: a difference of megabytes is no message.
        return hashlib.sha256(data).hexdigest(), self.archival(gunzip(data))

    def test_the_release_reads_the_history_the_verifier_reads(self):
        """packaging/release, the tree's own, makes its tarball in a history
        of its own: a tagged release's bytes stay the same beside other
        tags, and between releases .git_archival.txt counts from the
        highest release tag merged into HEAD, as packaging/version does."""
        self.new_clone()
        shutil.copyfile(os.path.join(HERE, "packaging/release"), os.path.join(self.clone, "packaging/release"))
        # Empty where the fixture was released by this tree's own.
        when = f"@{int(self.epoch()) + 1} +0000"
        self.git("commit", "-q", "--allow-empty", "-am", "the release under test",
                 env={"GIT_COMMITTER_DATE": when, "GIT_AUTHOR_DATE": when})
        tag = f"v{self.v}"
        self.git("tag", "-f", "-a", "--no-sign", "-m", "again", tag)
        honest, described = self.release_source()
        self.assertEqual(described, tag)
        rows = [
            ("a tag of the tag", ["-c", "advice.nestedTag=false", "tag", "-a", "--no-sign", "-m", "t", "v0.0.0", tag]),
            ("a higher tag on an ancestor", ["tag", "-a", "--no-sign", "-m", "h", "v9.9.9", "HEAD~1"]),
        ]
        for name, planted in rows:
            with self.subTest(name):
                self.git(*planted)
                try:
                    self.assertEqual(self.release_source(), (honest, tag))
                finally:
                    self.git("tag", "-d", planted[-2])
        with self.subTest("between releases, a lower tag nearer HEAD"):
            # A side branch from the release, tagged v0.9.0, merged after
            # one more commit: git describe in the clone says v0.9.0.
            self.git("checkout", "-q", "-b", "side")
            p = os.path.join(self.clone, "README.md")
            write(p, read(p) + b"side\n")
            self.commit_at("side", later=2)
            self.git("tag", "-a", "--no-sign", "-m", "lower", "v0.9.0")
            self.git("checkout", "-q", "-")
            p = os.path.join(self.clone, "CONTRIBUTING.md")
            write(p, read(p) + b"main\n")
            self.commit_at("main", later=3)
            self.git("merge", "-q", "--no-edit", "side")
            self.assertEqual(self.git("describe", "--tags", "--match", "v[0-9]*", "--abbrev=0"), "v0.9.0")
            head, n = self.git("rev-parse", "HEAD"), self.git("rev-list", "--count", f"{tag}..HEAD")
            self.assertEqual(self.release_source()[1], f"{tag}-{n}-g{head}")
            version = subprocess.run([os.path.join(self.clone, "packaging/version")], capture_output=True,
                                     text=True, check=True).stdout.strip()
            self.assertEqual(version, f"{self.v}.{n}")

    def test_the_callers_git_configuration(self):
        """The caller's git configuration (GIT_CONFIG_GLOBAL, as a home's)
        reaches none of the verifier's own repositories."""
        d = tempfile.mkdtemp(prefix="gitconfig.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, d, True)
        # A template whose info/attributes the tag's scripts would refuse.
        os.makedirs(os.path.join(d, "template", "info"))
        write(os.path.join(d, "template", "info", "attributes"), b"* -export-subst\n")
        rows = [
            ("tag.gpgSign", "[tag]\n\tgpgSign = true\n"),
            ("init.templateDir", f"[init]\n\ttemplateDir = {os.path.join(d, 'template')}\n"),
        ]
        for name, text in rows:
            with self.subTest(name):
                config = os.path.join(d, name)
                write(config, text.encode())
                with unittest.mock.patch.dict(V.ENV, GIT_CONFIG_GLOBAL=config):
                    self.passes("--tag-unsigned")

    def test_a_clone_of_another_owner(self):
        c = tempfile.mkdtemp(prefix="owned.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, c, True)
        c = os.path.join(c, "clone")
        shutil.copytree(BASE, c, symlinks=True)
        subprocess.run(["chown", "-R", "nobody", c], check=True)
        self.clone = c
        self.refused("git refuses the clone here, detected dubious ownership: it belongs to another user; "
                     "run it as the clone's owner, or, trusting that owner, mark it safe "
                     f"(git config --global --add safe.directory {c})", "--tag-unsigned")

    def test_a_subfolder_of_the_clone(self):
        self.clone = os.path.join(BASE, "packaging")
        self.refused("run it from the root of a clone of sysdir", "--tag-unsigned")


class Earlier(Case):
    """An earlier signing counts only by the key that the caller names."""

    def test_by_the_key_named_carries_its_rebuilds(self):
        self.signed(KEYS["tag"])
        facts, _ = self.passes("--tag-unsigned", "--signed-by", KEYS["tag"])
        self.assertEqual(facts["carried"][0], "3, each listing the same files with the same hashes; "
                                              "their SHA256SUMS' hashes:")

    def test_no_key_named(self):
        # --authenticode alone: "any key of the keyring" is no rule.
        self.signed(KEYS["tag"])
        self.refused(f"was signed before, by {KEYS['tag']}: name the key", "--tag-unsigned")

    def test_another_key_named(self):
        self.signed(KEYS["tag"])
        self.refused(f"was signed by the key {KEYS['tag']}, not {KEYS['stranger']}", "--tag-unsigned",
                     "--signed-by", KEYS["stranger"])

    def test_signed_by_another_than_it_names(self):
        self.signed(KEYS["tag"], signers=[KEYS["stranger"]])
        self.refused(f"SHA256SUMS.asc does not verify by the key {KEYS['tag']}", "--tag-unsigned",
                     "--signed-by", KEYS["tag"])

    def test_by_a_key_since_revoked(self):
        key = new_key("revoked-signer")
        self.signed(key)
        self.passes("--tag-unsigned", "--signed-by", key)
        revoke(key)
        self.refused(f"does not verify by the key {key}", "--tag-unsigned", "--signed-by", key)

    def test_by_a_key_expired(self):
        self.signed(KEYS["expired"], faked="20250101T120000")
        self.refused(f"does not verify by the key {KEYS['expired']}", "--tag-unsigned", "--signed-by", KEYS["expired"])

    def test_two_signatures_in_one_asc(self):
        self.signed(KEYS["tag"], signers=[KEYS["tag"], KEYS["stranger"]])
        self.refused(f"does not verify by the key {KEYS['tag']} that its sysdir-{self.v}.signinfo names, as one good "
                     "signature", "--tag-unsigned", "--signed-by", KEYS["tag"])

    def test_the_tarball_signature_too(self):
        self.signed(KEYS["tag"])
        write(os.path.join(self.d, self.tgz + ".asc"),
              gpg("--armor", "--detach-sign", "--local-user", KEYS["stranger"] + "!", input=read(os.path.join(self.d, self.tgz))))
        self.refused(f"{self.tgz}.asc does not verify by the key {KEYS['tag']}", "--tag-unsigned",
                     "--signed-by", KEYS["tag"])

    def test_a_signinfo_of_another_form(self):
        self.signed(KEYS["tag"], rebuilt=["Rebuilt: 3, each listing the same files with the same hashes; "
                                          "their SHA256SUMS' hashes:", " " + "1" * 64])
        self.refused("Rebuilt: counts 3 rebuilds but lists 1 hashes", "--tag-unsigned", "--signed-by", KEYS["tag"])

    def test_rebuilds_of_a_signed_release(self):
        self.signed(KEYS["tag"])
        self.refused("is signed already", "--tag-unsigned", "--signed-by", KEYS["tag"], "--rebuilt", SECOND)

    def test_rebuilds_carried_over(self):
        """Its Rebuilt: block kept on signing again: today's as it stands, an
        earlier one that named no rebuilder marked unattested."""
        h = hashlib.sha256(read(os.path.join(SECOND, "SHA256SUMS"))).hexdigest()
        same = "each listing the same files with the same hashes"
        rows = [
            ("attested", [f"Rebuilt: 2, {same}; their SHA256SUMS' hashes and who attests each:",
                          f" {h} signed by {KEYS['rebuilder']}", f" {h} unsigned, made by the signer"], None),
            ("before rebuilds were signed", [f"Rebuilt: 1, {same}; their SHA256SUMS' hashes:", f" {h}"],
             [f"Rebuilt: 1, {same}, unattested (compared before rebuilds were signed); their SHA256SUMS' hashes:",
              f" {h}"]),
        ]
        for name, block, want in rows:
            with self.subTest(name):
                self.d = self.copy(os.path.join(ONE, "dist"), "dist")
                self.signed(KEYS["tag"], rebuilt=block)
                keep = os.path.join(SCRATCH, "kept-" + self.id() + name.replace(" ", "-"))
                self.addCleanup(shutil.rmtree, keep, True)
                self.passes("--tag-unsigned", "--signed-by", KEYS["tag"], keep=keep)
                self.assertEqual(read(os.path.join(keep, "rebuilt")).decode(), "\n".join(want or block) + "\n")


class Rebuilds(Case):
    """Each --rebuilt a folder of its own, read as DIST is."""

    def test_hard_links_to_dist(self):
        r = tempfile.mkdtemp(prefix="linked.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, r, True)
        for root, dirs, files in os.walk(self.d):
            rel = os.path.relpath(root, self.d)
            for d in dirs:
                os.mkdir(os.path.join(r, rel, d))
            for f in files:
                os.link(os.path.join(root, f), os.path.join(r, rel, f))
        self.refused("shares a file with one", "--tag-unsigned", "--rebuilt", r)

    def test_symbolic_links_to_dist(self):
        r = tempfile.mkdtemp(prefix="symlinked.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, r, True)
        for f in ("SHA256SUMS", self.info):
            os.symlink(os.path.join(self.d, f), os.path.join(r, f))
        self.refused("holds what is no regular file", "--tag-unsigned", "--rebuilt", r)

    def test_dist_itself(self):
        self.refused("is DIST or another --rebuilt", "--tag-unsigned", "--rebuilt", self.d)

    def test_tests_skipped_is_a_rebuild(self):
        """The tested release's own files, said to be a build to compare."""
        r = self.copy(self.d, "skipped")
        targets = re.search(r"^Targets: (.*)$", read(os.path.join(r, self.info)).decode(), re.M).group(1)
        self.field("Targets", f"{targets}\nTests: skipped, a build to compare", d=r)
        self.sums(r)
        self.passes("--tag-unsigned", "--rebuilt-unsigned", r)

    def test_one_rebuild_given_twice(self):
        self.refused("is DIST or another --rebuilt", "--tag-unsigned", "--rebuilt-unsigned", SECOND,
                     "--rebuilt-unsigned", SECOND)

    def test_a_crlf_line(self):
        r = self.copy(SECOND, "crlf")
        p = os.path.join(r, "SHA256SUMS")
        write(p, read(p).replace(b"\n", b"\r\n", 1))
        self.refused("SHA256SUMS is not one that a release writes: line 1 holds a CR", "--tag-unsigned",
                     "--rebuilt-unsigned", r)

    # Attested: signed by a rebuilder's key named, or made by the signer.

    def sums_hash(self, r):
        return hashlib.sha256(read(os.path.join(r, "SHA256SUMS"))).hexdigest()

    def attest(self, r, *signers, faked=None):
        """r's SHA256SUMS.asc, as a rebuilder writes it, signed by each of signers."""
        extra = [f"--faked-system-time={faked}"] if faked else []
        users = [a for k in signers for a in ("--local-user", k + "!")]
        write(os.path.join(r, "SHA256SUMS.asc"),
              gpg(*extra, *users, "--armor", "--detach-sign", input=read(os.path.join(r, "SHA256SUMS"))))
        return r

    def sums_alone(self, name):
        """A folder of the second release's SHA256SUMS and .buildinfo alone."""
        r = tempfile.mkdtemp(prefix=name + ".", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, r, True)
        for f in ("SHA256SUMS", self.info):
            shutil.copyfile(os.path.join(SECOND, f), os.path.join(r, f))
        return r

    def kept_block(self, *args):
        keep = os.path.join(SCRATCH, "kept-" + self.id())
        self.addCleanup(shutil.rmtree, keep, True)
        facts, _ = self.passes("--tag-unsigned", *args, keep=keep)
        return facts, read(os.path.join(keep, "rebuilt")).decode()

    def test_signed_by_the_key_named(self):
        r = self.attest(self.copy(SECOND, "signed"), KEYS["rebuilder"])
        # The fingerprint read case-insensitively, as --tag-key's.
        facts, block = self.kept_block("--rebuilt", r, "--rebuilder-key", KEYS["rebuilder"].lower())
        self.assertEqual(facts["compared"], [(self.sums_hash(r), KEYS["rebuilder"])])
        self.assertEqual(block, "Rebuilt: 1, each listing the same files with the same hashes; their SHA256SUMS' "
                                f"hashes and who attests each:\n {self.sums_hash(r)} signed by {KEYS['rebuilder']}\n")

    def test_a_signed_rebuild_and_the_signers_own(self):
        """Two rebuilders, each once: a key named and the signer."""
        r = self.attest(self.copy(SECOND, "signed"), KEYS["rebuilder"])
        mine = self.copy(SECOND, "mine")
        facts, block = self.kept_block("--rebuilt-unsigned", mine, "--rebuilt", r, "--rebuilder-key", KEYS["stranger"],
                                       "--rebuilder-key", KEYS["rebuilder"])
        h = self.sums_hash(r)
        self.assertEqual(facts["compared"], [(h, None), (h, KEYS["rebuilder"])])
        self.assertEqual(block.split("\n")[1:], [f" {h} unsigned, made by the signer",
                                                  f" {h} signed by {KEYS['rebuilder']}", ""])
        self.assertIsNone(V.rebuilt_text(block[len("Rebuilt: "):-1].split("\n")))

    def test_signatures_that_do_not_count(self):
        rows = [
            # name, the keys that sign, the keys named, gpg's time
            ("by a key not named", [KEYS["stranger"]], [KEYS["rebuilder"]], None),
            ("by an expired key", [KEYS["expired"]], [KEYS["expired"]], "20250101T120000"),
            ("two signatures, both by keys named", [KEYS["rebuilder"], KEYS["stranger"]],
             [KEYS["rebuilder"], KEYS["stranger"]], None),
        ]
        for name, signers, named, faked in rows:
            with self.subTest(name):
                r = self.attest(self.copy(SECOND, "signed"), *signers, faked=faked)
                self.refused(f"--rebuilt {r}: its SHA256SUMS.asc does not verify by a key that --rebuilder-key "
                             "names, as one good signature", "--tag-unsigned", "--rebuilt", r,
                             *[a for k in named for a in ("--rebuilder-key", k)])

    def test_signed_by_a_key_since_revoked(self):
        key = new_key("revoked-rebuilder")
        r = self.attest(self.copy(SECOND, "signed"), key)
        self.passes("--tag-unsigned", "--rebuilt", r, "--rebuilder-key", key)
        revoke(key)
        self.refused("its SHA256SUMS.asc does not verify by a key that --rebuilder-key names", "--tag-unsigned",
                     "--rebuilt", r, "--rebuilder-key", key)

    def test_a_signature_over_another_list(self):
        r = self.attest(self.copy(SECOND, "signed"), KEYS["rebuilder"])
        p = os.path.join(r, "SHA256SUMS")
        write(p, read(p) + read(p).split(b"\n")[0].replace(b"  sysdir", b"  sysdir-x", 1) + b"\n")
        self.refused("its SHA256SUMS.asc does not verify", "--tag-unsigned", "--rebuilt", r,
                     "--rebuilder-key", KEYS["rebuilder"])

    def test_signed_and_no_key_named(self):
        r = self.attest(self.copy(SECOND, "signed"), KEYS["rebuilder"])
        self.refused(f"--rebuilt {r} is signed: name the keys that may sign a rebuild, --rebuilder-key",
                     "--tag-unsigned", "--rebuilt", r)

    def test_unsigned(self):
        """Counted only where the signer says it made it."""
        self.refused(f"--rebuilt {SECOND}: no SHA256SUMS.asc there: a rebuild counts where its rebuilder has signed",
                     "--tag-unsigned", "--rebuilt", SECOND, "--rebuilder-key", KEYS["rebuilder"])
        facts, block = self.kept_block("--rebuilt-unsigned", SECOND)
        self.assertEqual(block, "Rebuilt: 1, each listing the same files with the same hashes; their SHA256SUMS' "
                                f"hashes and who attests each:\n {self.sums_hash(SECOND)} unsigned, made by the signer\n")

    def test_unsigned_and_signed(self):
        r = self.attest(self.copy(SECOND, "signed"), KEYS["rebuilder"])
        self.refused(f"--rebuilt-unsigned {r} holds SHA256SUMS.asc: a signed rebuild is given as --rebuilt",
                     "--tag-unsigned", "--rebuilt-unsigned", r, "--rebuilder-key", KEYS["rebuilder"])

    def test_its_sums_and_buildinfo_alone(self):
        """docs/releases.md's step 6: the list of a rebuild alone. It counts
        only signed now (it counted unsigned before rebuilds were attested):
        the signature is what makes a list worth comparing without its files."""
        r = self.attest(self.sums_alone("two-files"), KEYS["rebuilder"])
        facts, _ = self.passes("--tag-unsigned", "--rebuilt", r, "--rebuilder-key", KEYS["rebuilder"])
        self.assertEqual(facts["compared"], [(self.sums_hash(r), KEYS["rebuilder"])])
        r = self.sums_alone("two-files")
        self.refused(f"--rebuilt-unsigned {r} holds only its SHA256SUMS and {self.info}: an unsigned rebuild is "
                     "compared by its files", "--tag-unsigned", "--rebuilt-unsigned", r)

    def test_its_buildinfo_against_its_own_list(self):
        r = self.attest(self.sums_alone("two-files"), KEYS["rebuilder"])
        with open(os.path.join(r, self.info), "ab") as f:
            f.write(b" x\n")
        self.refused(f"--rebuilt {r} does not match its SHA256SUMS: {self.info}", "--tag-unsigned", "--rebuilt", r,
                     "--rebuilder-key", KEYS["rebuilder"])

    def test_a_forged_list_beside_honest_files(self):
        """DIST holds a changed file, and an honest rebuild carries DIST's
        SHA256SUMS (but for its own .buildinfo's line): the rebuild's files
        do not match the list it was given."""
        changed = f"sysdir-{self.v}-linux-aarch64.tar.gz"
        with open(os.path.join(self.d, changed), "ab") as f:
            f.write(b"x")
        self.sums()
        for attested in (True, False):
            with self.subTest("signed" if attested else "unsigned"):
                r = self.copy(SECOND, "forged")
                own = hashlib.sha256(read(os.path.join(r, self.info))).hexdigest()
                lines = read(os.path.join(self.d, "SHA256SUMS")).decode().split("\n")
                write(os.path.join(r, "SHA256SUMS"), "\n".join(
                    f"{own}  {self.info}" if line.endswith(f"  {self.info}") else line for line in lines).encode())
                if attested:
                    self.attest(r, KEYS["rebuilder"])
                    option = ["--rebuilt", r, "--rebuilder-key", KEYS["rebuilder"]]
                else:
                    option = ["--rebuilt-unsigned", r]
                self.refused(f"{option[0]} {r} does not match its SHA256SUMS: {changed}", "--tag-unsigned", *option)

    def test_its_files_exactly(self):
        rows = [
            ("a file missing", lambda r: os.unlink(os.path.join(r, self.deb)),
             f"lacks files that its SHA256SUMS lists: {self.deb}"),
            ("a file unlisted", lambda r: write(os.path.join(r, "sysdir-extra"), b"x"),
             "holds files that its SHA256SUMS does not list: sysdir-extra"),
            ("a folder that holds no file", lambda r: os.mkdir(os.path.join(r, "sysdir-empty")),
             "holds folders that no listed file lies in: sysdir-empty"),
        ]
        for name, change, text in rows:
            with self.subTest(name):
                r = self.copy(SECOND, "files")
                change(r)
                self.refused(f"--rebuilt-unsigned {r} {text}", "--tag-unsigned", "--rebuilt-unsigned", r)
                self.attest(r, KEYS["rebuilder"])
                self.refused(f"--rebuilt {r} {text}", "--tag-unsigned", "--rebuilt", r,
                             "--rebuilder-key", KEYS["rebuilder"])

    def test_a_signed_list_of_the_same_files_otherwise(self):
        """A signed list alone, every binary's line DIST's: a .buildinfo of
        another version or other targets, or its lines in another order,
        is still no rebuild of this release."""
        text = read(os.path.join(SECOND, self.info)).decode()
        targets = re.search(r"^Targets: (.*)$", text, re.M).group(1)

        def buildinfo(old, new):
            def change(r):
                self.assertIn(old, text)
                write(os.path.join(r, self.info), text.replace(old, new, 1).encode())
                own = hashlib.sha256(read(os.path.join(r, self.info))).hexdigest()
                lines = read(os.path.join(r, "SHA256SUMS")).decode().split("\n")
                write(os.path.join(r, "SHA256SUMS"), "\n".join(
                    f"{own}  {self.info}" if line.endswith(f"  {self.info}") else line for line in lines).encode())
            return change

        def reordered(r):
            lines = read(os.path.join(r, "SHA256SUMS")).decode().split("\n")[:-1]
            write(os.path.join(r, "SHA256SUMS"), ("\n".join(reversed(lines)) + "\n").encode())

        first = targets.split(",")[0]
        rows = [
            ("another version", buildinfo(f"\nVersion: {self.v}\n", "\nVersion: 9.9.9\n"),
             f": Version: 9.9.9, not {self.v}"),
            ("other targets", buildinfo(f"\nTargets: {targets}\n", f"\nTargets: {first}\n"),
             f": Targets: {first}, not {targets}"),
            ("its lines in another order", reordered, " differs: the order of SHA256SUMS"),
        ]
        for name, change, said in rows:
            with self.subTest(name):
                r = self.sums_alone("otherwise")
                change(r)
                self.attest(r, KEYS["rebuilder"])
                self.refused(f"--rebuilt {r}{said}", "--tag-unsigned", "--rebuilt", r,
                             "--rebuilder-key", KEYS["rebuilder"])

    def test_one_rebuilder_two_folders(self):
        """One rebuilder's word given twice is one rebuild's: refused, not
        counted twice."""
        first, second = (self.attest(self.copy(SECOND, "signed"), KEYS["rebuilder"]) for _ in range(2))
        self.refused(f"--rebuilt {second} is attested by {KEYS['rebuilder']}, as --rebuilt {first} is: each "
                     "rebuilder counts once", "--tag-unsigned", "--rebuilt", first, "--rebuilt", second,
                     "--rebuilder-key", KEYS["rebuilder"])
        mine = self.copy(SECOND, "mine")
        self.refused(f"--rebuilt-unsigned {mine} is attested by the signer, as --rebuilt-unsigned {SECOND} is",
                     "--tag-unsigned", "--rebuilt-unsigned", SECOND, "--rebuilt-unsigned", mine)

    def test_another_binary(self):
        r = self.copy(SECOND, "differs")
        with open(os.path.join(r, self.deb), "ab") as f:
            f.write(b"x")
        self.sums(r)
        self.refused(f"differs: {self.deb}", "--tag-unsigned", "--rebuilt-unsigned", r)

    def test_another_commit(self):
        r = self.copy(SECOND, "commit")
        self.field("Commit", "0" * 40, d=r)
        self.sums(r)
        self.refused(f"Commit: {'0' * 40}, not ", "--tag-unsigned", "--rebuilt-unsigned", r)

    def test_another_source_date_epoch(self):
        r = self.copy(SECOND, "epoch")
        self.field("Source-Date-Epoch", "1000000000", d=r)
        self.sums(r)
        self.refused(f"--rebuilt-unsigned {r}: Source-Date-Epoch: 1000000000, not {self.epoch()}", "--tag-unsigned",
                     "--rebuilt-unsigned", r)


class Environment(unittest.TestCase):
    """Only the variables named reach the verifier's children."""

    def test_child_environment(self):
        given = {"PATH": "/bin", "HOME": "/h", "GNUPGHOME": "/g", "GPG_TTY": "/dev/pts/1", "TMPDIR": "/t",
                 "https_proxy": "http://p", "GIT_CONFIG_GLOBAL": "/c",
                 "GIT_DIR": "/elsewhere", "GIT_WORK_TREE": "/w", "GIT_OBJECT_DIRECTORY": "/o",
                 "GIT_NO_REPLACE_OBJECTS": "", "GIT_REPLACE_REF_BASE": "refs/mallory/",
                 "PYTHONPATH": "/p", "BASH_ENV": "/b", "ENV": "/e", "TAR_OPTIONS": "--to-command=sh",
                 "LD_PRELOAD": "/l.so", "LD_LIBRARY_PATH": "/l", "GZIP": "-1", "LC_ALL": "tr_TR.UTF-8",
                 "BASH_FUNC_gzip%%": "() { :; }", "SHELLOPTS": "xtrace"}
        env = V.child_environment(given)
        self.assertEqual(env, {"PATH": "/bin", "HOME": "/h", "GNUPGHOME": "/g", "GPG_TTY": "/dev/pts/1",
                               "TMPDIR": "/t", "https_proxy": "http://p", "GIT_CONFIG_GLOBAL": "/c",
                               "LC_ALL": "C", "TZ": "UTC", "GIT_NO_REPLACE_OBJECTS": "1",
                               "GIT_TERMINAL_PROMPT": "0"})

    def test_no_path(self):
        self.assertEqual(V.child_environment({})["PATH"], "/usr/sbin:/usr/bin:/sbin:/bin")


class Shown(Case):
    """No name that a release holds can write a line of the verifier's
    own: each kind of byte, planted where a refusal names it, comes out
    escaped, on a first line that begins "verify: " or a line indented."""

    # The bytes that would end a line, overwrite it on a terminal, or be
    # read as another character set's.
    KINDS = {"LF": b"\n", "CR": b"\r", "ESC": b"\x1b[K", "a backslash": b"\\x0a", "UTF-8": b"\xc3\xa9",
             "no UTF-8": b"\xff"}

    def planted_name(self, raw):
        write(os.path.join(self.d.encode(), b"x" + raw + b"verify: " + self.v.encode()), b"")
        return "holds files that its SHA256SUMS does not list"

    def planted_member(self, raw):
        import io
        import tarfile
        source, into = io.BytesIO(self.tar()), io.BytesIO()
        with tarfile.open(fileobj=source) as t, tarfile.open(fileobj=into, mode="w", format=tarfile.PAX_FORMAT) as o:
            for m in t:
                o.addfile(m, t.extractfile(m) if m.isfile() else None)
            m = tarfile.TarInfo(f"sysdir-{self.v}/x".encode().decode() + (b"x" + raw).decode("utf-8", "surrogateescape"))
            o.addfile(m, io.BytesIO(b""))
        self.tarball(into.getvalue())
        return "is not the tag's"

    def planted_namespace(self, raw):
        p = os.path.join(self.d, f"sysdir-{self.v}.spdx")
        write(p, re.sub(rb"^(DocumentNamespace: .*)$", lambda m: m.group(1) + raw + b"verify: " + URL.encode(),
                        read(p), count=1, flags=re.M))
        self.sums()
        return "its SPDX document names"

    def test_every_kind_of_byte_where_a_refusal_names_it(self):
        success = f"verify: {self.d} is v{self.v}'s release for {URL}".encode()
        for where in ("name", "member", "namespace"):
            for kind, raw in self.KINDS.items():
                if where == "namespace" and raw == b"\n":
                    continue  # a line of its own: the document differs, and no name is shown
                with self.subTest(where=where, kind=kind):
                    self.d = self.copy(os.path.join(ONE, "dist"), "dist")
                    said = getattr(self, "planted_" + where)(raw)
                    done = subprocess.run([os.path.join(HERE, "packaging/verify"), "--tag-unsigned", "--url-base",
                                           URL, self.d], cwd=BASE, capture_output=True,
                                          env=dict(os.environ, GNUPGHOME=GNUPGHOME))
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn(said.encode(), done.stderr)
                    lines = done.stderr.split(b"\n")
                    self.assertEqual(lines[-1], b"", done.stderr)
                    for line in lines[:-1]:
                        self.assertTrue(line.startswith((b"verify: ", b"  ")), done.stderr)
                        self.assertNotEqual(line, success)
                    for out in (done.stdout, done.stderr):
                        self.assertEqual([b for b in out if not (0x20 <= b < 0x7f or b == 0x0a)], [], out)
                    # Shown, and as its bytes: the case proves nothing where it was not named.
                    escaped = "".join(f"\\x{b:02x}" if not 0x20 <= b < 0x7f or b == 0x5c else chr(b)
                                      for b in raw).encode()
                    self.assertIn(escaped, done.stderr)

    def test_names_given_to_the_command(self):
        """DIST's path, said on every line of the account and in the last,
        and a --keep in no folder, said in an OSError's refusal: each of
        raw bytes, shown escaped."""
        raw = b"\x1b[K\nverify: \xff\x7f"
        escaped = b"\\x1b[K\\x0averify: \\xff\\x7f"
        moved = os.path.join(SCRATCH.encode(), b"dist" + raw)
        os.rename(self.d, moved)
        self.addCleanup(shutil.rmtree, moved, True)
        missing = os.path.join(SCRATCH.encode(), b"missing" + raw, b"kept")
        rows = [
            ("DIST", [], 0, b"stdout", b"verify: " + os.path.join(SCRATCH.encode(), b"dist" + escaped)
             + f" is v{self.v}'s release for {URL}\n".encode()),
            ("--keep", [b"--keep", missing], 1, b"stderr",
             b"verify: " + os.path.join(SCRATCH.encode(), b"missing" + escaped, b"kept") + b": "),
        ]
        for name, args, code, where, said in rows:
            with self.subTest(name):
                done = subprocess.run([os.path.join(HERE, "packaging/verify").encode(), b"--tag-unsigned", *args,
                                       b"--url-base", URL.encode(), moved], cwd=BASE, capture_output=True,
                                      env=dict(os.environ, GNUPGHOME=GNUPGHOME))
                self.assertEqual(done.returncode, code, done.stderr)
                for out in (done.stdout, done.stderr):
                    self.assertEqual([b for b in out if not (0x20 <= b < 0x7f or b == 0x0a)], [], out)
                out = done.stdout if where == b"stdout" else done.stderr
                if code == 0:
                    self.assertTrue(out.endswith(said), out)
                    self.assertIn(b"-- copied ", out)
                    self.assertTrue(all(escaped in line for line in out.split(b"\n") if b" regular files of " in line))
                else:
                    # After the account's warning, the refusal: its last line.
                    self.assertTrue(out.endswith(b"\n") and out.split(b"\n")[-2].startswith(said), out)

    def test_the_bounds_of_what_is_printable(self):
        """Space to ~ as they stand, but a backslash; every other byte,
        DEL and a name's undecodable ones too, as \\xNN."""
        rows = [(" ~", " ~"), ("\x1f", "\\x1f"), ("\x7f", "\\x7f"), ("\\", "\\x5c"), ("\u00e9", "\\xc3\\xa9"),
                (b"\xff".decode("utf-8", "surrogateescape"), "\\xff")]
        for given, want in rows:
            with self.subTest(given):
                self.assertEqual(V.shown(given), want)

    def test_a_refusal_of_several_lines(self):
        self.assertEqual(V.refusal(V.Refused("a\nb\x1b", ["c\rd", "\u00e9"])),
                         "verify: a\\x0ab\\x1b\n  c\\x0dd\n  \\xc3\\xa9")


class Command(Case):
    """packaging/verify run as a command, in a hostile environment."""

    def test_another_repository_and_hostile_variables(self):
        c = self.new_clone()
        commit = self.git("rev-parse", f"refs/tags/v{self.v}^{{commit}}")
        self.git("replace", commit, self.forged_other(later=1))
        env = dict(os.environ, GNUPGHOME=GNUPGHOME, GIT_DIR=os.path.join(ONE, "nonexistent"),
                   GIT_REPLACE_REF_BASE="refs/replace/", TAR_OPTIONS="--no-such-option", GZIP="-1",
                   LC_ALL="C")
        env.pop("GIT_NO_REPLACE_OBJECTS", None)
        done = subprocess.run([os.path.join(HERE, "packaging/verify"), "--tag-unsigned", "--url-base", URL, self.d],
                              cwd=c, env=env, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_python_path_shadows_nothing(self):
        shadow = tempfile.mkdtemp(prefix="shadow.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, shadow, True)
        write(os.path.join(shadow, "hashlib.py"), b"raise SystemExit('verify: shadowed')\n")
        done = subprocess.run([os.path.join(HERE, "packaging/verify"), "--tag-unsigned", "--url-base", URL, self.d],
                              cwd=BASE, env=dict(os.environ, PYTHONPATH=shadow, GNUPGHOME=GNUPGHOME),
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_every_child_under_the_memory_limit(self):
        """The verifier limits its own memory as it starts, and every tool
        that it runs inherits the limit: a gzip first on PATH says its own."""
        bin = tempfile.mkdtemp(prefix="bin.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, bin, True)
        said = os.path.join(bin, "limit")
        write(os.path.join(bin, "gzip"), f'#!/bin/bash\nulimit -d >"{said}"\nexec /usr/bin/gzip "$@"\n'.encode())
        os.chmod(os.path.join(bin, "gzip"), 0o755)
        done = subprocess.run([os.path.join(HERE, "packaging/verify"), "--tag-unsigned", "--url-base", URL, self.d],
                              cwd=BASE, env=dict(os.environ, GNUPGHOME=GNUPGHOME, PATH=bin + ":" + os.environ["PATH"]),
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read(said).decode(), f"{V.MAX_MEMORY >> 10}\n")

    def test_a_lower_limit_of_the_caller_kept(self):
        """Where the caller's hard limit is lower than the verifier's own,
        the verifier and every tool it runs keep the caller's."""
        bin = tempfile.mkdtemp(prefix="bin.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, bin, True)
        said = os.path.join(bin, "limit")
        write(os.path.join(bin, "gzip"), f'#!/bin/bash\nulimit -d >"{said}"\nexec /usr/bin/gzip "$@"\n'.encode())
        os.chmod(os.path.join(bin, "gzip"), 0o755)
        lower = V.MAX_MEMORY - (4 << 20)

        def limited():
            resource.setrlimit(resource.RLIMIT_DATA, (lower, lower))
        done = subprocess.run([os.path.join(HERE, "packaging/verify"), "--tag-unsigned", "--url-base", URL, self.d],
                              cwd=BASE, env=dict(os.environ, GNUPGHOME=GNUPGHOME, PATH=bin + ":" + os.environ["PATH"]),
                              capture_output=True, text=True, preexec_fn=limited)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read(said).decode(), f"{lower >> 10}\n")

    def test_out_of_memory_is_a_refusal(self):
        """Whatever bound has not caught an input, the limit does: one
        verify: line, no traceback."""
        import contextlib
        import io
        err = io.StringIO()
        with unittest.mock.patch.object(V, "verify", side_effect=MemoryError), \
                unittest.mock.patch.object(V.tempfile, "tempdir", SCRATCH), contextlib.redirect_stderr(err):
            code = V.main(["--tag-unsigned", "--url-base", URL, self.d])
        self.assertEqual((code, err.getvalue()),
                         (1, f"verify: {self.d} needs more memory than a release does ({V.MAX_MEMORY} bytes): refused\n"))

    def test_usage(self):
        rows = [
            ([], "usage: packaging/verify"),
            (["--tag-key", "ABCD", "--url-base", URL, "d"], "name the key by its whole fingerprint"),
            (["d"], "give --url-base"),
            (["--url-base", "ftp://x", "d"], "is not an http(s) URL"),
            (["--url-base", "https://x/a b", "d"], "is not an http(s) URL"),
            (["--url-base", URL, "--bogus", "d"], "usage:"),
            (["--url-base"], "--url-base needs a value"),
            (["--rebuilder-key", "ABCD", "--url-base", URL, "d"], "--rebuilder-key ABCD: name the key by its whole"),
            (["--rebuilder-key", "0x" + "A" * 40, "--url-base", URL, "d"], "name the key by its whole fingerprint"),
            (["--rebuilt-unsigned"], "--rebuilt-unsigned needs a value"),
            (["--rebuilder-key"], "--rebuilder-key needs a value"),
        ]
        for args, text in rows:
            with self.subTest(args):
                with self.assertRaises(V.Refused) as caught:
                    V.parse(args)
                self.assertIn(text, str(caught.exception))


class Layouts(Case):
    """A release made by an earlier commit's scripts still verifies: the
    verifier runs the tag's own, however the house has moved since."""

    # The last commit before the release's sources, its Toolchain and the
    # verifier's own repository changed.
    EARLIER = "a950760b9ca169f811293448df021e93b1c43263"

    def test_a_release_of_an_earlier_commit(self):
        c = self.new_clone()
        self.git("checkout", "-q", "--detach", self.EARLIER)
        self.git("tag", "-d", f"v{self.v}")
        # The earlier commit's own script, where it kept it then.
        done = subprocess.run([".ci/release-commit", URL], cwd=c, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.strip(), self.v, "the earlier commit releases another version")
        commit, when = self.git("show", "-s", "--format=%H %ct", "HEAD").split()
        done = subprocess.run(["packaging/release", "--source", "--url-base", URL], cwd=c, capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        # Its source, SPDX document and manifests, and the fixture's
        # packages of the same version: what the earlier scripts derive is
        # what the verifier makes again.
        for n in (self.tgz, f"sysdir-{self.v}.spdx"):
            self.assertNotEqual(read(os.path.join(c, "dist", n)), read(os.path.join(self.d, n)),
                                f"{n} is the fixture's: the case proves nothing")
            shutil.copyfile(os.path.join(c, "dist", n), os.path.join(self.d, n))
        self.field("Commit", commit)
        self.field("Source-Date-Epoch", when)
        subprocess.run([os.path.join(c, "packaging/manifests"), self.d, URL], cwd=c, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["bash", "--norc", "--noprofile", "-c", '. "$1"; write_sums', "bash",
                        os.path.join(c, "packaging/dist-files.sh")], cwd=self.d, check=True)
        facts, _ = self.passes("--tag-unsigned")
        self.assertEqual(facts["commit"], commit)


class Signer(Case):
    """packaging/sign, the thin step after the verifier."""

    def sign(self, *args, out=None, env=None, cwd=None):
        p12 = os.path.join(SCRATCH, "dummy.p12")
        password = os.path.join(SCRATCH, "dummy.password")
        for f in (p12, password):
            if not os.path.exists(f):
                write(f, b"not read: every case here is refused before\n")
        out = out or os.path.join(tempfile.mkdtemp(prefix="out.", dir=SCRATCH), "signed")
        self.addCleanup(shutil.rmtree, os.path.dirname(out), True)
        return subprocess.run([os.path.join(HERE, "packaging/sign"), *args, "--url-base", URL, self.d, out],
                              cwd=cwd or self.clone, capture_output=True, text=True,
                              env=dict(os.environ, GNUPGHOME=GNUPGHOME, SYSDIR_AUTHENTICODE_PASSWORD_FILE=password,
                                       **(env or {})))

    def refused(self, text, *args, **kw):
        done = self.sign(*args, **kw)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        last = done.stderr.strip().split("\n")[-1]
        self.assertTrue(last.startswith("sign: ") or last.startswith("verify: "), done.stderr)
        self.assertIn(text, done.stderr)
        return done

    def authenticode(self):
        return ["--authenticode", os.path.join(SCRATCH, "dummy.p12")]

    def test_out_inside_dist(self):
        self.sign(*self.authenticode())  # the dummy files
        self.refused("lies inside", *self.authenticode(), "--tag-unsigned", out=os.path.join(self.d, "signed"))

    def test_out_in_a_folder_others_may_write(self):
        parent = tempfile.mkdtemp(prefix="open.", dir=SCRATCH)
        os.chmod(parent, 0o777)
        self.refused("may be written by others (mode 777)", *self.authenticode(), "--tag-unsigned",
                     out=os.path.join(parent, "signed"))

    def test_authenticode_alone_on_an_earlier_signing(self):
        self.signed(KEYS["tag"])
        self.sign(*self.authenticode())
        self.refused(f"was signed before, by {KEYS['tag']}: name the key", *self.authenticode(), "--tag-unsigned")

    def test_every_signature_by_the_one_signing_subkey(self):
        primary = new_key("subkeyed", expire="1d")
        gpg("--passphrase", "", "--quick-add-key", primary, "ed25519", "sign", "1d")
        listed = gpg("--with-colons", "--list-secret-keys", primary).decode()
        sub = re.findall(r"^ssb:.*\nfpr:+([0-9A-F]+):", listed, re.M)
        self.assertEqual(len(sub), 1, listed)
        out = os.path.join(tempfile.mkdtemp(prefix="out.", dir=SCRATCH), "signed")
        done = self.sign("--sign", primary, "--tag-unsigned", out=out)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn(f"\nSigning-Key: {primary}\n", read(os.path.join(out, f"sysdir-{self.v}.signinfo")).decode())
        for f in ("SHA256SUMS", self.tgz):
            with self.subTest(f):
                status = subprocess.run(["gpg", "--batch", "--status-fd", "1", "--verify", os.path.join(out, f + ".asc"),
                                         os.path.join(out, f)], capture_output=True, text=True,
                                        env=dict(os.environ, GNUPGHOME=GNUPGHOME)).stdout
                valid = [line.split() for line in status.splitlines() if line.startswith("[GNUPG:] VALIDSIG ")]
                self.assertEqual([(v[2], v[11]) for v in valid], [(sub[0], primary)])
        gpg("--passphrase", "", "--quick-add-key", primary, "ed25519", "sign", "1d")
        self.refused("has more than one signing subkey", "--sign", primary, "--tag-unsigned")

    def test_a_user_id_of_more_than_one_key(self):
        KEYS["tag"], KEYS["stranger"]
        self.refused("keys: give the key's fingerprint", "--sign", "sysdir.invalid", "--tag-unsigned")

    def test_signs_the_verified_copy_with_its_own_modes(self):
        os.chmod(os.path.join(self.d, self.deb), 0o4755)
        os.chmod(self.d, 0o777)
        out = os.path.join(tempfile.mkdtemp(prefix="out.", dir=SCRATCH), "signed")
        home = tempfile.mkdtemp(prefix="home.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, home, True)
        done = self.sign("--sign", KEYS["tag"], "--tag-unsigned", out=out, env={"HOME": home})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.listdir(home), [], "the signing wrote into the home (an RPM database?)")
        modes = {f: stat.S_IMODE(os.lstat(os.path.join(r, f)).st_mode) for r, _, fs in os.walk(out) for f in fs}
        self.assertEqual(set(modes.values()), {0o644}, modes)
        info = read(os.path.join(out, f"sysdir-{self.v}.signinfo")).decode()
        self.assertIn(f"\nSigning-Key: {KEYS['tag']}\nTag: unsigned, made in the signer's clone\n", info)
        self.assertIn("\nRebuilt: none compared\n", info)
        self.assertEqual(read(os.path.join(out, self.deb)), read(os.path.join(ONE, "dist", self.deb)))
        self.assertFalse(os.path.exists(out + ".part"))

    def test_rebuilds_passed_to_the_verifier(self):
        """--rebuilt with --rebuilder-key, and --rebuilt-unsigned, reach the
        verifier in their order, and the .signinfo says who attests each."""
        signed = self.copy(SECOND, "signed")
        write(os.path.join(signed, "SHA256SUMS.asc"), gpg("--local-user", KEYS["rebuilder"] + "!", "--armor",
                                                          "--detach-sign", input=read(os.path.join(signed, "SHA256SUMS"))))
        mine = self.copy(SECOND, "mine")
        h = hashlib.sha256(read(os.path.join(SECOND, "SHA256SUMS"))).hexdigest()
        # The signer runs the clone's verifier, the tag's in the fixture's
        # clone: this one's, which takes the options, in a clone of its own.
        shutil.copyfile(os.path.join(HERE, "packaging/verify"), os.path.join(self.new_clone(), "packaging/verify"))
        out = os.path.join(tempfile.mkdtemp(prefix="out.", dir=SCRATCH), "signed")
        done = self.sign("--sign", KEYS["tag"], "--tag-unsigned", "--rebuilt", signed, "--rebuilder-key",
                         KEYS["rebuilder"], "--rebuilt-unsigned", mine, out=out)
        self.assertEqual(done.returncode, 0, done.stderr)
        info = read(os.path.join(out, f"sysdir-{self.v}.signinfo")).decode()
        self.assertIn("\nRebuilt: 2, each listing the same files with the same hashes; their SHA256SUMS' hashes and "
                      f"who attests each:\n {h} signed by {KEYS['rebuilder']}\n {h} unsigned, made by the signer\n"
                      "Signed-With:\n", info)

    def test_signed_by_not_the_signing_key(self):
        self.refused(f"--signed-by {KEYS['stranger']} is not --sign's key {KEYS['tag']}", "--sign", KEYS["tag"],
                     "--signed-by", KEYS["stranger"], "--tag-unsigned")

    def test_the_callers_environment_stays_out(self):
        marker = os.path.join(SCRATCH, "bash-env-ran")
        script = os.path.join(SCRATCH, "bash-env")
        write(script, f"touch {marker}\n".encode())
        self.sign(*self.authenticode())
        self.refused("lies inside", *self.authenticode(), "--tag-unsigned", out=os.path.join(self.d, "signed"),
                     env={"BASH_ENV": script, "GIT_DIR": os.path.join(SCRATCH, "nonexistent"),
                          "SHELLOPTS": "xtrace", "BASH_FUNC_realpath%%": "() { echo /; }"})
        self.assertFalse(os.path.exists(marker), "the caller's BASH_ENV ran")

    def test_an_out_part_that_exists_is_kept(self):
        out = os.path.join(tempfile.mkdtemp(prefix="out.", dir=SCRATCH), "signed")
        os.mkdir(out + ".part")
        write(os.path.join(out + ".part", "keep"), b"keep")
        self.refused("signed.part exists", "--sign", KEYS["tag"], "--tag-unsigned", out=out)
        self.assertEqual(read(os.path.join(out + ".part", "keep")), b"keep")

    def test_dist_changed_after_it_was_read(self):
        # A tar first on PATH that rewrites the .deb, as any writer beside
        # DIST might, while the verifier runs: OUT holds the bytes read.
        bin = tempfile.mkdtemp(prefix="bin.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, bin, True)
        deb = os.path.join(self.d, self.deb)
        write(os.path.join(bin, "tar"), f'#!/bin/sh\nprintf EVIL >"{deb}"\nexec /usr/bin/tar "$@"\n'.encode())
        os.chmod(os.path.join(bin, "tar"), 0o755)
        out = os.path.join(tempfile.mkdtemp(prefix="out.", dir=SCRATCH), "signed")
        done = self.sign("--sign", KEYS["tag"], "--tag-unsigned", out=out, env={"PATH": bin + ":" + os.environ["PATH"]})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(read(deb), b"EVIL", "the stand-in tar did not run: the case proves nothing")
        self.assertEqual(read(os.path.join(out, self.deb)), read(os.path.join(ONE, "dist", self.deb)))

    def test_out_part_hashed_again_before_its_rename(self):
        # A cp that changes a file of OUT.part once it has copied there, as
        # another writer beside OUT might: OUT is never made of it.
        bin = tempfile.mkdtemp(prefix="bin.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, bin, True)
        ran = os.path.join(bin, "ran")
        write(os.path.join(bin, "cp"), ('#!/bin/sh\n/usr/bin/cp "$@" || exit\nfor last; do :; done\n'
                                        f'case $last in *.part/) printf x >>"$last/SHA256SUMS"; touch "{ran}" ;; esac\n'
                                        ).encode())
        os.chmod(os.path.join(bin, "cp"), 0o755)
        out = os.path.join(tempfile.mkdtemp(prefix="out.", dir=SCRATCH), "signed")
        self.refused("signed.part does not hold what was signed: another writer there", "--sign", KEYS["tag"],
                     "--tag-unsigned", out=out, env={"PATH": bin + ":" + os.environ["PATH"]})
        self.assertTrue(os.path.exists(ran), "the stand-in cp did not write into OUT.part: the case proves nothing")
        self.assertFalse(os.path.lexists(out))
        self.assertFalse(os.path.lexists(out + ".part"))

    def test_a_failed_write_says_sign(self):
        # A cp that fails as on a full disk, once the release is verified.
        bin = tempfile.mkdtemp(prefix="bin.", dir=SCRATCH)
        self.addCleanup(shutil.rmtree, bin, True)
        write(os.path.join(bin, "cp"), b"#!/bin/sh\necho 'cp: error writing: No space left on device' >&2\nexit 1\n")
        os.chmod(os.path.join(bin, "cp"), 0o755)
        done = self.refused("sign: failed (line ", "--sign", KEYS["tag"], "--tag-unsigned",
                            env={"PATH": bin + ":" + os.environ["PATH"]})
        self.assertIn("verify: ", done.stdout + done.stderr)


def deb_homepage(deb, home):
    deb_control(deb, "Homepage", home)


def deb_control(deb, field, value):
    """The .deb's control with field set to value (None: left out), built
    again without dpkg-deb's checks, which a forger skips too."""
    d = deb + ".tree"
    subprocess.run(["dpkg-deb", "-R", deb, d], check=True)
    control = os.path.join(d, "DEBIAN", "control")
    text = read(control)
    line = b"" if value is None else f"{field}: {value}\n".encode()
    changed = re.sub(rb"^" + field.encode() + rb": .*\n", lambda _: line, text, flags=re.M)
    assert changed != text, field
    write(control, changed)
    subprocess.run(["dpkg-deb", "--nocheck", "--root-owner-group", "-Zxz", "-b", d, deb], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(d)


def archive(path, kind, members, size=4):
    """path written as a .tar.gz (kind tgz) or .zip of members, each a
    file of size zeros."""
    import io
    import tarfile
    import zipfile
    out = io.BytesIO()
    if kind == "tgz":
        with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as tar:
            for m in members:
                info = tarfile.TarInfo(m)
                info.size = size
                tar.addfile(info, io.BytesIO(bytes(size)))
        write(path, gzip9n(out.getvalue()))
    else:
        with zipfile.ZipFile(out, "w") as z:
            for m in members:
                z.writestr(zipfile.ZipInfo(m), bytes(size))
        write(path, out.getvalue())


def zip_changed(path, exe, rename=None):
    """The .zip at path written again, each .exe's bytes through exe (None:
    left out), each name's prefix rename[0] made rename[1]."""
    import io
    import zipfile
    out = io.BytesIO()
    with zipfile.ZipFile(path) as z, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as w:
        for info in z.infolist():
            data = z.read(info)
            if info.filename.endswith(".exe"):
                data = exe(data)
                if data is None:
                    continue
            name = info.filename
            if rename and name.startswith(rename[0]):
                name = rename[1] + name[len(rename[0]):]
            w.writestr(name, data)
    write(path, out.getvalue())


def zip_exe(path):
    import zipfile
    with zipfile.ZipFile(path) as z:
        exes = [n for n in z.namelist() if n.endswith(".exe")]
        assert len(exes) == 1, exes
        return z.read(exes[0])


def fixed_info(data):
    """Where an executable's one VS_FIXEDFILEINFO begins: at its signature."""
    signature = struct.pack("<I", 0xFEEF04BD)
    assert data.count(signature) == 1
    return data.index(signature)


def pe_offsets(data):
    """The offsets in an executable, read here apart from the verifier:
    its PE header, optional header, count of data directories, resource
    table's entry, section table, and where the resource table lies."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    dirs = opt + (96 if struct.unpack_from("<H", data, opt)[0] == 0x10B else 112)
    rva = struct.unpack_from("<I", data, dirs + 16)[0]
    sections = opt + optional
    for i in range(count):
        _, va, raw_size, raw = struct.unpack_from("<IIII", data, sections + 40 * i + 8)
        if va <= rva < va + raw_size:
            rsrc = raw + rva - va
    return {"pe": pe, "opt": opt, "count": dirs - 4, "resources": dirs + 16, "sections": sections, "rsrc": rsrc}


def type_entry(data, o, kind):
    """Where the resource directory's entry of type kind lies."""
    named, ids = struct.unpack_from("<HH", data, o["rsrc"] + 12)
    entries = [o["rsrc"] + 16 + 8 * i for i in range(named + ids)]
    at = [e for e in entries if struct.unpack_from("<I", data, e)[0] == kind]
    assert len(at) == 1, kind
    return at[0]


def type_id(data, o, kind, new):
    at = type_entry(data, o, kind)
    return data[:at] + struct.pack("<I", new) + data[at + 4:]


def type_leaf(data, o, kind):
    at = type_entry(data, o, kind) + 4
    return data[:at] + struct.pack("<I", struct.unpack_from("<I", data, at)[0] & 0x7FFFFFFF) + data[at + 4:]


# The cases that read nothing of the releases: tables of the pure
# functions, run with or without them.
RELEASE_FREE = ("PackageNames", "Vouches", "Sums", "RebuiltBlocks", "Signatures", "TagObjects")
for _name, _class in list(globals().items()):
    if isinstance(_class, type) and issubclass(_class, unittest.TestCase) and _name not in RELEASE_FREE:
        globals()[_name] = unittest.skipUnless(WORK, "set SYSDIR_VERIFY_RELEASES to .ci/stages/release's folder")(_class)


def names(suite):
    """Every case's name (Class.test), as unittest loads them."""
    for t in suite:
        if isinstance(t, unittest.TestSuite):
            yield from names(t)
        else:
            yield t.id().split(".", 1)[1]


if __name__ == "__main__":
    if sys.argv[1:] in (["--list"], ["--list-release-free"]):
        # For the harness: one name a line, no fixture needed.
        listed = names(unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__]))
        if sys.argv[1] == "--list-release-free":
            listed = (n for n in listed if n.split(".")[0] in RELEASE_FREE)
        print("\n".join(listed))
        sys.exit(0)
    unittest.main()
