#!/usr/bin/env bash
# Runs one fuzzer on top of the seed corpus for a while; new inputs go to a scratch folder, so the
# corpus in the repository stays as it is. Fails on any finding.
# Usage: run_fuzzer.sh FUZZER CORPUS SECONDS MAX_LEN
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3 max_len=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 "$scratch" "$corpus" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done|crash-|timeout-|leak-'
status=${PIPESTATUS[0]}
exit "$status"
