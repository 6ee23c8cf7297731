# SPDX-FileCopyrightText: 2026 The sysdir developers
# SPDX-License-Identifier: ISC
#
# Reads packaging/targets, for the scripts run from the root of a checkout:
# targets (the presets, in order), and for each preset its foreign
# architectures, the packages it makes and the Debian packages it needs.
declare -a targets=()
declare -A foreign=() makes=() needs=()
while read -r preset arches kinds packages; do
	case $preset in '' | '#'*) continue ;; esac
	targets+=("$preset")
	foreign[$preset]=${arches//-/}
	makes[$preset]=$kinds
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
