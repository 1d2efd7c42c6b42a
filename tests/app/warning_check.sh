#!/bin/sh
# Compiles one file, optimised as a release build is, with the project's warning options and fails on
# any warning: a known false positive of the compiler must be silenced by the build, not shown to players.
# Usage: warning_check.sh COMPILER SOURCE [OPTION...]
set -eu
compiler="$1"
source="$2"
shift 2
output="$("${compiler}" -std=c++20 -O2 "$@" -c "${source}" -o /dev/null 2>&1)" || {
  printf '%s\n' "${output}"
  exit 1
}
if [ -n "${output}" ]; then
  printf 'warnings from %s:\n%s\n' "${source}" "${output}"
  exit 1
fi
