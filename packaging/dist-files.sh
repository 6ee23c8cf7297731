# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2034 # the scripts that source it read it
#
# Reading and writing the files of a release, for the scripts run from the
# root of a checkout: the version, NEWS.md's dates, packaging/metadata,
# packaging/placeholders, a .buildinfo's fields and SHA256SUMS.

# project_version: the version of the tree checked out (packaging/version).
project_version() {
	packaging/version
}

# tarball_members: the files that a release adds to the commit's own in its
# source tarball, where no git history tells what they hold: the version
# and the commit's time (packaging/version and --time read them there).
# The one list of them: write_tarball_members writes them all.
tarball_members=(.tarball-version .tarball-epoch)

# write_tarball_members DIR VERSION EPOCH: each of them, in DIR.
write_tarball_members() {
	local f
	for f in "${tarball_members[@]}"; do
		case $f in
		.tarball-version) printf '%s\n' "$2" ;;
		.tarball-epoch) printf '%s\n' "$3" ;;
		*) echo "write_tarball_members: nothing known to write in $f" >&2; return 1 ;;
		esac >"$1/$f"
	done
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

# news_newest <NEWS.md: the version and date of the newest dated entry,
# "VERSION YYYY-MM-DD"; nothing where there is none.
news_newest() {
	sed -n 's/^## \([0-9][0-9.]*\) (\([0-9-]*\))$/\1 \2/p' | awk 'NR == 1'
}

# news_unreleased <NEWS.md: whether the first entry is "## Unreleased".
news_unreleased() {
	[ "$(grep -m 1 '^## ')" = "## Unreleased" ]
}

# meta KEY [FILE]: that line of packaging/metadata, or of FILE, a copy of
# it; meta_keys: its keys, one a line. The one reader of packaging/metadata:
# CMake reads it through them too.
meta() {
	sed -n "s/^$1: //p" "${2:-packaging/metadata}"
}
meta_keys() {
	sed -n 's/^\([a-z]*\): .*/\1/p' packaging/metadata
}

# placeholder WHAT: the text that packaging/placeholders gives for WHAT.
# placeholders: each of them, one a line.
placeholder() {
	awk -v what="$1" '$1 == what { print $2 }' packaging/placeholders
}
placeholders() {
	awk '!/^#/ && NF >= 2 { print $2 }' packaging/placeholders
}

# placeholders_found PATH...: each line of the files under PATH but
# packaging/placeholders itself that holds a text of packaging/placeholders,
# as "FILE:LINE: TEXT: put WHAT BELONGS THERE in its place", in the
# placeholders' order.
placeholders_found() {
	local text about found line
	while read -r _ text about; do
		found=$(grep -rnF -- "$text" "$@" || true)
		while IFS= read -r line; do
			[ -n "$line" ] || continue
			line=${line%%:*}:$(cut -d: -f2 <<<"$line")
			case $line in */packaging/placeholders:* | packaging/placeholders:*) continue ;; esac
			echo "$line: $text: put $about in its place"
		done <<<"$found"
	done < <(awk '!/^#/ && NF >= 2' packaging/placeholders)
}

# buildinfo FILE KEY: the value of KEY in the .buildinfo FILE.
buildinfo() {
	sed -n "s/^$2: //p" "$1"
}

# The signing key's public half, beside the signatures of a signed release
# (README names it); SHA256SUMS does not list it, nor the signatures.
signing_key_file=sysdir-signing-key.asc

# write_sums: SHA256SUMS in the folder of a release, over its files and
# its manifests, in the same order wherever it is written.
write_sums() {
	# shellcheck disable=SC2046 # one word a file
	sha256sum -- sysdir[-_]* $([ ! -d manifests ] || find manifests -type f | LC_ALL=C sort) >SHA256SUMS
}
