#!/usr/bin/env bash
# Runs one libFuzzer target of the sanitizer build (make fuzz):
#   fuzz-one.sh TARGET BUILD_DIR SECONDS CORPUS_DIR
# from a copy of the seed corpus, so the tree is never written; a crash is
# kept in BUILD_DIR. Prints the end of the target's report and fails when
# the target fails.
set -uo pipefail
target=$1 build=$2 seconds=$3 corpus=$4
work=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$work" "$log"' EXIT
cp "$corpus"/* "$work"/
# A dictionary of command words beside the corpus (tests/fuzz/eval.dict for
# fuzz_eval) steers the target towards real commands.
dict=()
name=${target#fuzz_}
[ -f "$(dirname "$corpus")/$name.dict" ] && dict=(-dict="$(cd "$(dirname "$corpus")" && pwd)/$name.dict")
( cd "$work" && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=256 \
    "$build/tests/$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=2048 \
    -print_final_stats=1 -artifact_prefix="$build/" "$work" ) > "$log" 2>&1
status=$?
# Targets run side by side: one report at a time.
{ echo "== $target for $seconds s"; tail -n 25 "$log"; } > "$work/report"
flock "$build/.fuzz-report.lock" cat "$work/report"
[ "$status" -eq 0 ] || { echo "== $target failed (status $status)"; exit 1; }
