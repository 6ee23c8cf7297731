# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2034 # the scripts that source it read them
#
# The cases of a script that holds several, for the house's harness
# (.ci/cases): cases_select ARG chooses what runs, every case where ARG is
# empty, the case ARG alone, or none for --list, which prints each name
# instead; runs NAME says whether the case NAME runs now; cases_done
# fails, through the script's fail, where ARG named no case; refused
# says that a command fails for the reason a case gives it. Its state is
# in listing, only and cases_ran: a script's own variables take other
# names.

cases_select() {
	listing='' only=$1 cases_ran=''
	[ "$only" != --list ] || { listing=1; only=''; }
}

runs() {
	[ -z "$listing" ] || { echo "$1"; return 1; }
	[ -z "$only" ] || [ "$only" = "$1" ] || return 1
	cases_ran=1
}

cases_done() {
	[ -n "$listing$cases_ran" ] || fail "no case $only"
}

# as_nobody COMMAND...: COMMAND run as the user nobody, from /, with a
# home that does not exist; as root, which alone can become nobody.
as_nobody() {
	(cd / && setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
		env HOME=/nonexistent "$@")
}

# refused [--line | --end | --after PREFIX] TEXT COMMAND...: COMMAND (a
# program or a function) fails, and what it prints, its errors with it,
# holds TEXT: anywhere, as a whole line (--line), at its end (--end), or
# after the last line that begins PREFIX (--after, a program's own last
# word after what its children said). Where it does not, the script fails
# through its fail; refusal holds what was searched for TEXT.
refused() {
	local how=anywhere prefix='' text
	case $1 in
	--line | --end) how=${1#--}; shift ;;
	--after) how=after prefix=$2; shift 2 ;;
	esac
	text=$1
	shift
	# An empty TEXT would take any failure for the reason.
	[ -n "$text" ] || fail "refused: no TEXT to look for in what $* says"
	if refusal=$("$@" 2>&1); then
		fail "$* passes, where it must fail saying [$text]: $refusal"
	fi
	[ "$how" != after ] ||
		refusal=$(awk -v p="$prefix" 'index($0, p) == 1 { r = "" } { r = r $0 "\n" } END { printf "%s", r }' <<<"$refusal")
	case $how in
	line) grep -qxF -- "$text" <<<"$refusal" ;;
	end) [[ $refusal == *"$text" ]] ;;
	*) [[ $refusal == *"$text"* ]] ;;
	esac || fail "$* fails, but not saying [$text]: $refusal"
}
