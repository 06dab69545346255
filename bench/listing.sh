#!/bin/bash
# Whole-process listings side by side with another reminder program: the
# display-free lister over the next 7, 31, 365 and 3650 days of generated
# calendars of 1,000 and 10,000 items (the rule mix of the benchmarks), and
# Remind's simple calendar (-s) of the same reminders over the same spans,
# each the best of a few runs, with peak memory.
#   bench/listing.sh [BUILD] [--base OTHER_SOURCE OTHER_BUILD] [--runs N]
# BUILD is this tree's build folder (default build). With --base, the
# lister of another checkout and build is measured beside it. Installs the
# Debian package remind when it is missing (as root).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
base_src=
base_build=
runs=3
while [ $# -gt 0 ]; do
    case $1 in
        --base) base_src=$2; base_build=$3; shift 3 ;;
        --runs) runs=$2; shift 2 ;;
        *) build=$1; shift ;;
    esac
done
if ! command -v remind >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ]; then
        apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends remind >/dev/null
    else
        echo "listing.sh: remind is not installed (apt-get install remind)" >&2
        exit 1
    fi
fi
[ -x "$build/calgen" ] || cmake --build "$build" --target calgen >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best CMD...: the least elapsed time of $runs runs and the peak memory
# (MB) of one more, output thrown away. The time is read from the shell's
# own microsecond clock right around the command (time(1) counts in
# hundredths of a second, too coarse for runs of a few tens of
# milliseconds, and its own start would count too); shown in milliseconds
# below a second, else in seconds.
best() {
    t=
    i=0
    while [ $i -lt "$runs" ]; do
        s=$EPOCHREALTIME
        "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
        e=$EPOCHREALTIME
        t=$(echo "$s $e $t" | awk '{ gsub(/,/, "."); d = ($2 - $1) * 1000; if ($3 == "" || d < $3) printf "%.1f", d; else print $3 }')
        i=$((i + 1))
    done
    /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
        cat "$work/err" >&2; exit 1; }
    read k <"$work/time"
    echo "$t $k" | awk '{ if ($1 < 1000) printf "%.1f ms, %.1f MB\n", $1, $2 / 1024;
                          else printf "%.2f s, %.1f MB\n", $1 / 1000, $2 / 1024 }'
}

# ratio A B: how many times the time A ("12.3 ms, ..." or "1.23 s, ...")
# goes into B.
ratio() {
    echo "$1 $2" | awk '{ a = $2 == "s," ? $1 * 1000 : $1; b = $6 == "s," ? $5 * 1000 : $5;
                          printf "%.1fx", b / a }'
}

# lister SOURCE BUILD FILE DAYS: the command line of a lister (the
# folders must hold no spaces).
lister() {
    echo env VOST_LIBRARY="$1/library" TCLLIBPATH="$2" DISPLAY= \
        tclsh "$1/tools/vost-list.tcl" -calendar "$3" -from 12/22/2026 "$4"
}

echo "| items | days | entries | vost-list | Remind -s | Remind / vost-list |${base_src:+ before |}"
echo "|---|---|---|---|---|---|${base_src:+---|}"
for n in 1000 10000; do
    "$build/calgen" $n "$work/c$n.cal" "$work/c$n.rem"
    for days in 7 31 365 3650; do
        case $days in
            7) span=-s+1 ;;
            31) span=-s1 ;;
            365) span=-s12 ;;
            3650) span=-s120 ;;
        esac
        entries=$($(lister "$top" "$build" "$work/c$n.cal" $days) | grep -c '^    ' || true)
        ours=$(best $(lister "$top" "$build" "$work/c$n.cal" $days))
        theirs=$(best remind $span "$work/c$n.rem" 22 Dec 2026)
        line="| $n | $days | $entries | $ours | $theirs | $(ratio "$ours" "$theirs") |"
        if [ -n "$base_src" ]; then
            line="$line $(best $(lister "$base_src" "$base_build" "$work/c$n.cal" $days)) |"
        fi
        echo "$line"
    done
done
