#!/usr/bin/env bash
# Runs one libFuzzer target for a while, from the repository's seeds, with
# new corpus entries written to a directory outside the repository.
#   run-fuzzer.sh FUZZER WORK_CORPUS SEED_CORPUS SECONDS
set -euo pipefail
seconds=$4
mkdir -p "$2"
# Absolute paths: a target may change its current directory.
fuzzer=$(realpath "$1") work=$(realpath "$2") seeds=$(realpath "$3")
mkdir -p "$work.artifacts"
exec "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work.artifacts/" "$work" "$seeds"
