#!/bin/sh
# Installs the build into a scratch prefix other than /usr/local and checks
# that what is installed works from there: the lister and the program find
# their library and package, and the desktop entry, icons and manual pages
# are in place and well formed. Also checks that every place that writes
# the version agrees with the project's.
#   install_check.sh BUILD_DIR SOURCE_DIR
build=$1
src=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vost-install.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/opt/vost-test
fail=0
check() {
    # check NAME COMMAND...: runs the command, reports it when it fails
    name=$1
    shift
    if "$@" >"$tmp/out" 2>&1; then
        echo "ok: $name"
    else
        echo "FAILED: $name"
        sed 's/^/    /' "$tmp/out"
        fail=1
    fi
}
tclsh=$(command -v tclsh8.6 || command -v tclsh)
version=$(sed -n 's/^project(vost VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

check "install into $prefix" cmake --install "$build" --prefix "$prefix"

# The lister, with no hint where the library is.
unset VOST_LIBRARY CALENDAR
export HOME=$tmp
lister() {
    if [ -n "$VOST_PRELOAD" ]; then
        LD_PRELOAD=$VOST_PRELOAD "$prefix/bin/vost-list" "$@"
    else
        "$prefix/bin/vost-list" "$@"
    fi
}
lister -help >"$tmp/help.out" 2>&1
check "vost-list -help" grep -q "^Usage: vost-list" "$tmp/help.out"
lister -calendar "$src/tests/data/list/week.cal" -from "4 Mar 2090" 7 >"$tmp/week.out" 2>&1
check "vost-list lists a calendar from the installed library" cmp "$tmp/week.out" "$src/tests/data/list/week.expected"
check "the lister's core package needs none of the exchange libraries" sh -c \
    'ldd "$1" | grep -E "libcurl|libical|libdbus|libxml2" && exit 1; exit 0' - \
    "$prefix/lib/vost/v$version/vost-pkg/libvostcore.so"

# The program: a script run once its windows are open reports where the
# library is and which package it loaded.
cat >"$tmp/probe.tcl" <<'PROBE'
set f [open $env(PROBE_OUT) w]
puts $f [list $vost(library) $vost(version) [package provide vost]]
close $f
exit 0
PROBE
PROBE_OUT=$tmp/probe.out CALENDAR=$tmp/main.cal VOST_NO_DIALOGS=1 \
    sh "$src/tests/with_xvfb.sh" "$prefix/bin/vost" "$tmp/probe.tcl" >"$tmp/vost.log" 2>&1
want="$prefix/lib/vost/v$version $version $version"
check "vost finds its library below the prefix" sh -c '[ "$(cat "$1")" = "$2" ] || { echo "got: $(cat "$1" 2>/dev/null)"; cat "$3"; exit 1; }' \
    - "$tmp/probe.out" "$want" "$tmp/vost.log"

# The reminder service and its unit.
check "vost-remind -help" sh -c '"$1" -help | grep -q "^Usage: vost-remind"' - "$prefix/bin/vost-remind"
check "reminder service unit" grep -q "^ExecStart=vost-remind" "$prefix/lib/systemd/user/vost-remind.service"

# The desktop files.
for size in 16 22 24 32 48 64 128 256; do
    check "icon ${size}x${size}" sh -c 'head -c 8 "$1" | od -An -c | grep -q "P   N   G"' - \
        "$prefix/share/icons/hicolor/${size}x${size}/apps/vost.png"
done
check "scalable icon" grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/vost.svg"
if command -v desktop-file-validate >/dev/null; then
    check "desktop entry" desktop-file-validate "$prefix/share/applications/vost.desktop"
else
    check "desktop entry" grep -q "^MimeType=text/calendar;" "$prefix/share/applications/vost.desktop"
fi
for page in vost vost-list vost-remind vost-sync; do
    man=$prefix/share/man/man1/$page.1
    check "manual page $page(1)" grep -q "^\.TH $(echo $page | tr a-z A-Z) 1 " "$man"
    if command -v groff >/dev/null; then
        check "manual page $page(1) formats without warnings" sh -c \
            'w=$(groff -man -Tutf8 -ww -z "$1" 2>&1); [ -z "$w" ] || { echo "$w"; exit 1; }' - "$man"
    fi
done

# One version everywhere.
check "the package's changelog names the project's version" \
    sh -c 'head -n 1 "$1" | grep -q "^vost ($2)"' - "$src/debian/changelog" "$version"
check "the Tcl package has the project's version" \
    sh -c 'grep -q "package ifneeded vost $2 " "$1"' - "$build/pkgIndex.tcl" "$version"

[ $fail = 0 ] && echo "install check passed"
exit $fail
