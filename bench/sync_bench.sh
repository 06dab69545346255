#!/bin/sh
# Sync speed side by side with vdirsyncer against a local Radicale: the
# initial sync of collections of 1,000 and 10,000 entries and a sync after
# one change, with times and the requests the server saw (bench/sync_bench.py).
#   bench/sync_bench.sh [BUILD] [SIZE ...]
# Installs the Debian packages vdirsyncer, radicale and python3-caldav when
# they are missing (as root); CI does not run this.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
if [ $# -gt 0 ]; then build=$1; shift; fi
missing=
for p in vdirsyncer radicale python3-caldav; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "sync_bench.sh: missing Debian packages:$missing" >&2
        exit 1
    fi
    apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends $missing >/dev/null
fi
exec /usr/bin/python3 "$top/bench/sync_bench.py" "$build" "$@"
