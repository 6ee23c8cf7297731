# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
# shellcheck shell=bash disable=SC2034 # the scripts that source it read it
#
# Reads packaging/targets, for the scripts run from the root of a checkout:
# targets (the presets, in order), and for each preset its foreign
# architectures, the kinds of package it makes (makes) and their names
# (package_name[PRESET,KIND]), its published glibc floor
# (glibc_floor), and the Debian packages it needs. The environment a
# release is made in is packaging/release-environment.sh's; a release's
# files, packaging/dist-files.sh's.
declare -a targets=()
declare -A foreign=() makes=() package_name=() glibc_floor=() needs=()
while read -r preset arches kinds floor packages; do
	case $preset in '' | '#'*) continue ;; esac
	targets+=("$preset")
	foreign[$preset]=${arches//-/}
	makes[$preset]=
	for kind in ${kinds//,/ }; do
		makes[$preset]+=${makes[$preset]:+,}${kind%%:*}
		package_name[$preset,${kind%%:*}]=${kind#*:}
	done
	glibc_floor[$preset]=${floor//-/}
	needs[$preset]=$packages
done <packaging/targets

# target_files PRESET VERSION: the names of the packages that the target's
# row makes, one a line, as cpack names them from package_name.
target_files() {
	local kind name
	for kind in ${makes[$1]//,/ }; do
		name=${package_name[$1,$kind]}
		case $kind in
		tgz) echo "sysdir-$2-$name.tar.gz" ;;
		zip) echo "sysdir-$2-$name.zip" ;;
		deb) echo "sysdir_$2_$name.deb" ;;
		rpm) echo "sysdir-$2-1.$name.rpm" ;;
		esac
	done
}

# release_files VERSION TARGETS: the files of packaging/release's dist/ for
# that version and the targets (comma-separated) but the manifests, one a
# line; fails, naming it, on a target that packaging/targets does not have.
release_files() {
	local t
	printf '%s\n' "sysdir-$1.tar.gz" "sysdir-$1.spdx" "sysdir-$1.buildinfo"
	for t in ${2//,/ }; do
		[ -n "${makes[$t]+set}" ] || { echo "no target $t in packaging/targets" >&2; return 1; }
		target_files "$t" "$1"
	done
}

# A release's own build trees, one a target, apart from the presets'
# build/<preset>, which stay the clone's; its source, home and logs too.
release_tree=build/release

# target_packages PRESET KIND: the packages of that kind cpack made in the
# target's build tree of the release.
target_packages() {
	local ext
	case $2 in
	tgz) ext=tar.gz ;;
	*) ext=$2 ;;
	esac
	echo "$release_tree/$1"/sysdir[-_]*."$ext"
}

# target_wine_ended PRESET: the Wine server of the release's tree, if
# it has one, ended, its folder removed (cmake/toolchains/wine-ended, as
# the tree's wine-ended names it), and the folder of the tests' tmux
# sockets (test-sockets).
target_wine_ended() {
	local sockets
	local -a ended=()
	[ -f "$release_tree/$1/wine-ended" ] || return 0
	mapfile -t ended <"$release_tree/$1/wine-ended"
	"${ended[@]}"
	sockets=$(cat "$release_tree/$1/test-sockets" 2>/dev/null || true)
	[ -z "$sockets" ] || rm -rf "$sockets"
}

# targets_named LIST: targets set to LIST's names (comma-separated), each a
# target of packaging/targets named once, in packaging/targets' order; an
# empty name, an unknown one and one named twice are refused through the
# caller's fail, which lists the known targets.
targets_named() {
	local known="the targets are: ${targets[*]}" t
	local -a asked=() chosen=()
	local -A seen=()
	case ,$1, in *,,*) fail "--targets $1: an empty name; $known" ;; esac
	IFS=, read -ra asked <<<"$1"
	for t in "${asked[@]}"; do
		[ -n "${makes[$t]+set}" ] || fail "--targets: no target $t in packaging/targets; $known"
		[ -z "${seen[$t]+set}" ] || fail "--targets $1: $t is named twice"
		seen[$t]=1
	done
	# In packaging/targets' order, so that one set of targets has one
	# form (the .buildinfo's Targets:, which the verifier reads exactly).
	for t in "${targets[@]}"; do
		[ -z "${seen[$t]+set}" ] || chosen+=("$t")
	done
	targets=("${chosen[@]}")
}

# made_for KIND [LIBC]: the processors that packaging/targets makes KIND's
# packages for, as their names spell them (less linux-, windows- and
# -musl), in its order, once each; with LIBC, glibc or musl, those of that
# C library alone.
made_for() {
	local t name p given=' '
	for t in "${targets[@]}"; do
		target_makes "$t" "$1" || continue
		name=${package_name[$t,$1]}
		if [ "${2-}" = musl ] && [[ $name != *-musl ]]; then continue; fi
		if [ "${2-}" = glibc ] && [[ $name == *-musl ]]; then continue; fi
		p=${name#linux-}
		p=${p#windows-}
		p=${p%-musl}
		case $given in *" $p "*) continue ;; esac
		given+="$p "
		echo "$p"
	done
}

# target_makes PRESET KIND: whether the target makes that kind of package.
target_makes() {
	case ,${makes[$1]}, in *,"$2",*) return 0 ;; *) return 1 ;; esac
}
