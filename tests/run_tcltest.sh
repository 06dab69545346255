#!/bin/sh
# Runs one tcltest file in a plain tclsh and passes on its exit status.
#   run_tcltest.sh TCLSH FILE
# Under the sanitizer build VOST_PRELOAD names the runtimes the extension needs.
tclsh=$1
file=$2
if [ -n "$VOST_PRELOAD" ]; then
    LD_PRELOAD=$VOST_PRELOAD exec "$tclsh" "$file"
fi
exec "$tclsh" "$file"
