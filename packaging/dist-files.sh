# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2034 # the scripts that source it read it
#
# Reading and writing the files of a release, for the scripts run from the
# root of a checkout: the version, NEWS.md's dates, packaging/metadata,
# packaging/placeholders, a .buildinfo's fields and SHA256SUMS.

# own_clone: whether the current folder is the top of a git clone's work
# tree (or a worktree's), compared as physical paths: a clone reached
# through a symbolic link is still its own, and a tarball unpacked inside
# another clone is not that clone.
own_clone() {
	local top
	top=$(git rev-parse --show-toplevel 2>/dev/null) || return 1
	[ "$top" = "$(pwd -P)" ]
}

# project_version: the version of the tree checked out (packaging/version).
project_version() {
	packaging/version
}

# tarball_members: the files that a release adds to the commit's own in its
# source tarball, where no git history tells what they hold: the version
# and the commit's time (packaging/version and --time read them there).
# The one list of them: write_tarball_members writes them all.
tarball_members=(.tarball-version .tarball-epoch)

# source_tar REV VERSION MEMBERS: the source tarball's tar stream of the
# commit REV, as the release writes it and the signer writes it again: the
# commit's tree under sysdir-VERSION/, each entry with the commit's time,
# and the files of tarball_members from the folder MEMBERS. git reads no
# configuration or attributes but the clone's own and the commit's, and
# the settings that change what it writes are given here; a clone's
# info/attributes, which no git status shows, is refused
# (source_tar_refused says so). No repository that the environment names
# (GIT_DIR and the rest) and no replace ref counts: the tree is the
# commit's own, as the signer reads it.
source_tar() (
	# shellcheck disable=SC2046 # one word a name
	unset $(git rev-parse --local-env-vars)
	refusal=$(source_tar_refused)
	[ -z "$refusal" ] || { echo "$refusal" >&2; exit 1; }
	added=()
	for f in "${tarball_members[@]}"; do
		added+=("--add-file=$3/$f")
	done
	GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_ATTR_NOSYSTEM=1 \
		git --no-replace-objects -c core.autocrlf=false -c core.eol=lf -c tar.umask=0002 \
		-c core.attributesFile=/dev/null archive --format=tar --prefix="sysdir-$2/" "${added[@]}" "$1"
)

source_tar_refused() {
	local attributes
	attributes=$(git rev-parse --git-path info/attributes)
	[ ! -e "$attributes" ] ||
		echo "$attributes would change the source tarball, and no git status shows it: move it away"
}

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

# placeholders_refused PATH...: the refusal of a release whose files under
# PATH hold placeholders, each listed (placeholders_found); nothing where
# they hold none.
placeholders_refused() {
	local left
	left=$(placeholders_found "$@")
	[ -z "$left" ] ||
		echo "placeholders stand where the project's own values belong; replace each, commit, tag again and release:"$'\n'"$left"
}

# buildinfo FILE KEY: the value of KEY in the .buildinfo FILE.
buildinfo() {
	sed -n "s/^$2: //p" "$1"
}

# The signing key's public half, beside the signatures of a signed release
# (README names it); SHA256SUMS does not list it, nor the signatures.
signing_key_file=sysdir-signing-key.asc

# signer_files VERSION: the files that packaging/sign writes beside a
# release's own, one a line: the signatures, the key, and the .signinfo
# (which SHA256SUMS lists). The one list of them.
signer_files() {
	printf '%s\n' SHA256SUMS.asc "sysdir-$1.tar.gz.asc" "$signing_key_file" "sysdir-$1.signinfo"
}

# write_sums: SHA256SUMS in the folder of a release, over its files and
# its manifests, in the same order wherever it is written.
write_sums() {
	# shellcheck disable=SC2046 # one word a file
	sha256sum -- sysdir[-_]* $([ ! -d manifests ] || find manifests -type f | LC_ALL=C sort) >SHA256SUMS
}
