#!/usr/bin/env bash
# Every package that tests/programs.txt gives for a program the tests run is one that scripts/test
# installs, so that the suite needs nothing that a machine happens to have.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib.sh"
installed=" ${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]} "
status=0
while read -r program packages; do
    case $program in '' | '#'*) continue ;; esac
    for package in $packages; do
        if [[ $installed != *" $package "* ]]; then
            echo "FAIL: $program comes with $package, which scripts/lib.sh does not install for the tests"
            status=1
        fi
    done
done <"$here/programs.txt"
[ $status -eq 0 ] && echo "PASS: scripts/test installs the package of every program the tests run"
exit $status
