#!/usr/bin/python3
"""The ten-year cross-check of time zones: the events of iCalendar files
that other programs wrote (gathered from the test suites that Debian
packages ship) as this program imports and shows them, against libical's
own expansion and against an independent expander (python3-icalendar with
recurring-ical-events), in Europe/Berlin and in America/New_York. Every
occurrence must be in all three at the same local date and minute.

Files that libical refuses are listed and left out: then this program
refuses them whole as well. Changed occurrences (RECURRENCE-ID) are applied
to libical's expansion by ical_expand, as RFC 5545 says; the independent
expander applies those of one day, not RANGE=THISANDFUTURE.

Exit status 0 when all agree, 1 on any difference, 77 when a part is missing.
"""
import collections
import datetime
import glob
import os
import subprocess
import sys
import tempfile

try:
    import icalendar
    import recurring_ical_events
    import zoneinfo
except ImportError as e:
    print("skipped: %s" % e)
    sys.exit(77)

SOURCES = [
    "/usr/lib/python3/dist-packages/icalendar/tests/*.ics",
    "/usr/share/gocode/src/github.com/arran4/golang-ical/testdata/*.ics",
    "/usr/share/gocode/src/github.com/arran4/golang-ical/testdata/*/*.ics",
]
ZONES = ["Europe/Berlin", "America/New_York"]
HERE = os.path.dirname(os.path.abspath(__file__))
# Changed occurrences (RECURRENCE-ID, RANGE=THISANDFUTURE): the examples of
# RFC 4791 (as Xandikos' tests quote them) and files written for this.
SOURCES.append(os.path.join(HERE, "overrides", "*.ics"))
YEARS = 10

build = os.environ["VOST_BUILD"]
here = HERE
expander = os.path.join(build, "ical_expand")


def first_year(path):
    """The earliest year a DTSTART of an event of the file names."""
    years = []
    depth = 0
    with open(path, "rb") as f:
        for line in f.read().decode("utf-8", "replace").splitlines():
            if line.startswith("BEGIN:VEVENT"):
                depth = 1
            elif line.startswith("END:VEVENT"):
                depth = 0
            elif depth and line.startswith("BEGIN:"):
                depth += 1
            elif depth > 1 and line.startswith("END:"):
                depth -= 1
            elif depth == 1 and line.startswith("DTSTART") and ":" in line:
                value = line.split(":")[-1].strip()
                if value[:4].isdigit():
                    years.append(max(1900, int(value[:4])))
    return min(years) if years else None


def independent(cal, zone, y0, y1):
    out = []
    tz = zoneinfo.ZoneInfo(zone)
    # Floating events: the expander hands some back in UTC (when their
    # EXDATEs are); their wall time is the one in the file.
    floating = set()
    for e in cal.walk("VEVENT"):
        start = e.get("DTSTART")
        if start is not None and not isinstance(start, list) and \
                isinstance(start.dt, datetime.datetime) and start.dt.tzinfo is None:
            floating.add(str(e.get("SUMMARY", "")).split("\n")[0])
    for e in recurring_ical_events.of(cal).between(datetime.date(y0 - 1, 12, 29),
                                                    datetime.date(y1 + 1, 1, 3)):
        # The expander hands back a cancelled occurrence as an event.
        if str(e.get("STATUS", "")).upper() == "CANCELLED":
            continue
        start = e["DTSTART"].dt
        summary = str(e.get("SUMMARY", "")).split("\n")[0]
        if isinstance(start, datetime.datetime):
            if start.tzinfo is not None:
                start = start.astimezone(datetime.timezone.utc if summary in floating else tz)
            at = "%02d:%02d" % (start.hour, start.minute)
            day = start.date()
        else:
            at = "all-day"
            day = start
        if y0 <= day.year <= y1:
            out.append("%s\t%s\t%s" % (summary, day.isoformat(), at))
    return out


def lines(args, env):
    r = subprocess.run(args, env=env, capture_output=True, text=True)
    return r.returncode, [l for l in r.stdout.split("\n") if l], r.stderr


def main():
    if not os.path.exists(expander):
        print("skipped: %s not built" % expander)
        return 77
    files = sorted(f for pattern in SOURCES for f in glob.glob(pattern))
    if not files:
        print("skipped: none of the test suites' files is installed")
        return 77
    work = tempfile.mkdtemp(prefix="vost-crosscheck-")
    failures = 0
    compared = 0
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        try:
            cal = icalendar.Calendar.from_ical(data)
        except Exception as e:
            cal = None
            print("%s: the independent reader refuses it (%s), compared with libical only"
                  % (path, str(e)[:100]))
        y0 = first_year(path)
        if y0 is None:
            continue
        y1 = y0 + YEARS - 1
        for zone in ZONES:
            env = dict(os.environ, TZ=zone, VOST_WORK=work)
            tcl_env = dict(env)
            if os.environ.get("VOST_PRELOAD"):
                # The sanitizer build's extension needs its runtimes first.
                tcl_env["LD_PRELOAD"] = os.environ["VOST_PRELOAD"]
            code, ours, err = lines(["tclsh8.6", os.path.join(here, "ours.tcl"), path,
                                     str(y0), str(y1)], tcl_env)
            if code == 3:
                print("left out %s: %s" % (path, err.strip()))
                break
            if code != 0:
                print("FAILED %s in %s: %s" % (path, zone, err.strip()))
                failures += 1
                continue
            code, lib, err = lines([expander, path, str(y0), str(y1)], env)
            if code != 0:
                print("FAILED %s in %s: libical: %s" % (path, zone, err.strip()))
                failures += 1
                continue
            others = [("libical", lib)]
            if cal is not None and b"RANGE=THISANDFUTURE" in data:
                # The independent expander knows no RANGE: it would change
                # one day only.
                print("%s: it changes this and the following days, compared with libical only"
                      % path)
            elif cal is not None:
                try:
                    others.append(("the independent expander", independent(cal, zone, y0, y1)))
                except Exception as e:
                    print("%s in %s: the independent expander fails (%s), compared with libical only"
                          % (path, zone, str(e)[:100]))
            compared += 1
            for name, other in others:
                a, b = collections.Counter(ours), collections.Counter(other)
                if a != b:
                    failures += 1
                    print("DIFFERS %s in %s from %s:" % (path, zone, name))
                    for l in sorted((a - b).elements()):
                        print("  extra here:   " + l)
                    for l in sorted((b - a).elements()):
                        print("  missing here: " + l)
            print("%-75s %-17s %4d occurrences, %d..%d" % (path, zone, len(ours), y0, y1))
    print("%d file and zone pairs compared, %d differences" % (compared, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
