#!/usr/bin/env bash
# Script-level benchmarks: runs every bench/scripts/NAME.yarel through
# yarel-run at its size and at twice that size, and prints the time per
# script (CPU time, the fastest of the runs: other work on a shared machine
# only ever adds time; the runs at the two sizes take turns), the growth
# ratio between the two sizes (the median of the ratios of the turns) and a
# checksum of what the script printed.
# With --base, a second yarel-run (an older build) runs the same scripts in
# the same pass, and the table adds its times, the speed-up and whether
# both printed the same.
# Below the table, the targets of the scripts measured and whether each is
# met. The peak memory of a script (one more run at its size, measured with
# /usr/bin/time when it is there) less that of the empty start-up script is
# set against the size of its data as text, which the script reports on its
# error output as "data N".
#
#   bench/run_scripts.sh [--tool PATH] [--base PATH] [--runs N] [--scale F]
#                        [--no-double] [--base-single] [NAME...]
#
# --tool        the yarel-run to measure (default build/tests/yarel-run)
# --base        a second yarel-run to pair with it
# --runs        runs per measurement, the fastest is shown (default 5)
# --scale       multiplies every size (for example 0.1 for a quick look)
# --no-double   measure each script at its size only (no growth ratio)
# --base-single run the base at the single size only, once
# NAME...       only these scripts (default: all of the table below)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tool="$here/../build/tests/yarel-run"
base=""
runs=5
scale=1
double=1
base_single=0
only=()
while [ $# -gt 0 ]; do
    case "$1" in
        --tool) tool="$2"; shift 2 ;;
        --base) base="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --scale) scale="$2"; shift 2 ;;
        --no-double) double=0; shift ;;
        --base-single) base_single=1; shift ;;
        -h|--help) sed -n '2,/^[^#]/p' "$0" | sed '$d'; exit 0 ;;
        -*) echo "run_scripts.sh: unknown option $1" >&2; exit 2 ;;
        *) only+=("$1"); shift ;;
    esac
done
if [ ! -x "$tool" ]; then
    echo "run_scripts.sh: no yarel-run at $tool (build first)" >&2
    exit 2
fi
scratch="$(mktemp)"
errs="$(mktemp)"
peaks="$(mktemp)"
trap 'rm -f "$scratch" "$errs" "$peaks"' EXIT

# name, size, what the script does. The start-up script is empty; it runs
# 20 times per measurement and its time is shown in milliseconds per start.
table=(
    "loop      1000000 for loop with incr"
    "fib       1       recursive fib 25, N times"
    "proccall  300000  procedure calls"
    "array     100000  array set + get"
    "arraykeys 100000  array set, then array names"
    "expr      200000  expr passes"
    "append    200000  append s \"ab\""
    "listsort  100000  list built with append, lsort -integer"
    "foreach   100000  foreach over a list"
    "lappend   100000  lappend to a list"
    "lapincr   100000  lappend and incr in one loop body"
    "lapset    100000  lappend and set in one loop body"
    "lappair   100000  lappend of two-word elements, llength after each"
    "string    100000  text built from string results"
    "dict      100000  dict set + exists"
    "lindex    100000  for loop reading a list with lindex"
    "lsearch   100000  lsearch and in near the start of a list"
    "lindexes  100000  lindex of a path of indexes, and at an index from expr"
    "lrange    100000  for loop taking a range of two elements at each place"
    "lset      100000  for loop replacing list elements with lset"
    "lsetpair  100000  lset of the second word of each two-word element"
    "dictget   100000  dict set, then dict get on the text"
    "splitjoin 50000   split + join of a text, 20 rounds"
    "lsortint  100000  list built with lappend, lsort -integer"
    "exprloop  200000  expr over one braced text"
    "startup   0       start-up, empty script"
)
# Runs one script reps times: sets elapsed (CPU seconds of one run, user and
# system; CPU time, not wall time, so that other work on a busy machine
# counts less) and sum (checksum of what it printed).
run_once() {
    local exe="$1" script="$2" size="$3" reps="$4"
    local cpu out
    cpu=$( { TIMEFORMAT='%3U %3S'; time {
        for ((r = 0; r < reps; r++)); do
            "$exe" -n "$script" "$size" </dev/null >"$scratch" 2>"$errs" || true
        done
    }; } 2>&1 )
    elapsed=$(awk -v u="${cpu% *}" -v s="${cpu#* }" -v n="$reps" 'BEGIN { printf "%.4f", (u + s) / n }')
    sum=$(cksum <"$scratch" | awk '{ printf "%08x", $1 }')
}

