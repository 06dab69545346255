#!/bin/sh
# Runs a command with a private X server of its own, so tests can run in
# parallel without racing for display numbers.
#   with_xvfb.sh COMMAND ARGS...
# VOST_XVFB_DPI, when set, is the screen's resolution in dots per inch.
dir=$(mktemp -d "${TMPDIR:-/tmp}/vost-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 ${VOST_XVFB_DPI:+-dpi "$VOST_XVFB_DPI"} -nolisten tcp \
    3>"$dir/display" 2>"$dir/log" &
xpid=$!
n=0
while [ ! -s "$dir/display" ]; do
    n=$((n + 1))
    if [ $n -gt 200 ] || ! kill -0 $xpid 2>/dev/null; then
        echo "with_xvfb: X server did not start" >&2
        cat "$dir/log" >&2
        kill $xpid 2>/dev/null
        rm -rf "$dir"
        exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(cat "$dir/display")
export DISPLAY
"$@"
status=$?
kill $xpid 2>/dev/null
wait $xpid 2>/dev/null
rm -rf "$dir"
exit $status
