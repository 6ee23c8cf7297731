# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2034 # the scripts that source it read them
#
# The cases of a script that holds several, for the house's harness
# (.ci/cases): cases_select ARG chooses what runs, every case where ARG is
# empty, the case ARG alone, or none for --list, which prints each name
# instead; runs NAME says whether the case NAME runs now; cases_done
# fails, through the script's fail, where ARG named no case.

cases_select() {
	listing='' only=$1 ran=''
	[ "$only" != --list ] || { listing=1; only=''; }
}

runs() {
	[ -z "$listing" ] || { echo "$1"; return 1; }
	[ -z "$only" ] || [ "$only" = "$1" ] || return 1
	ran=1
}

cases_done() {
	[ -n "$listing$ran" ] || fail "no case $only"
}
