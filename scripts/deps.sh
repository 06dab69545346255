#!/bin/sh
# Installs the Debian packages the build and the tests need, when run as
# root and something is missing. Sourced by the run and test scripts.
VOST_PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev pkg-config tcl8.6 tcl8.6-dev tk8.6 tk8.6-dev
 libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth imagemagick ghostscript fonts-urw-base35
 fonts-dejavu-core libical-dev debhelper dpkg-dev desktop-file-utils groff-base
 libdbus-1-dev dbus-daemon dbus-bin python3-dbus python3-gi
 libhowardhinnant-date-dev tzdata python3-icalendar python3-recurring-ical-events
 libcurl4-openssl-dev libxml2-dev radicale xandikos python3-caldav openssl libsecret-1-dev gnome-keyring
 golang-github-arran4-golang-ical-dev"
vost_install_deps() {
    missing=
    for p in $VOST_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing Debian packages:$missing (run as root to install them)" >&2
        return 1
    fi
    echo "installing:$missing"
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}