# The fastest of the runs: sets med and sum.
measure() {
    local exe="$1" script="$2" size="$3" reps="$4" n="$5"
    local times=()
    for ((k = 0; k < n; k++)); do
        run_once "$exe" "$script" "$size" "$reps"
        times+=("$elapsed")
    done
    med=$(printf '%s\n' "${times[@]}" | sort -g | head -n 1)
}

# Two measurements made by turns, so that a busy spell of the machine slows
# both alike and not one alone: script A at size A and script B at size B.
# Sets med and sum (A), med2 (B) and ratio (B over A). The ratio is the
# median of the ratios of the two runs of each turn, not the ratio of the
# two fastest runs: on a machine whose speed drifts, the fastest run of A
# and that of B may fall in different spells, while the two runs of one
# turn are made side by side.
measure_turns() {
    local exe="$1" script_a="$2" size_a="$3" script_b="$4" size_b="$5" reps="$6" n="$7"
    local times=() times2=() ratios=() first_sum=""
    for ((k = 0; k < n; k++)); do
        run_once "$exe" "$script_a" "$size_a" "$reps"
        times+=("$elapsed")
        first_sum=$sum
        run_once "$exe" "$script_b" "$size_b" "$reps"
        times2+=("$elapsed")
        ratios+=("$(awk -v a="${times[k]}" -v b="$elapsed" 'BEGIN { printf "%.4f", (a > 0 ? b / a : 0) }')")
    done
    med=$(printf '%s\n' "${times[@]}" | sort -g | head -n 1)
    med2=$(printf '%s\n' "${times2[@]}" | sort -g | head -n 1)
    ratio=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
    sum=$first_sum
}

# A script at a size and at twice that, by turns.
measure_pair() {
    measure_turns "$1" "$2" "$3" "$2" $(($3 * 2)) "$4" "$5"
}

# Peak resident memory in KB of one run (empty without /usr/bin/time); sets
# peak and data (the "data N" the script reported, or empty). The run is
# made with address-space randomisation off where setarch can do that: the
# pages a process touches then fall the same way every run, where otherwise
# the peak of the empty script alone moves by a few hundred KB.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
peak_of() {
    local exe="$1" script="$2" size="$3"
    peak="" data=""
    [ -x /usr/bin/time ] || return 0
    "${norandom[@]}" /usr/bin/time -f '%M' -o "$peaks" "$exe" -n "$script" "$size" </dev/null >/dev/null 2>"$errs" || true
    peak=$(tail -n 1 "$peaks")
    data=$(awk '{ sub(/\r$/, "") } $1 == "data" { v = $2 } END { print v }' "$errs")
}

fmt_time() {  # seconds, or milliseconds for start-up
    if [ "$2" = startup ]; then awk -v t="$1" 'BEGIN { printf "%7.1fms", t * 1000 }'
    else awk -v t="$1" 'BEGIN { printf "%8.3fs", t }'; fi
}

declare -A time1 time2 grow1 size1 peak1 data1
npeak=0
printf '%-9s %8s %9s %9s %9s %7s  %s' script size time "2x size" time growth checksum
[ -n "$base" ] && printf ' %9s %9s %8s %6s' "base" "base 2x" speed-up same
printf '\n'

