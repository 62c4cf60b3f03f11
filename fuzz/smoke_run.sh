#!/usr/bin/env bash
# A short, repeatable run of one fuzz target, so that the targets keep
# building and their seeds keep passing:
#   smoke_run.sh FUZZER SEED_DIR WORK_DIR RUNS [libFuzzer flags...]
# New inputs go to WORK_DIR, emptied first; a crash leaves its input there too.
set -euo pipefail
fuzzer="$1" seeds="$2" work="$3" runs="$4"
shift 4
rm -rf "$work"
mkdir -p "$work/corpus"
exec "$fuzzer" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
