#!/usr/bin/env bash
# scripts/screenshots in a scratch build tree: it copies nothing while a chosen picture is missing and
# says which one and how to make it; with all of them it copies each under its short name.
set -euo pipefail
script="$1/scripts/screenshots"
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
export LORIX_BUILD_DIR="$work/build" LORIX_SCREENSHOTS_DIR="$work/docs"
journeys="$work/build/screenshots/journeys"
mkdir -p "$journeys"
fail() { echo "FAIL: $*" >&2; exit 1; }

chosen=(FirstStartJourney-first-start DeviceRecognitionJourney-welcome-device SignInJourney-login
        MapInstallationJourney-download-list BackupRestoreJourney-backups)
for name in "${chosen[@]}"; do echo "$name" > "$journeys/$name.png"; done

# One missing (and one left empty, as an interrupted picture would be): nothing copied.
rm "$journeys/BackupRestoreJourney-backups.png"
: > "$journeys/SignInJourney-login.png"
if "$script" > "$work/out" 2> "$work/err"; then fail "succeeded with pictures missing"; fi
grep -q "BackupRestoreJourney-backups.png" "$work/err" || fail "the missing picture is not named"
grep -q "SignInJourney-login.png" "$work/err" || fail "the empty picture is not named"
grep -q "ctest .*-L journeys" "$work/err" || fail "no hint to run the journeys"
[ ! -e "$work/docs" ] || fail "copied although pictures were missing"

# All there: each under its short name, with the journey's content.
echo BackupRestoreJourney-backups > "$journeys/BackupRestoreJourney-backups.png"
echo SignInJourney-login > "$journeys/SignInJourney-login.png"
"$script" > "$work/out" || fail "failed with every picture there"
for pair in welcome:DeviceRecognitionJourney-welcome-device download-list:MapInstallationJourney-download-list \
            backups:BackupRestoreJourney-backups login:SignInJourney-login first-start:FirstStartJourney-first-start; do
    [ "$(cat "$work/docs/${pair%%:*}.png")" = "${pair#*:}" ] || fail "${pair%%:*}.png is not ${pair#*:}"
done
# README shows pictures that the script makes.
for shown in $(grep -o 'docs/screenshots/[a-z-]*\.png' "$1/README.md"); do
    [ -e "$work/docs/$(basename "$shown")" ] || fail "README shows $shown, which the script does not make"
done
echo "ok"
