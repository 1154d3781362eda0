#!/usr/bin/env bash
# The road of a few orders through one station with the exact picker, on the
# share in TARVO_SHARE and on a local folder: the same return files, byte for
# byte, as the fixture expects them, but for the two clock times of the
# totals line.
#   share_road.sh FLEET FIXTURE WORK
# FIXTURE holds host/ (the host folder to start from) and expected/.
set -euo pipefail
fleet=$1 fixture=$2 work=$3
: "${TARVO_SHARE:?run under scripts/smb-share}"

# Runs the fixture's host folder at $1 and leaves its return files in $2.
road() {
    local host=$1 returns=$2
    rm -rf "$host" "$returns" "$work/station-$3"
    mkdir -p "$host" "$returns"
    cp -R "$fixture/host/." "$host/"
    mkdir -p "$host/PND" "$host/RTN"
    "$fleet" --host "$host" --stations 1 --picker exact --seed 7 --work "$work/station-$3" |
        sed "s/^/$3: /"
    # The start and end times of the pick, HHMMSS, differ from run to run.
    for file in "$host/RTN/"*.RTN; do
        LC_ALL=C sed -E 's/^(TTL([^~]*~){5})[0-9]{6}~[0-9]{6}~/\1hhmmss~hhmmss~/' "$file" \
            >"$returns/$(basename "$file")"
    done
}

mkdir -p "$work"
road "$work/local-host" "$work/local-returns" local
road "$TARVO_SHARE/host" "$work/share-returns" share
diff -r "$fixture/expected" "$work/local-returns"
diff -r "$fixture/expected" "$work/share-returns"
echo "share_road: the return files on the share and on the local folder are as expected:"
ls "$work/share-returns"
