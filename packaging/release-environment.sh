# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2034 # the scripts that source it read it
#
# What a release is made in, for the scripts run from the root of a
# checkout: the older Debian suite whose C library it is built against, the
# settings that make its files the commit's alone, and the Debian packages
# that make and sign it.

# The Debian suite whose C library the glibc targets' released commands are
# built against: the oldest that the package mirror still carries; and its
# name as README gives it to users. No other file names it (CI checks).
glibc_baseline=bullseye
glibc_baseline_name="Debian 11"

# release_environment: what a release's packages are made in, so that all
# they hold comes from the commit: its time for every time stamp, a fixed
# locale, zone and file mode, and root as the owner of every file, whoever
# builds them (as_root: the command that packages run under).
release_environment() {
	SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
	export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C SYSDIR_GLIBC_BASELINE=$glibc_baseline
	umask 022
	as_root=()
	[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
}

# The Debian packages that make a release beside the targets' own, whose
# versions the release's build information lists: the compilers' runtimes,
# the binary tools, the packaging and archiving tools (file, which cpack
# runs on each file it packs), apt, which downloads the sysroots (the
# glibc_baseline suite's among them), and git, which
# writes the source tarball, and python3, which sorts the archives, with
# PyYAML, which writes the manifests, and python3-debian, with which
# packaging/toolchain reads dpkg's relations for this list; .ci/install
# installs them. And those that sign one (packaging/sign), which its
# .signinfo names.
release_tools=(libc6 libstdc++6 libgcc-s1 linux-libc-dev binutils cmake dpkg-dev fakeroot
	gzip tar rpm file apt reuse git python3 python3-yaml python3-debian)
sign_tools=(git python3 python3-yaml gnupg rpm osslsigncode reuse)
