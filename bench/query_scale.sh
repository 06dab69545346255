#!/bin/sh
# How the occurrence queries scale with the calendar: query_bench's day and
# month queries on generated calendars of 1,000, 10,000 and 100,000 items
# (the rule mix of the benchmarks, 40% single dates), as a table of the
# median of three runs of the time per call and per delivered occurrence,
# beside the floor (setting the two loop variables and running an empty
# body, per occurrence).
#   bench/query_scale.sh [BUILD]
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
[ -x "$build/query_bench" ] || cmake --build "$build" --target query_bench >/dev/null
echo "| items | day query | per occurrence | month query | per occurrence | floor per occurrence |"
echo "|---|---|---|---|---|---|"
for n in 1000 10000 100000; do
    "$build/query_bench" --items=$n --benchmark_filter='^(query/day|query/month|floor/year)$' \
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -v n=$n '
        /^query\/day_median / { day = $2 " " $3; dayo = $0 }
        /^query\/month_median / { month = $2 " " $3; montho = $0 }
        /^floor\/year_median / { floo = $0 }
        function per(line) { match(line, /per_occurrence=[0-9.]+[a-z]*/); return substr(line, RSTART + 15, RLENGTH - 15) }
        END { printf "| %d | %s | %s | %s | %s | %s |\n", n, day, per(dayo), month, per(montho), per(floo) }'
done
