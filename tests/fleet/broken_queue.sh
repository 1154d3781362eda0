#!/usr/bin/env bash
# A queue holding broken orders beside good ones, and a user eu.dat refuses:
# the stations refuse each broken order once and go on, every good order
# (one with an item on two lines, one in two parts) is completed, and the
# broken ones, with the part that waits behind one, stay in OUT as they were.
# Run twice: two stations of the fleet's own, then one station in a folder
# made beforehand (--station).
#   broken_queue.sh FLEET PROVISION FIXTURE WORK
set -euo pipefail
fleet=$1 provision=$2 fixture=$3 work=$4

fresh_host() {
    rm -rf "$work/host"
    mkdir -p "$work"
    cp -R "$fixture/host" "$work/host"
    mkdir -p "$work/host/PND" "$work/host/RTN"
}

expect_pass() {
    tee "$work/out.txt"
    grep -q "PASS: 2 orders in 3 order files (5 left in the queue)" "$work/out.txt"
}

fresh_host
rm -rf "$work/fleet"
"$fleet" --host "$work/host" --stations 2 --picker exact --seed 3 --work "$work/fleet" | expect_pass

fresh_host
rm -rf "$work/station" "$work/single"
"$provision" "$work/station" >/dev/null
"$fleet" --host "$work/host" --stations 1 --station "$work/station" --picker exact \
    --work "$work/single" | expect_pass
