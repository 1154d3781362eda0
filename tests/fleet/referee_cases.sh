#!/usr/bin/env bash
# Host folders that the station reads in its own way, each driven through the
# fleet: the referee must expect what the station does with them. Each case
# is a folder under FIXTURES with the queue (OUT/) and a file `runs`, one run
# a line: the fleet's options, "|", and the summary the run must end with.
# The reference files come from FIXTURES/common.
#   referee_cases.sh FLEET FIXTURES WORK [CASE...]
set -euo pipefail
fleet=$1 fixtures=$2 work=$3
shift 3
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=($(cd "$fixtures" && ls -d */ | tr -d / | grep -v '^common$'))

failed=0
for case in "${cases[@]}"; do
    run=0
    while IFS='|' read -r options expected; do
        [ -n "$options" ] || continue
        run=$((run + 1))
        host=$work/$case-$run/host
        rm -rf "$work/$case-$run"
        mkdir -p "$host/PND" "$host/RTN"
        cp -R "$fixtures/common/." "$fixtures/$case/OUT" "$host/"
        # shellcheck disable=SC2086 # the options are words
        if "$fleet" --host "$host" --picker exact $options --timeout 120 \
            --work "$work/$case-$run/fleet" >"$work/$case-$run/out.txt" 2>&1 &&
            grep -qF "$expected" "$work/$case-$run/out.txt"; then
            echo "$case ($options): $expected"
        else
            echo "$case ($options): FAILED, expected \"$expected\":"
            sed 's/^/    /' "$work/$case-$run/out.txt"
            failed=1
        fi
    done <"$fixtures/$case/runs"
done
exit $failed
