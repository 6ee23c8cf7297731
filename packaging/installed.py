# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
"""What dpkg has installed, and which of it satisfies a relation.

  from installed import Installed
  db = Installed()                  # or Installed(admindir=DIR)
  for p in db.named("g++"):
      print(p.binary, p.version, [d.key for d in db.depends(p)])

The packages are read once, by one dpkg-query, in dpkg's own spelling of
every field; the relation fields are read by python3-debian
(PkgRelation.parse_relations) and versions compared as Debian versions
(debian_support.Version). A relation is satisfied as dpkg satisfies it:
by name or through Provides, and by architecture with dpkg's multi-arch
rules. packaging/toolchain writes a release's Toolchain: with it.
"""

import subprocess

from debian.deb822 import PkgRelation
from debian.debian_support import Version

# dpkg-query's fields, one a column; none of them holds a tab or a line
# break as dpkg prints it.
FIELDS = ("Status", "binary:Package", "Package", "Architecture", "Version", "Multi-Arch",
          "Provides", "Depends", "Pre-Depends", "Essential")

# The relations that dpkg writes: it reads the old < and > as <= and >=
# and prints them so.
RELATIONS = {
    "<<": lambda c: c < 0,
    "<=": lambda c: c <= 0,
    "=": lambda c: c == 0,
    ">=": lambda c: c >= 0,
    ">>": lambda c: c > 0,
}


class Error(Exception):
    """dpkg could not be asked, or answered what is not read here."""


def relations(text):
    """A relation field as parse_relations reads it: a list of clauses,
    each a list of alternatives; an empty field has none."""
    return PkgRelation.parse_relations(text) if text.strip() else []


def holds(version, relation):
    """Whether version (a string) meets relation, parse_relations'
    (operator, version) or None, compared as Debian versions."""
    if relation is None:
        return True
    op, wanted = relation
    if op not in RELATIONS:
        raise Error(f"a relation of no known operator: {op} {wanted}")
    a, b = Version(version), Version(wanted)
    return RELATIONS[op](0 if a == b else -1 if a < b else 1)


class Package:
    """One installed package instance, as dpkg-query printed it; its
    relation fields parsed. Two are the same where their keys are."""

    __slots__ = ("name", "arch", "version", "binary", "multi_arch", "essential",
                 "provides", "depends", "pre_depends", "key")

    def __init__(self, name, arch, version, binary, multi_arch, essential,
                 provides, depends, pre_depends):
        self.name = name
        self.arch = arch
        self.version = version
        self.binary = binary
        self.multi_arch = multi_arch
        self.essential = essential
        self.provides = provides
        self.depends = depends
        self.pre_depends = pre_depends
        self.key = f"{name}:{arch}"

    def field(self, name):
        """The parsed relations of the field so named, as dpkg names it."""
        if name == "Depends":
            return self.depends
        if name == "Pre-Depends":
            return self.pre_depends
        if name == "Provides":
            return self.provides
        raise Error(f"{name}: not a field read from dpkg here")

    def __eq__(self, other):
        return isinstance(other, Package) and other.key == self.key

    def __hash__(self):
        return hash(self.key)

    def __repr__(self):
        return f"Package({self.key} {self.version})"


def dpkg(args):
    """A dpkg program's output, as text; its failure raised with what it said."""
    try:
        done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, encoding="utf-8")
    except OSError as e:
        raise Error(f"cannot run {args[0]}: {e.strerror}") from e
    if done.returncode != 0:
        said = done.stderr.strip()
        raise Error(f"{args[0]} failed: {said or 'exit ' + str(done.returncode)}")
    return done.stdout


