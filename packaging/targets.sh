# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2034 # the scripts that source it read it
#
# Reads packaging/targets, for the scripts run from the root of a checkout:
# targets (the presets, in order), and for each preset its foreign
# architectures, the packages it makes, the newest GLIBC_ version its
# command may need (glibc_floor), and the Debian packages it needs;
# and says what the release needs beside the targets, and the version.
declare -a targets=()
declare -A foreign=() makes=() glibc_floor=() needs=()
while read -r preset arches kinds floor packages; do
	case $preset in '' | '#'*) continue ;; esac
	targets+=("$preset")
	foreign[$preset]=${arches//-/}
	makes[$preset]=$kinds
	glibc_floor[$preset]=${floor//-/}
	needs[$preset]=$packages
done <packaging/targets

# target_packages PRESET KIND: the packages of that kind cpack made in the
# target's build tree.
target_packages() {
	local ext
	case $2 in
	tgz) ext=tar.gz ;;
	*) ext=$2 ;;
	esac
	echo "build/$1"/sysdir[-_]*."$ext"
}

# target_makes PRESET KIND: whether the target makes that kind of package.
target_makes() {
	case ,${makes[$1]}, in *,"$2",*) return 0 ;; *) return 1 ;; esac
}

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
# the binary tools, the packaging and archiving tools, and git, which
# writes the source tarball, and python3, which sorts the archives;
# .ci/install installs them. And those that sign one (packaging/sign),
# which its .signinfo names.
release_tools=(libc6 libstdc++6 libgcc-s1 linux-libc-dev binutils cmake dpkg-dev fakeroot
	gzip tar rpm reuse git python3)
sign_tools=(git python3 gnupg rpm osslsigncode)

# project_version: the version of the tree checked out (packaging/version).
project_version() {
	packaging/version
}

# news_date VERSION EPOCH <NEWS.md: the date (YYYY-MM-DD) of that
# version's entry; for a version that has none (a build between releases,
# whose entry is "## Unreleased" or none), the date of EPOCH, the commit's
# time.
news_date() {
	local d
	d=$(sed -n "s/^## ${1//./\\.} (\([0-9-]*\))\$/\1/p")
	[ -n "$d" ] || d=$(date -u -d "@$2" +%Y-%m-%d)
	echo "$d"
}

# news_unreleased <NEWS.md: whether the first entry is "## Unreleased".
news_unreleased() {
	[ "$(grep -m 1 '^## ')" = "## Unreleased" ]
}

# meta KEY [FILE]: that line of packaging/metadata, or of FILE, a copy of it.
meta() {
	sed -n "s/^$1: //p" "${2:-packaging/metadata}"
}

# placeholder WHAT: the text that packaging/placeholders gives for WHAT.
# placeholders: each of them, one a line.
placeholder() {
	awk -v what="$1" '$1 == what { print $2 }' packaging/placeholders
}
placeholders() {
	awk '!/^#/ && NF == 2 { print $2 }' packaging/placeholders
}

# buildinfo FILE KEY: the value of KEY in the .buildinfo FILE.
buildinfo() {
	sed -n "s/^$2: //p" "$1"
}

# write_sums: SHA256SUMS in the folder of a release, over its files and
# its manifests, in the same order wherever it is written.
write_sums() {
	# shellcheck disable=SC2046 # one word a file
	sha256sum -- sysdir[-_]* $([ ! -d manifests ] || find manifests -type f | LC_ALL=C sort) >SHA256SUMS
}