for row in "${table[@]}"; do
    read -r name size desc <<<"$row"
    if [ ${#only[@]} -gt 0 ]; then
        wanted=0
        for o in "${only[@]}"; do [ "$o" = "$name" ] && wanted=1; done
        [ $wanted = 1 ] || continue
    fi
    script="$here/scripts/$name.yarel"
    [ -f "$script" ] || continue
    reps=1
    if [ "$name" = startup ]; then
        reps=20
    else
        size=$(awk -v s="$size" -v f="$scale" 'BEGIN { v = int(s * f); print v < 1 ? 1 : v }')
    fi
    t2="" growth=""
    if [ $double = 1 ] && [ "$name" != startup ]; then
        measure_pair "$tool" "$script" "$size" $reps "$runs"
        t1=$med sum1=$sum t2=$med2 growth=$ratio
    else
        measure "$tool" "$script" "$size" $reps "$runs"
        t1=$med sum1=$sum
    fi
    time1[$name]=$t1 time2[$name]=$t2 grow1[$name]=$growth size1[$name]=$size
    if [ "$name" != startup ]; then
        peak_of "$tool" "$script" "$size"
        if [ -n "$data" ] && [ -n "$peak" ]; then peak1[$name]=$peak data1[$name]=$data npeak=$((npeak + 1)); fi
    fi
    printf '%-9s %8s %s %9s %s %7s  %s' "$name" "$size" "$(fmt_time "$t1" "$name")" \
        "$([ -n "$t2" ] && echo $((size * 2)))" "$([ -n "$t2" ] && fmt_time "$t2" "$name" || printf '%9s' '')" \
        "$growth" "$sum1"
    if [ -n "$base" ]; then
        bruns=$runs
        [ $base_single = 1 ] && bruns=1
        b2=""
        if [ $double = 1 ] && [ $base_single = 0 ] && [ "$name" != startup ]; then
            measure_pair "$base" "$script" "$size" $reps "$bruns"
            b1=$med bsum=$sum b2=$med2
        else
            measure "$base" "$script" "$size" $reps "$bruns"
            b1=$med bsum=$sum
        fi
        speed=$(awk -v a="$t1" -v b="$b1" 'BEGIN { printf "%.1fx", (a > 0 ? b / a : 0) }')
        printf ' %s %s %8s %6s' "$(fmt_time "$b1" "$name")" \
            "$([ -n "$b2" ] && fmt_time "$b2" "$name" || printf '%9s' '')" "$speed" \
            "$([ "$bsum" = "$sum1" ] && echo yes || echo NO)"
    fi
    printf '   %s\n' "$desc"
done

# The targets: every script grows at most 2.2x when its size doubles; the
# list and dictionary loops stay near the same loop with incr alone (the
# loop script run at their sizes); split/join and list build + sort stay
# under fixed times. Shown for the scripts measured in this pass.
echo
echo "targets:"
verdict() { awk -v v="$1" -v lim="$2" 'BEGIN { print (v <= lim ? "met" : "NOT MET") }'; }
steep=0
for name in "${!time2[@]}"; do
    [ -n "${time2[$name]}" ] || continue
    g=${grow1[$name]}
    if [ "$(verdict "$g" 2.2)" != met ]; then
        printf '  %-9s grows %sx when its size doubles, at most 2.2x   NOT MET\n' "$name" "$g"
        steep=1
    fi
done
[ $steep = 1 ] || printf '  every script grows at most 2.2x when its size doubles   met\n'
# Each list or dictionary loop against the same script with incr s $i in
# place of the access (NAME_incr.yarel); 200,000 lappends against the plain
# incr loop. The two are measured again here, by turns.
for pair in "lindex 2 lindex_incr" "lset 2 lset_incr" "dictget 2 dictget_incr" "lappend 1.5 loop"; do
    read -r name limit against <<<"$pair"
    [ -n "${time1[$name]:-}" ] || continue
    sz=${size1[$name]}
    [ "$name" = lappend ] && [ -n "${time2[$name]}" ] && sz=$((sz * 2))
    measure_turns "$tool" "$here/scripts/$name.yarel" "$sz" "$here/scripts/$against.yarel" "$sz" 1 "$runs"
    # The ratio wanted is this script over the one it is held against:
    # the inverse of the median turn's ratio.
    t=$med ref=$med2
    ratio=$(awk -v r="$ratio" 'BEGIN { printf "%.2f", (r > 0 ? 1 / r : 0) }')
    printf '  %-9s %8s  %.3fs = %sx %s (%.3fs), at most %sx   %s\n' "$name" "$sz" "$t" "$ratio" "$against" "$ref" \
        "$limit" "$(verdict "$ratio" "$limit")"
done
for pair in "splitjoin 0.3" "lsortint 0.4" "listsort 0.4"; do
    read -r name limit <<<"$pair"
    [ -n "${time1[$name]:-}" ] || continue
    printf '  %-9s %8s  %.3fs, under %ss   %s\n' "$name" "${size1[$name]}" "${time1[$name]}" "$limit" \
        "$(verdict "${time1[$name]}" "$limit")"
done
# Peak memory over that of the empty script, against the data as text.
if [ $npeak -gt 0 ]; then
    peak_of "$tool" "$here/scripts/startup.yarel" 0
    start=$peak
    for name in "${!peak1[@]}"; do
        over=$(( ${peak1[$name]} - start ))
        ratio=$(awk -v o="$over" -v d="${data1[$name]}" 'BEGIN { printf "%.1f", (d > 0 ? o * 1024 / d : 0) }')
        printf '  %-9s %8s  peak %d KB over start-up (%d KB) = %sx its data (%d KB), at most 3x   %s\n' "$name" \
            "${size1[$name]}" "$over" "$start" "$ratio" $(( ${data1[$name]} / 1024 )) "$(verdict "$ratio" 3)"
    done
fi