class Installed:
    """The packages that dpkg's database (the system's, or admindir's)
    holds installed, keyed "name:arch", and the native architecture."""

    def __init__(self, admindir=None):
        given = [] if admindir is None else [f"--admindir={admindir}"]
        self.native = dpkg(["dpkg", *given, "--print-architecture"]).strip()
        listed = dpkg(["dpkg-query", *given, "-W",
                       "-f=" + "\t".join("${%s}" % f for f in FIELDS) + "\n"])
        self.packages = {}
        self._named = {}
        self._provided = {}
        for line in listed.split("\n"):
            if not line:
                continue
            values = line.split("\t")
            if len(values) != len(FIELDS):
                raise Error(f"dpkg-query printed a line of no known form: {line!r}")
            status, binary, name, arch, version, multi_arch, provides, depends, \
                pre_depends, essential = values
            # The package's files are in place and configured; a held
            # package is installed too. Config files alone, or a package
            # half unpacked, satisfy nothing.
            if status.split()[-1:] != ["installed"]:
                continue
            p = Package(name, arch, version, binary, multi_arch, essential == "yes",
                        relations(provides), relations(depends), relations(pre_depends))
            self.packages[p.key] = p
            self._named.setdefault(name, []).append(p)
            for clause in p.provides:
                for given_name in clause:
                    self._provided.setdefault(given_name["name"], []).append((p, given_name["version"]))

    def _arch(self, arch):
        # An arch-all package is the native architecture's, as dpkg takes it.
        return self.native if arch == "all" else arch

    def named(self, wanted):
        """The installed instances that WANTED names, as a user names a
        package: "name:arch", that one; "name", the native one, else the
        arch-all one, else every installed one. [] where none is."""
        name, _, arch = wanted.partition(":")
        if arch:
            p = self.packages.get(f"{name}:{arch}")
            return [p] if p else []
        for arch in (self.native, "all"):
            p = self.packages.get(f"{name}:{arch}")
            if p:
                return [p]
        return sorted(self._named.get(name, []), key=lambda p: p.key)

    def _arch_fits(self, p, qualifier, of):
        """Whether p's architecture satisfies a relation of of's with that
        arch qualifier, by dpkg's multi-arch rules."""
        if qualifier is None:
            return p.multi_arch == "foreign" or self._arch(p.arch) == self._arch(of.arch)
        if qualifier == "any":
            return p.multi_arch == "allowed" or self._arch_fits(p, None, of)
        if qualifier == "native":
            return self._arch(p.arch) == self.native
        return self._arch(p.arch) == self._arch(qualifier)

    def _fits(self, alternative, of):
        """The installed packages that satisfy one alternative of of's,
        those of of's own architecture first, then the native one's, then
        by key; the package of that name before its providers."""
        name, qualifier, relation = alternative["name"], alternative["archqual"], alternative["version"]
        # An installed package's fields hold no [arch] or <profile>
        # restriction: dpkg-gencontrol resolves them when it writes the
        # package, and dpkg refuses them in its database.
        own = [p for p in self._named.get(name, []) if holds(p.version, relation)]
        # An unversioned Provides satisfies no versioned relation.
        given = [p for p, version in self._provided.get(name, [])
                 if relation is None or (version is not None and version[0] == "="
                                         and holds(version[1], relation))]
        arch = self._arch(of.arch)

        def order(p):
            return (self._arch(p.arch) != arch, self._arch(p.arch) != self.native, p.key)
        for group in (own, given):
            for p in sorted(group, key=order):
                if self._arch_fits(p, qualifier, of):
                    yield p

    def satisfier(self, clause, of):
        """The installed package that satisfies the first alternative of
        clause (one element of parse_relations' list) that any installed
        package satisfies, for of, whose field it is; None where none does."""
        for alternative in clause:
            for p in self._fits(alternative, of):
                return p
        return None

    def depends(self, pkg, fields=("Depends",)):
        """The satisfier of each clause of pkg's fields, in order; a clause
        that nothing installed satisfies is left out."""
        found = []
        for name in fields:
            for clause in pkg.field(name):
                p = self.satisfier(clause, pkg)
                if p is not None:
                    found.append(p)
        return found

    def closure(self, pkgs, fields=("Depends", "Pre-Depends")):
        """pkgs and what they depend on through fields, directly and
        indirectly, each relation by its satisfier."""
        seen = set()
        todo = list(pkgs)
        while todo:
            p = todo.pop()
            if p in seen:
                continue
            seen.add(p)
            todo.extend(d for d in self.depends(p, fields) if d not in seen)
        return seen
