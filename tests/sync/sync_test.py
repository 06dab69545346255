#!/usr/bin/python3
"""Two-way sync against real CalDAV servers on this machine.

Starts the server on 127.0.0.1 on a free port, uses vost-sync for this
calendar and python3-caldav as "another device", and after every scenario
checks that both sides hold the same entries, none lost and none doubled.

    sync_test.py SUITE      SUITE: radicale, xandikos, tls, random, feed, digest or secret

Environment: VOST_BUILD (the build directory, for vost-sync),
VOST_SYNC_RANDOM_RUNS (random runs, default 20), VOST_SYNC_SEED (their
seed), VOST_SYNC_ONLY (a comma-separated list of the scenarios to run). Exits 0 when every check
passed, 1 otherwise, 77 when the server program is not installed.
"""

import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

try:
    import caldav
except ImportError:
    print("python3-caldav is not installed", file=sys.stderr)
    sys.exit(77)

BUILD = os.environ.get("VOST_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
VOST_SYNC = os.path.join(BUILD, "vost-sync")
USER = "alice"
PASSWORD = "s3cret-Pw"
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/vost-test-bus"}
# A loaded machine (a full CI run builds and tests three times side by side)
# can make one sync of a thousand entries take minutes: the limits below
# only catch a sync that hangs, and the servers get long per-request
# timeouts; nothing checked gets weaker for it.
RUN_TIMEOUT = int(os.environ.get("VOST_SYNC_RUN_TIMEOUT", "600"))
REQUEST_TIMEOUT = "300"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_port(port, proc, seconds=90):
    end = time.time() + seconds
    while time.time() < end:
        if proc.poll() is not None:
            raise RuntimeError("the server ended at start-up")
        try:
            c = socket.create_connection(("127.0.0.1", port), 0.2)
        except OSError:
            time.sleep(0.05)
            continue
        # A connection to a port nobody listens on yet can meet itself
        # when the kernel picks that same port for its own end; and on a
        # busy machine another program may have taken the port.
        met_itself = c.getsockname()[1] == port
        c.close()
        if not met_itself:
            if not listens(proc.pid, port):
                raise RuntimeError("another program listens on port %d" % port)
            return
        time.sleep(0.05)
    raise RuntimeError("the server did not come up")


def listens(pid, port):
    """Whether process `pid` holds the socket that listens on `port` of
    127.0.0.1 (true where /proc cannot tell)."""
    inodes = set()
    try:
        with open("/proc/net/tcp") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state == "0A" and int(local.split(":")[1], 16) == port:
                    inodes.add("socket:[%s]" % inode)
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return True
    for fd in fds:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) in inodes:
                return True
        except OSError:
            pass
    return False


def start_on_free_port(server):
    """Starts `server` on a free port, and on another when something else
    took the port between looking and binding it (a busy machine)."""
    for attempt in range(5):
        server.port = free_port()
        try:
            server.start()
            return
        except RuntimeError:
            server.stop()
            if attempt == 4:
                raise


class Radicale:
    """Radicale with a test user and password, optionally over TLS."""
    auth = True

    def __init__(self, top, cert=None):
        self.top = top
        self.cert = cert
        self.store = os.path.join(top, "radicale-store")
        self.users = os.path.join(top, "users")
        with open(self.users, "w") as f:
            f.write("%s:%s\n" % (USER, PASSWORD))
        self.conf = os.path.join(top, "radicale.conf")
        self.proc = None
        start_on_free_port(self)

    def write_conf(self):
        with open(self.conf, "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n" % self.port)
            if self.cert:
                f.write("ssl = True\ncertificate = %s\nkey = %s\n" % self.cert)
            f.write("[auth]\ntype = htpasswd\nhtpasswd_filename = %s\n"
                    "htpasswd_encryption = plain\n" % self.users)
            f.write("[storage]\nfilesystem_folder = %s\n[logging]\nlevel = warning\n" % self.store)

    def start(self):
        self.write_conf()
        self.log = open(os.path.join(self.top, "radicale.log"), "a")
        self.proc = subprocess.Popen(["radicale", "--config", self.conf],
                                     stdout=self.log, stderr=self.log)
        wait_port(self.port, self.proc)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def base(self):
        return "%s://127.0.0.1:%d/" % ("https" if self.cert else "http", self.port)

    def client(self):
        return caldav.DAVClient(self.base(), username=USER, password=PASSWORD,
                                ssl_verify_cert=self.cert[0] if self.cert else True)


class Xandikos:
    auth = False

    def __init__(self, top):
        self.top = top
        self.proc = None
        start_on_free_port(self)

    def start(self):
        self.log = open(os.path.join(self.top, "xandikos.log"), "a")
        self.proc = subprocess.Popen(
            ["xandikos", "--defaults", "-d", os.path.join(self.top, "xandikos-store"),
             "-l", "127.0.0.1", "-p", str(self.port)], stdout=self.log, stderr=self.log)
        wait_port(self.port, self.proc)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def base(self):
        return "http://127.0.0.1:%d/" % self.port

    def client(self):
        return caldav.DAVClient(self.base())


# --- The local calendar file ------------------------------------------------

def read_items(path):
    """The items of a calendar file: a list of dicts of property -> value."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    items = []
    pos = text.index("]") + 1
    n = len(text)

    def skip(p):
        while p < n and text[p] in " \t\r\n":
            p += 1
        return p

    def value(p):
        out = []
        while text[p] != "]":
            if text[p] == "\\":
                p += 1
            out.append(text[p])
            p += 1
        return "".join(out), p + 1

    while True:
        pos = skip(pos)
        if pos >= n:
            break
        m = re.compile(r"[A-Za-z_][A-Za-z0-9_]*").match(text, pos)
        key = m.group(0)
        pos = skip(m.end())
        assert text[pos] == "["
        pos += 1
        if key in ("Appt", "Note"):
            item = {"kind": key}
            while True:
                pos = skip(pos)
                if text[pos] == "]":
                    pos += 1
                    break
                m = re.compile(r"[A-Za-z_][A-Za-z0-9_]*").match(text, pos)
                name = m.group(0)
                pos = skip(m.end())
                assert text[pos] == "["
                v, pos = value(pos + 1)
                item[name] = v
            items.append(item)
        else:
            _, pos = value(pos)
    return items


def escape(s):
    return s.replace("\\", "\\\\").replace("[", "\\[").replace("]", "\\]")


def write_calendar(path, url, extra_options=None):
    with open(path, "w") as f:
        f.write("Calendar [v2.0]\n")
        opts = {"SyncUrl": url, "SyncUser": USER}
        opts.update(extra_options or {})
        for k in sorted(opts):
            f.write("%s [%s]\n" % (k, escape(opts[k])))


def note_record(uid, text, day="24/12/2026"):
    return ("Note [\nLength [30]\nUid [%s]\nContents [%s]\nRemind [0]\nHilite [always]\n"
            "Dates [Single %s End\n]\n]\n" % (uid, escape(text), day))


def add_local(path, uid, text):
    with open(path, "a") as f:
        f.write(note_record(uid, text))


def records(path):
    """The file split into its header-and-options part and its item records."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    parts = re.split(r"(?m)^(?=(?:Appt|Note) \[$)", text)
    return parts[0], parts[1:]


def rewrite(path, head, recs):
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(head + "".join(recs))


def edit_local(path, uid, text):
    head, recs = records(path)
    found = False
    for i, r in enumerate(recs):
        if "\nUid [%s]\n" % uid in r:
            recs[i] = re.sub(r"(?m)^Contents \[(?:\\.|[^\]\\])*\]$",
                             lambda m: "Contents [%s]" % escape(text), r)
            found = True
    assert found, uid
    rewrite(path, head, recs)


def delete_local(path, uid):
    head, recs = records(path)
    kept = [r for r in recs if "\nUid [%s]\n" % uid not in r]
    assert len(kept) == len(recs) - 1, uid
    rewrite(path, head, kept)


def set_item_option(path, uid, name, value):
    head, recs = records(path)
    for i, r in enumerate(recs):
        if "\nUid [%s]\n" % uid in r:
            assert r.endswith("]\n")
            recs[i] = r[:-2] + "%s [%s]\n]\n" % (name, escape(value))
    rewrite(path, head, recs)


def local_entries(path):
    """uid -> text of the synced items (conflict copies and parts left out)."""
    out = {}
    for it in read_items(path):
        if "SyncConflict" in it or "SyncPart" in it:
            continue
        assert it["Uid"] not in out, "uid twice in the calendar: " + it["Uid"]
        out[it["Uid"]] = it.get("Contents", "")
    return out


def conflict_copies(path):
    return [it for it in read_items(path) if "SyncConflict" in it]


# --- The server side, as another device -------------------------------------

def ics(uid, summary, extra="", todo=False):
    kind = "VTODO" if todo else "VEVENT"
    when = "DUE;VALUE=DATE:20261228\r\n" if todo else \
        "DTSTART:20261223T100000\r\nDURATION:PT1H\r\n"
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other device//EN\r\n"
            "BEGIN:%s\r\nUID:%s\r\nDTSTAMP:20260101T000000Z\r\n%sSUMMARY:%s\r\n%s"
            "END:%s\r\nEND:VCALENDAR\r\n" % (kind, uid, when, summary, extra, kind))


QUERY = """<?xml version="1.0" encoding="utf-8"?>
<c:calendar-query xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">
<d:prop><d:getetag/><c:calendar-data/></d:prop>
<c:filter><c:comp-filter name="VCALENDAR"/></c:filter></c:calendar-query>"""


def server_texts(cal):
    """href -> iCalendar text of every entry, in one request."""
    import xml.etree.ElementTree as ET
    r = cal.client.report(str(cal.url), QUERY, depth=1)
    assert r.status == 207, r.status
    root = ET.fromstring(r.raw.encode() if isinstance(r.raw, str) else r.raw)
    out = {}
    for resp in root.findall("{DAV:}response"):
        href = resp.find("{DAV:}href").text
        data = resp.find(".//{urn:ietf:params:xml:ns:caldav}calendar-data")
        if data is not None and data.text:
            out[href] = data.text
    return out


def server_entries(cal):
    """uid -> summary of every entry in the collection."""
    out = {}
    for href, data in server_texts(cal).items():
        uid = re.search(r"(?m)^UID:(.*?)\r?$", data).group(1)
        summary = re.search(r"(?m)^SUMMARY:(.*?)\r?$", data)
        assert uid not in out, "UID twice on the server: " + uid
        out[uid] = summary.group(1).replace("\\,", ",").replace("\\;", ";") if summary else ""
    return out


def server_href(cal, uid):
    for href, data in server_texts(cal).items():
        if re.search(r"(?m)^UID:%s\r?$" % re.escape(uid), data):
            return href, data
    raise KeyError(uid)


def put_server(cal, href, data):
    url = str(cal.url.join(href))
    r = cal.client.put(url, data, {"Content-Type": "text/calendar; charset=utf-8"})
    assert r.status in (201, 204), r.status


def edit_server(cal, uid, summary):
    href, data = server_href(cal, uid)
    data = re.sub(r"(?m)^SUMMARY:.*?(\r?)$", lambda m: "SUMMARY:%s%s" % (summary, m.group(1)), data)
    put_server(cal, href, data)


def replace_server(cal, uid, old, new):
    href, data = server_href(cal, uid)
    put_server(cal, href, data.replace(old, new))


def delete_server(cal, uid):
    href, _ = server_href(cal, uid)
    r = cal.client.delete(str(cal.url.join(href)))
    assert r.status in (200, 204), r.status


# --- Running vost-sync --------------------------------------------------------

class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


class World:
    """One server, one collection on it, one local calendar file."""

    def __init__(self, server, top, name):
        self.server = server
        self.top = top
        self.dir = tempfile.mkdtemp(prefix=name + "-", dir=top)
        self.path = os.path.join(self.dir, "cal.vtn")
        self.client = server.client()
        principal = self.client.principal()
        self.cal = principal.make_calendar(name=name, cal_id=name)
        self.url = str(self.cal.url)
        self.config = os.path.join(self.dir, "config")
        os.makedirs(os.path.join(self.config, "vost"))
        self.set_password(PASSWORD)
        write_calendar(self.path, self.url, self.options())
        self.extra_env = {}

    def options(self):
        opts = {"SyncTimeout": REQUEST_TIMEOUT}
        if getattr(self.server, "cert", None):
            opts["SyncCaFile"] = self.server.cert[0]
        return opts

    def set_password(self, password, mode=0o600):
        netrc = os.path.join(self.config, "vost", "netrc")
        with open(netrc, "w") as f:
            f.write("machine 127.0.0.1 login %s password %s\n" % (USER, password))
        os.chmod(netrc, mode)

    def run(self, faults=None, expect_ok=True, timeout=RUN_TIMEOUT):
        env = dict(os.environ, XDG_CONFIG_HOME=self.config, VOST_SYNC_REQUESTS="1")
        env.pop("VOST_NETRC", None)
        env.pop("VOST_SYNC_FAULTS", None)
        # No keyring of the desktop around the tests may answer, unless a
        # scenario starts one of its own.
        env.update(NO_BUS)
        for k, v in self.extra_env.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        if faults:
            env["VOST_SYNC_FAULTS"] = faults
        p = subprocess.run([VOST_SYNC, "-calendar", self.path], env=env, capture_output=True,
                           text=True, timeout=timeout)
        for stream in (p.stdout, p.stderr):
            check(PASSWORD not in stream, "the password shows in the output")
        if expect_ok is not None:
            check((p.returncode == 0) == expect_ok,
                  "vost-sync %s (faults %s): exit %d\n%s%s" % (
                      "failed" if expect_ok else "succeeded", faults, p.returncode, p.stdout,
                      p.stderr))
        return p

    def summary(self, p):
        m = re.match(r"synced: (\d+) down, (\d+) up, (\d+) conflicts\n$", p.stdout)
        check(m is not None, "no summary line: %r" % p.stdout)
        return tuple(int(x) for x in m.groups())

    def requests(self, p):
        return int(re.search(r"requests: (\d+)", p.stderr).group(1))

    def equal(self, what=""):
        local = local_entries(self.path)
        remote = server_entries(self.cal)
        if local != remote:
            only_l = {k: v for k, v in local.items() if remote.get(k) != v}
            only_r = {k: v for k, v in remote.items() if local.get(k) != v}
            raise Failure("sides differ %s\n here: %r\n server: %r" % (what, only_l, only_r))
        return local

    def settle(self, what=""):
        """A clean sync, then both sides equal, then a sync that does nothing."""
        self.run()
        entries = self.equal(what)
        p = self.run()
        check(self.summary(p) == (0, 0, 0), "a second sync still had work: " + p.stdout)
        return entries


# --- Scenarios ---------------------------------------------------------------

def first_sync(w):
    w.cal.save_event(ics("e1@other", "Meeting", "ATTENDEE;CN=Bob:mailto:bob@example.org\r\n"))
    w.cal.save_todo(ics("t1@other", "File taxes", todo=True))
    w.cal.save_event(ics("r1@other", "Weekly", "RRULE:FREQ=WEEKLY;COUNT=5\r\n"))
    add_local(w.path, "here-1", "Dentist")
    p = w.run()
    check(w.summary(p) == (3, 1, 0), "first sync: " + p.stdout)
    entries = w.settle("after the first sync")
    check(entries == {"e1@other": "Meeting", "t1@other": "File taxes", "r1@other": "Weekly",
                      "here-1": "Dentist"}, repr(entries))
    todo = [it for it in read_items(w.path) if it["Uid"] == "t1@other"][0]
    check("Todo" in todo, "the task came down as no todo item")
    # Done here: the server's task is completed, and keeps its other data.
    head, recs = records(w.path)
    recs = [r.replace("Todo []\n", "Todo []\nDone []\n") if "\nUid [t1@other]\n" in r else r
            for r in recs]
    rewrite(w.path, head, recs)
    w.settle("after a task was done here")
    data = server_href(w.cal, "t1@other")[1]
    check("STATUS:COMPLETED" in data and "BEGIN:VTODO" in data, "the task is not done there:\n" + data)


def both_sides_change(w):
    for i in range(6):
        w.cal.save_event(ics("s%d@other" % i, "Server %d" % i))
    w.settle("before")
    edit_local(w.path, "s0@other", "Edited here")
    edit_server(w.cal, "s1@other", "Edited there")
    delete_local(w.path, "s2@other")
    delete_server(w.cal, "s3@other")
    add_local(w.path, "new-here", "New here [with brackets]")
    w.cal.save_event(ics("new-there@other", "New there"))
    p = w.run()
    check(w.summary(p) == (3, 3, 0), "changes: " + p.stdout)
    entries = w.settle("after changes on both sides")
    check(entries == {"s0@other": "Edited here", "s1@other": "Edited there",
                      "s4@other": "Server 4", "s5@other": "Server 5",
                      "new-here": "New here [with brackets]", "new-there@other": "New there"},
          repr(entries))
    # A move: a new day here, and a new time there.
    head, recs = records(w.path)
    recs = [r.replace("Single 24/12/2026", "Single 27/12/2026") if "new-here" in r else r
            for r in recs]
    rewrite(w.path, head, recs)
    replace_server(w.cal, "s4@other", "DTSTART:20261223T100000", "DTSTART:20261223T140000")
    w.settle("after moves")
    check("DTSTART;VALUE=DATE:20261227" in server_href(w.cal, "new-here")[1],
          "the move here did not reach the server")
    moved = [it for it in read_items(w.path) if it["Uid"] == "s4@other"][0]
    check(moved["Start"] == "840", "the move there did not come here: %r" % moved)


def keeps_server_data(w):
    extra = ("ORGANIZER:mailto:ann@example.org\r\nATTENDEE;CN=Bob:mailto:bob@example.org\r\n"
             "CATEGORIES:WORK,PLANNING\r\nX-OTHER-APP-COLOR:#ff0000\r\n"
             "BEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER:-PT1H\r\nSUMMARY:s\r\nDESCRIPTION:d\r\n"
             "ATTENDEE:mailto:ann@example.org\r\nEND:VALARM\r\n")
    w.cal.save_event(ics("rich@other", "Planning", extra))
    w.settle("before")
    edit_local(w.path, "rich@other", "Planning, moved to room 4")
    w.settle("after the edit")
    data = server_href(w.cal, "rich@other")[1]
    for kept in ("ORGANIZER:mailto:ann@example.org", "ATTENDEE;CN=Bob:mailto:bob@example.org",
                 "WORK", "PLANNING", "X-OTHER-APP-COLOR:#ff0000", "ACTION:EMAIL",
                 "DTSTART:20261223T100000"):
        check(kept in data, "the server lost %s:\n%s" % (kept, data))


def overrides(w):
    """A series with a changed occurrence: shown as two items, the second
    a part of the first; an edit keeps the changed occurrence on the
    server; a deletion here takes both away."""
    text = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other device//EN\r\n"
            "BEGIN:VEVENT\r\nUID:series@other\r\nDTSTAMP:20260101T000000Z\r\n"
            "DTSTART:20261221T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
            "SUMMARY:Stand-up\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:series@other\r\nDTSTAMP:20260101T000000Z\r\n"
            "RECURRENCE-ID:20261223T090000\r\nDTSTART:20261223T110000\r\nDURATION:PT1H\r\n"
            "SUMMARY:Stand-up, later\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
    w.cal.save_event(text)
    w.settle("before")
    parts = [it for it in read_items(w.path) if it.get("SyncPart") == "series@other"]
    check(len(parts) == 1 and parts[0]["Contents"] == "Stand-up, later", repr(read_items(w.path)))
    edit_local(w.path, "series@other", "Daily stand-up")
    w.settle("after an edit of the series")
    data = server_href(w.cal, "series@other")[1]
    check("RECURRENCE-ID:20261223T090000" in data and "SUMMARY:Stand-up\\, later" in data and
          "SUMMARY:Daily stand-up" in data, "the changed occurrence was lost:\n" + data)
    delete_local(w.path, "series@other")
    w.settle("after deleting the series")
    check(read_items(w.path) == [], "parts stayed behind: %r" % read_items(w.path))


def shown_there(data):
    """What another program shows of a server text: its occurrences from
    December 2026 to February 2027, changed ones in their place, as
    (start, summary) in order."""
    import datetime
    import icalendar
    import recurring_ical_events
    cal = icalendar.Calendar.from_ical(data)
    out = []
    for e in recurring_ical_events.of(cal).between(datetime.datetime(2026, 12, 1),
                                                   datetime.datetime(2027, 3, 1)):
        out.append((e["DTSTART"].dt.strftime("%Y%m%dT%H%M"), str(e["SUMMARY"])))
    return sorted(out)


def overrides_kept(w):
    """Another device changed two days of a weekly series. A new time of the
    series here keeps both on the server, on their days, and another edit
    of one there comes back to the same day here; a changed day deleted
    here is cancelled there; the series deleted here goes whole."""
    text = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other device//EN\r\n"
            "BEGIN:VEVENT\r\nUID:weekly@other\r\nDTSTAMP:20260101T000000Z\r\n"
            "DTSTART:20261223T100000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\n"
            "SUMMARY:Standup\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:weekly@other\r\nDTSTAMP:20260101T000000Z\r\n"
            "RECURRENCE-ID:20261230T100000\r\nDTSTART:20261230T150000\r\nDURATION:PT1H\r\n"
            "SUMMARY:Standup moved by Bob\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:weekly@other\r\nDTSTAMP:20260101T000000Z\r\n"
            "RECURRENCE-ID:20270106T100000\r\nDTSTART:20270106T100000\r\nDURATION:PT2H\r\n"
            "SUMMARY:Standup with a long agenda\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
    w.cal.save_event(text)
    w.settle("before")

    def parts():
        return sorted((it["SeriesDate"], it["Contents"], it.get("Series"))
                      for it in read_items(w.path) if it.get("SyncPart") == "weekly@other")

    check(parts() == [("30/12/2026", "Standup moved by Bob", "weekly@other"),
                      ("6/1/2027", "Standup with a long agenda", "weekly@other")], repr(parts()))
    # An hour later from now on, here.
    head, recs = records(w.path)
    recs = [r.replace("Start [600]", "Start [660]") if "\nUid [weekly@other]\n" in r else r
            for r in recs]
    rewrite(w.path, head, recs)
    w.settle("after a new time of the series")
    data = server_href(w.cal, "weekly@other")[1]
    check(shown_there(data) == [
        ("20261223T1100", "Standup"), ("20261230T1500", "Standup moved by Bob"),
        ("20270106T1000", "Standup with a long agenda"), ("20270113T1100", "Standup"),
        ("20270120T1100", "Standup")], "shown there: %r\n%s" % (shown_there(data), data))
    check("EXDATE" not in data, "a changed day went up as a deleted one:\n" + data)
    check(parts() == [("30/12/2026", "Standup moved by Bob", "weekly@other"),
                      ("6/1/2027", "Standup with a long agenda", "weekly@other")], repr(parts()))
    # Changed again there: it comes back to its day here, intact.
    replace_server(w.cal, "weekly@other", "SUMMARY:Standup moved by Bob",
                   "SUMMARY:Standup moved by Bob again")
    w.settle("after an edit of a changed day there")
    check(parts()[0] == ("30/12/2026", "Standup moved by Bob again", "weekly@other"),
          repr(parts()))
    # Changed here too: the edit goes to its component there.
    moved = [it for it in read_items(w.path) if it.get("SeriesDate") == "30/12/2026"][0]
    edit_local(w.path, moved["Uid"], "Standup moved, room 5")
    p = w.run()
    check(w.summary(p) == (0, 1, 0), "a changed day edited here: " + p.stdout)
    w.settle("after an edit here of a changed day")
    data = server_href(w.cal, "weekly@other")[1]
    check(("20261230T1500", "Standup moved, room 5") in shown_there(data),
          "shown there: %r\n%s" % (shown_there(data), data))
    check(parts()[0] == ("30/12/2026", "Standup moved, room 5", "weekly@other"), repr(parts()))
    replace_server(w.cal, "weekly@other", "SUMMARY:Standup moved\\, room 5",
                   "SUMMARY:Standup moved by Bob again")
    w.settle("after the changed day was changed back there")
    check(parts()[0] == ("30/12/2026", "Standup moved by Bob again", "weekly@other"),
          repr(parts()))
    # A day changed here goes up inside the series' entry, as the other
    # device writes one, and stays a changed day of the series here.
    head, recs = records(w.path)
    recs = [r.replace("Deleted 30/12/2026\n", "Deleted 30/12/2026\nDeleted 13/1/2027\n")
            if "\nUid [weekly@other]\n" in r else r for r in recs]
    check(any("Deleted 13/1/2027" in r for r in recs), "no series to change a day of: %r" % recs)
    recs.append("Appt [\nStart [840]\nLength [60]\nUid [here-13]\nContents [Standup at two]\n"
                "Remind [1]\nHilite [always]\nDates [Single 13/1/2027 End\n]\n"
                "Series [weekly@other]\nSeriesDate [13/1/2027]\n]\n")
    rewrite(w.path, head, recs)
    p = w.run()
    check(w.summary(p) == (0, 1, 0), "a day changed here: " + p.stdout)
    w.settle("after a day changed here")
    data = server_href(w.cal, "weekly@other")[1]
    check(("20270113T1400", "Standup at two") in shown_there(data) and
          ("20270113T1100", "Standup") not in shown_there(data) and "EXDATE" not in data,
          "shown there: %r\n%s" % (shown_there(data), data))
    check(len(server_texts(w.cal)) == 1, "the changed day went up on its own: %r" %
          server_entries(w.cal))
    check(("13/1/2027", "Standup at two", "weekly@other") in parts(), repr(parts()))
    replace_server(w.cal, "weekly@other", "SUMMARY:Standup at two", "SUMMARY:Standup at three")
    w.settle("after an edit there of the day changed here")
    check(("13/1/2027", "Standup at three", "weekly@other") in parts(), repr(parts()))
    head, recs = records(w.path)
    kept = [r for r in recs if "Contents [Standup at three]" not in r]
    rewrite(w.path, head, kept)
    w.settle("after deleting the day changed here")
    check("Standup at three" not in server_href(w.cal, "weekly@other")[1], "it stayed there")
    # The other changed day deleted here: the day is cancelled there.
    head, recs = records(w.path)
    kept = [r for r in recs if "Contents [Standup with a long agenda]" not in r]
    check(len(kept) == len(recs) - 1, "no changed day to delete")
    rewrite(w.path, head, kept)
    w.settle("after deleting a changed day here")
    data = server_href(w.cal, "weekly@other")[1]
    check(shown_there(data) == [
        ("20261223T1100", "Standup"), ("20261230T1500", "Standup moved by Bob again"),
        ("20270120T1100", "Standup")],
        "shown there: %r\n%s" % (shown_there(data), data))
    check(parts() == [("30/12/2026", "Standup moved by Bob again", "weekly@other")],
          repr(parts()))
    delete_local(w.path, "weekly@other")
    w.settle("after deleting the series")
    check(server_entries(w.cal) == {} and read_items(w.path) == [],
          "the series stayed: %r %r" % (server_entries(w.cal), read_items(w.path)))


def series_made_here(w):
    """A series made here with a day changed here goes up as one entry: the
    changed day is a RECURRENCE-ID component of it, not an entry of its
    own, and stays a changed day of the series here."""
    with open(w.path, "a") as f:
        f.write("Appt [\nStart [600]\nLength [60]\nUid [here-series]\nContents [Review]\n"
                "Remind [1]\nHilite [always]\nDates [Days 23/12/2026 7\nStart 23/12/2026\n"
                "Finish 13/1/2027\nDeleted 30/12/2026 End\n]\n]\n"
                "Appt [\nStart [780]\nLength [30]\nUid [here-day]\nContents [Review, short]\n"
                "Remind [1]\nHilite [always]\nDates [Single 31/12/2026 End\n]\n"
                "Series [here-series]\nSeriesDate [30/12/2026]\n]\n")
    p = w.run()
    check(w.summary(p) == (0, 1, 0), "a series made here: " + p.stdout)
    check(w.settle("after a series made here") == {"here-series": "Review"}, "entries")
    data = server_href(w.cal, "here-series")[1]
    check(shown_there(data) == [("20261223T1000", "Review"), ("20261231T1300", "Review, short"),
                                ("20270106T1000", "Review"), ("20270113T1000", "Review")],
          "shown there: %r\n%s" % (shown_there(data), data))
    check("RECURRENCE-ID:20261230T100000" in data and "here-day" not in data, data)
    day = [it for it in read_items(w.path) if it["Uid"] == "here-day"]
    check(len(day) == 1 and day[0].get("SyncPart") == "here-series" and
          day[0].get("Series") == "here-series", repr(read_items(w.path)))


def conflict(w):
    w.cal.save_event(ics("c1@other", "Original"))
    w.settle("before")
    edit_local(w.path, "c1@other", "Mine")
    edit_server(w.cal, "c1@other", "Theirs")
    p = w.run()
    check(w.summary(p) == (0, 0, 1), "conflict: " + p.stdout)
    check("changed here and on the server" in p.stderr, "the user is not told: " + p.stderr)
    check(local_entries(w.path)["c1@other"] == "Theirs", "the server's version is not in place")
    copies = conflict_copies(w.path)
    check(len(copies) == 1 and copies[0]["Contents"] == "Mine" and
          copies[0]["SyncConflict"] == "c1@other", repr(copies))
    w.settle("with a conflict copy")
    # Keeping mine: the copy's contents go to the server and the copy goes.
    set_item_option(w.path, copies[0]["Uid"], "SyncKeep", "1")
    p = w.run()
    check(w.summary(p) == (0, 1, 0), "keeping mine: " + p.stdout)
    check(conflict_copies(w.path) == [], "the copy stayed")
    check(w.settle("after keeping mine")["c1@other"] == "Mine", "mine was not kept")


def deletion_against_change(w):
    w.cal.save_event(ics("d1@other", "Keep me"))
    w.cal.save_event(ics("d2@other", "Edit me"))
    w.settle("before")
    delete_local(w.path, "d1@other")
    edit_server(w.cal, "d1@other", "Changed there")
    edit_local(w.path, "d2@other", "Changed here")
    delete_server(w.cal, "d2@other")
    entries = w.settle("after deletions against changes")
    check(entries == {"d1@other": "Changed there", "d2@other": "Changed here"}, repr(entries))


def thousand(w):
    with open(w.path, "a") as f:
        for i in range(1000):
            f.write(note_record("bulk-%04d" % i, "Bulk entry %d" % i))
    p = w.run()
    check(w.summary(p) == (0, 1000, 0), "1000 up: " + p.stdout)
    w.settle("after 1000 up")
    # A second device of this program starts from nothing.
    other = os.path.join(w.dir, "other.vtn")
    write_calendar(other, w.url, w.options())
    saved, w.path = w.path, other
    p = w.run()
    check(w.summary(p) == (1000, 0, 0), "1000 down: " + p.stdout)
    w.settle("after 1000 down")
    edit_server(w.cal, "bulk-0500", "Changed once")
    p = w.run()
    check(w.summary(p) == (1, 0, 0), "one change: " + p.stdout)
    check(w.requests(p) <= 3, "a one-change sync took %d requests" % w.requests(p))
    w.path = saved
    w.settle("first device after the change")


def faults(w):
    """Each fault at each request of a sync with work both ways, then a good sync."""
    kinds = ["500", "412", "timeout", "garbage", "drop", "kill", "killafter"]
    counter = [0]

    def work():
        counter[0] += 1
        n = counter[0]
        some = sorted(k for k in local_entries(w.path) if k.startswith("f-"))
        add_local(w.path, "f-here-%d" % n, "Here %d" % n)
        w.cal.save_event(ics("f-there-%d@other" % n, "There %d" % n))
        if len(some) > 3:
            edit_local(w.path, some[0], "Edited here %d" % n)
            edit_server(w.cal, some[1], "Edited there %d" % n)
            delete_local(w.path, some[2])
            delete_server(w.cal, some[3])

    for kind in kinds:
        for at in range(1, 7):
            work()
            w.run(faults="%d:%s" % (at, kind), expect_ok=None)
            w.settle("after fault %s at request %d" % (kind, at))


def expired_token(w):
    w.cal.save_event(ics("x1@other", "Before"))
    w.settle("before")
    state = w.path + ".sync"
    with open(state, "rb") as f:
        text = f.read()
    m = re.search(rb"\ntoken (\d+)\n", text)
    n = int(m.group(1))
    start = m.end()
    bogus = b"http://radicale.org/ns/sync/0000000000000000000000000000000000000000"
    if b"radicale" not in text[start:start + n]:
        bogus = b"bogus-token-" + b"0" * 20
    text = text[:m.start()] + b"\ntoken %d\n" % len(bogus) + bogus + text[start + n:]
    with open(state, "wb") as f:
        f.write(text)
    edit_server(w.cal, "x1@other", "After")
    add_local(w.path, "x2", "Here")
    p = w.run()
    check(w.summary(p) == (1, 1, 0), "with an expired token: " + p.stdout + p.stderr)
    w.settle("after an expired token")


def wrong_password(w):
    add_local(w.path, "wp", "Waiting")
    w.set_password("not-the-password")
    p = w.run(expect_ok=False)
    check(p.stderr.endswith("the server 127.0.0.1 refused the user name or password for alice\n"),
          "wrong password message: " + p.stderr)
    check("not-the-password" not in p.stderr + p.stdout, "the password shows")
    w.set_password(PASSWORD, 0o644)
    p = w.run(expect_ok=False)
    check("may be read by other users and is not used: make it private with chmod 600" in p.stderr,
          "readable netrc: " + p.stderr)
    w.set_password(PASSWORD)
    check(w.settle("after the right password")["wp"] == "Waiting", "the queued entry was lost")


def server_killed(w, server):
    with open(w.path, "a") as f:
        for i in range(400):
            f.write(note_record("k-%04d" % i, "Kill test %d" % i))
    env = dict(os.environ, XDG_CONFIG_HOME=w.config)
    p = subprocess.Popen([VOST_SYNC, "-calendar", w.path], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(0.7)
    server.stop()
    out, err = p.communicate(timeout=RUN_TIMEOUT)
    check(PASSWORD not in out + err, "the password shows")
    server.start()
    w.settle("after the server was killed")
    check(len([k for k in local_entries(w.path) if k.startswith("k-")]) == 400, "entries lost")


def offline(w, server):
    add_local(w.path, "off-1", "Made offline")
    server.stop()
    p = w.run(expect_ok=False)
    check("could not connect to 127.0.0.1: the server is not reachable" in p.stderr, p.stderr)
    status = subprocess.run([VOST_SYNC, "-status", "-calendar", w.path], capture_output=True,
                            text=True, env=dict(os.environ, XDG_CONFIG_HOME=w.config))
    check(status.stdout.startswith("offline: 1 pending, 0 conflicts: could not connect"),
          "status: " + status.stdout)
    server.start()
    w.settle("after coming back online")


def randomised(w, runs, seed):
    rng = random.Random(seed)
    kinds = ["500", "412", "timeout", "garbage", "drop", "kill", "killafter", None, None]
    n = 0
    for run in range(runs):
        for _ in range(rng.randint(1, 6)):
            n += 1
            local = sorted(local_entries(w.path))
            remote = sorted(server_entries(w.cal))
            op = rng.choice(["add_l", "add_r", "edit_l", "edit_r", "del_l", "del_r", "both"])
            if op == "add_l" or not local:
                add_local(w.path, "rnd-l-%d" % n, "Local %d" % n)
            elif op == "add_r" or not remote:
                w.cal.save_event(ics("rnd-r-%d@other" % n, "Remote %d" % n))
            elif op == "edit_l":
                edit_local(w.path, rng.choice(local), "Local edit %d" % n)
            elif op == "edit_r":
                edit_server(w.cal, rng.choice(remote), "Remote edit %d" % n)
            elif op == "del_l":
                delete_local(w.path, rng.choice(local))
            elif op == "del_r":
                delete_server(w.cal, rng.choice(remote))
            else:
                both = sorted(set(local) & set(remote))
                if both:
                    uid = rng.choice(both)
                    edit_local(w.path, uid, "Both here %d" % n)
                    edit_server(w.cal, uid, "Both there %d" % n)
        for _ in range(rng.randint(0, 2)):
            kind = rng.choice(kinds)
            if kind:
                w.run(faults="%d:%s" % (rng.randint(1, 8), kind), expect_ok=None)
        w.run()
        local = local_entries(w.path)
        remote = server_entries(w.cal)
        check(local == remote, "run %d (seed %d): sides differ\n%r\n%r" % (run, seed, local, remote))
        # Conflict copies hold what was changed here: resolve half of them.
        for copy in conflict_copies(w.path):
            if rng.random() < 0.5:
                set_item_option(w.path, copy["Uid"], "SyncKeep", "1")
            else:
                delete_local(w.path, copy["Uid"])
    w.settle("after the random runs")


# --- TLS ----------------------------------------------------------------------

def make_cert(top):
    cert = os.path.join(top, "cert.pem")
    key = os.path.join(top, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    return cert, key


def tls(w):
    w.cal.save_event(ics("tls@other", "Over TLS"))
    # Without the CA file the certificate cannot be verified.
    write_calendar(w.path, w.url)
    p = w.run(expect_ok=False)
    check("the certificate of 127.0.0.1 could not be verified" in p.stderr, "no CA: " + p.stderr)
    write_calendar(w.path, w.url, {"SyncCaFile": os.path.join(w.top, "missing.pem")})
    p = w.run(expect_ok=False)
    check("could not read the CA certificate file" in p.stderr or
          "could not be verified" in p.stderr, "missing CA file: " + p.stderr)
    write_calendar(w.path, w.url, w.options())
    check(w.settle("over TLS") == {"tls@other": "Over TLS"}, "TLS sync")
    # The calendars of the account are found over the same connection: with
    # the CA file and the timeout of the calendar's options.
    env = dict(os.environ, XDG_CONFIG_HOME=w.config, **NO_BUS)
    env.pop("VOST_NETRC", None)

    def discover(*args):
        return subprocess.run([VOST_SYNC, "-discover", w.server.base(), "-user=" + USER] +
                              list(args), env=env, capture_output=True, text=True,
                              timeout=RUN_TIMEOUT)
    p = discover()
    check(p.returncode == 1 and "the certificate of 127.0.0.1 could not be verified" in p.stderr,
          "found without the CA file: " + p.stdout + p.stderr)
    p = discover("-cafile=" + w.server.cert[0], "-timeout=" + REQUEST_TIMEOUT)
    check(p.returncode == 0 and any(line.split("\t")[0] == w.url
                                    for line in p.stdout.splitlines()),
          "not found with the CA file: %r %r (%s)" % (p.stdout, p.stderr, w.url))
    p = discover("-cafile", w.server.cert[0], "-timeout", "0")
    check(p.returncode == 1 and
          p.stderr == "vost-sync: SyncTimeout must be a number of seconds from 1 to 3600\n",
          "a timeout of 0: " + p.stderr)
    # A server that takes the connection but never answers is given up
    # after SyncTimeout seconds, and the entry waits for the next sync.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(5)
    write_calendar(w.path, "http://127.0.0.1:%d/c/" % silent.getsockname()[1],
                   {"SyncTimeout": "2"})
    add_local(w.path, "waits", "Waits")
    started = time.time()
    p = w.run(expect_ok=False)
    silent.close()
    check(p.stderr.endswith("the server 127.0.0.1 did not answer in time\n"), p.stderr)
    check(time.time() - started < 20, "the timeout took %.1f s" % (time.time() - started))
    # Plain HTTP to another machine is refused before anything is sent.
    write_calendar(w.path, "http://calendar.invalid/c/")
    p = w.run(expect_ok=False)
    check("refusing unencrypted http:// to calendar.invalid" in p.stderr, p.stderr)


# --- Digest authentication ---------------------------------------------------

class DigestGate:
    """Digest authentication (RFC 7616, MD5, qop=auth) in front of a server
    without authentication: every request must carry a valid Digest
    answer, then goes on to the server."""

    def __init__(self, upstream_port):
        import hashlib
        import http.client
        import http.server
        import threading
        gate = self
        self.nonce = "n%d" % random.randint(0, 1 << 30)
        self.accepted = 0
        self.refused = 0
        realm = "vost-test"

        def h(x):
            return hashlib.md5(x.encode()).hexdigest()

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def answer(self):
                auth = self.headers.get("Authorization", "")
                ok = False
                if auth.startswith("Digest "):
                    f = dict(re.findall(r'(\w+)="?([^",]*)"?', auth[7:]))
                    ha1 = h("%s:%s:%s" % (USER, realm, PASSWORD))
                    ha2 = h("%s:%s" % (self.command, f.get("uri", "")))
                    want = h(":".join([ha1, f.get("nonce", ""), f.get("nc", ""),
                                       f.get("cnonce", ""), f.get("qop", ""), ha2]))
                    ok = f.get("username") == USER and f.get("response") == want
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length) if length else b""
                if not ok:
                    gate.refused += 1
                    self.send_response(401)
                    self.send_header("WWW-Authenticate", 'Digest realm="%s", nonce="%s", '
                                     'qop="auth", algorithm=MD5' % (realm, gate.nonce))
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                gate.accepted += 1
                conn = http.client.HTTPConnection("127.0.0.1", upstream_port,
                                                  timeout=int(REQUEST_TIMEOUT))
                headers = {k: v for k, v in self.headers.items()
                           if k.lower() not in ("authorization", "host", "connection")}
                conn.request(self.command, self.path, body, headers)
                r = conn.getresponse()
                data = r.read()
                self.send_response(r.status)
                for k, v in r.getheaders():
                    if k.lower() not in ("transfer-encoding", "connection", "content-length"):
                        self.send_header(k, v)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
                conn.close()

            do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_OPTIONS = answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def digest(top):
    """A sync through Digest authentication: it goes through, and a wrong
    password is refused with the right message."""
    server = Xandikos(top)
    gate = DigestGate(server.port)
    try:
        w = World(server, top, "digest")
        w.cal.save_event(ics("dg@other", "Behind Digest"))
        url = w.url.replace(":%d/" % server.port, ":%d/" % gate.port)
        write_calendar(w.path, url)
        add_local(w.path, "dg-here", "Sent through Digest")
        p = w.run()
        check(w.summary(p) == (1, 1, 0), "through Digest: " + p.stdout + p.stderr)
        check(gate.accepted >= 3, "the gate let %d requests through" % gate.accepted)
        check(w.equal("through Digest") == {"dg@other": "Behind Digest",
                                            "dg-here": "Sent through Digest"}, "sides")
        w.set_password("wrong")
        p = w.run(expect_ok=False)
        check(p.stderr.endswith("the server 127.0.0.1 refused the user name or password for alice\n"),
              p.stderr)
    finally:
        gate.stop()
        server.stop()


# --- Subscriptions -------------------------------------------------------------

class Feed:
    """A web calendar on this machine: serves `text` with an ETag and a
    Last-Modified, answers 304 to a matching conditional GET, and counts
    what it was asked."""

    def __init__(self):
        import http.server
        import threading
        feed = self
        self.text = ""
        self.status = 200
        self.version = 0
        self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                etag = '"v%d"' % feed.version
                feed.requests.append((self.headers.get("If-None-Match"),
                                      self.headers.get("If-Modified-Since")))
                if feed.status != 200:
                    self.send_response(feed.status)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if self.headers.get("If-None-Match") == etag:
                    self.send_response(304)
                    self.send_header("ETag", etag)
                    self.end_headers()
                    return
                body = feed.text.encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/calendar")
                self.send_header("ETag", etag)
                self.send_header("Last-Modified", "Mon, 21 Dec 2026 10:00:%02d GMT" % feed.version)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def publish(self, entries):
        self.version += 1
        body = "".join("BEGIN:VEVENT\r\nUID:%s\r\nDTSTAMP:20260101T000000Z\r\n"
                       "DTSTART;VALUE=DATE:20261225\r\nSUMMARY:%s\r\nEND:VEVENT\r\n" % e
                       for e in entries)
        self.text = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//feed//EN\r\n" + body +
                     "END:VCALENDAR\r\n")

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def subscriptions(top):
    feed = Feed()
    try:
        d = tempfile.mkdtemp(prefix="feed-", dir=top)
        copy = os.path.join(d, "holidays.cal")
        main_cal = os.path.join(d, "main.cal")
        with open(main_cal, "w") as f:
            f.write("Calendar [v2.0]\nIncludeCalendar [%s]\n" % escape(copy))
        env = dict(os.environ, VOST_NETRC=os.path.join(d, "no-netrc"))

        def run(*args, ok=True):
            p = subprocess.run([VOST_SYNC] + list(args), env=env, capture_output=True, text=True,
                               timeout=60)
            check((p.returncode == 0) == ok, "vost-sync %r: exit %d\n%s%s" % (
                args, p.returncode, p.stdout, p.stderr))
            return p

        def texts():
            return sorted(it.get("Contents", "") for it in read_items(copy))

        url = "webcal://127.0.0.1:%d/holidays.ics" % feed.port
        feed.publish([("h1@feed", "Christmas"), ("h2@feed", "Boxing Day")])
        # webcal:// is https://, which this server does not speak.
        p = run("-subscribe", url, copy, ok=False)
        check("could not make a secure connection" in p.stderr or "connection" in p.stderr,
              p.stderr)
        os.remove(copy)
        url = "http://127.0.0.1:%d/holidays.ics" % feed.port
        p = run("-subscribe", url, copy, "-minutes", "30")
        check(p.stdout == "refreshed %s: 2 entries\n" % copy, p.stdout)
        check(texts() == ["Boxing Day", "Christmas"], repr(texts()))
        # Not due yet: the main calendar's sync leaves it alone.
        asked = len(feed.requests)
        run("-calendar", main_cal)
        check(len(feed.requests) == asked, "asked before the interval was over")
        # On request: unchanged costs one conditional request and changes nothing.
        before = open(copy).read()
        p = run("-calendar", copy)
        check(p.stdout == "refreshed %s: 2 entries, unchanged\n" % copy, p.stdout)
        check(feed.requests[-1][0] == '"v1"', "not conditional: %r" % (feed.requests[-1],))
        check(open(copy).read() == before, "an unchanged feed rewrote the copy")
        # Changed.
        feed.publish([("h1@feed", "Christmas Day"), ("h3@feed", "New Year")])
        p = run("-calendar", copy)
        check(texts() == ["Christmas Day", "New Year"], repr(texts()))
        good = open(copy).read()
        # Malformed, failing and unreachable feeds keep the last good copy and say why.
        feed.version += 1
        feed.text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:cut"
        p = run("-calendar", copy, ok=False)
        check("the feed is not usable (" in p.stderr and "the last copy is kept" in p.stderr,
              p.stderr)
        check(open(copy).read() == good, "a malformed feed changed the copy")
        st = run("-status", "-calendar", copy)
        check(st.stdout.startswith("error: 0 pending, 0 conflicts: the feed is not usable"),
              st.stdout)
        feed.status = 500
        p = run("-calendar", copy, ok=False)
        check(p.stderr.endswith("the feed 127.0.0.1 answered 500: the last copy is kept\n"),
              p.stderr)
        feed.stop()
        p = run("-calendar", copy, ok=False)
        check("could not connect to 127.0.0.1" in p.stderr, p.stderr)
        check(open(copy).read() == good, "a failing feed changed the copy")
        # The copy is an ordinary calendar file: read-only as an included one.
        check(texts() == ["Christmas Day", "New Year"], repr(texts()))
    finally:
        try:
            feed.stop()
        except Exception:
            pass


# --- The desktop's secret service ------------------------------------------

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


HUNG_SERVICE = """
import dbus, dbus.lowlevel, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
bus.request_name("org.freedesktop.secrets")
def swallow(conn, msg):
    if msg.get_type() == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL:
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
bus.add_message_filter(swallow)
print("ready", flush=True)
GLib.MainLoop().run()
"""


class SecretService:
    """A private session bus that starts no service by itself, and on it a
    real keyring daemon with an unlocked login keyring, started on demand."""

    def __init__(self, top):
        self.top = top
        self.home = os.path.join(top, "keyring-home")
        self.runtime = os.path.join(top, "keyring-run")
        os.makedirs(os.path.join(self.home, "data"))
        os.makedirs(self.runtime, mode=0o700)
        conf = os.path.join(top, "bus.conf")
        with open(conf, "w") as f:
            f.write(BUS_CONFIG % self.runtime)
        self.bus = subprocess.Popen(["dbus-daemon", "--config-file=" + conf, "--nofork",
                                     "--print-address=1"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
        self.address = self.bus.stdout.readline().strip()
        check(self.address.startswith("unix:"), "no bus address: %r" % self.address)
        self.env = {"DBUS_SESSION_BUS_ADDRESS": self.address, "XDG_RUNTIME_DIR": self.runtime}
        self.keyring = None

    def has_service(self):
        p = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                            "string:org.freedesktop.secrets"],
                           env=dict(os.environ, **self.env), capture_output=True, text=True,
                           timeout=30)
        return "boolean true" in p.stdout

    def start_keyring(self):
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "data"),
                   **self.env)
        self.log = open(os.path.join(self.top, "keyring.log"), "a")
        self.keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--unlock", "--components=secrets", "--foreground"],
            stdin=subprocess.PIPE, stdout=self.log, stderr=self.log, env=env)
        # The login keyring's own password, from standard input.
        self.keyring.stdin.write(b"keyring-login")
        self.keyring.stdin.close()
        end = time.time() + 60
        while not self.has_service():
            check(self.keyring.poll() is None, "the keyring daemon ended at start-up")
            check(time.time() < end, "the keyring daemon did not come up")
            time.sleep(0.1)

    def stop_keyring(self):
        if self.keyring and self.keyring.poll() is None:
            self.keyring.kill()
            self.keyring.wait()
            self.log.close()
        self.keyring = None
        end = time.time() + 30
        while self.has_service() and time.time() < end:
            time.sleep(0.1)

    def start_hung(self):
        """A secret service that takes every call and never answers."""
        self.hung = subprocess.Popen(["/usr/bin/python3", "-c", HUNG_SERVICE],
                                     stdout=subprocess.PIPE, text=True,
                                     env=dict(os.environ, **self.env))
        check(self.hung.stdout.readline() == "ready\n", "the silent service did not start")

    def stop_hung(self):
        if getattr(self, "hung", None) and self.hung.poll() is None:
            self.hung.kill()
            self.hung.wait()
        self.hung = None

    def stop(self):
        self.stop_keyring()
        self.stop_hung()
        if self.bus.poll() is None:
            self.bus.kill()
            self.bus.wait()

    def tcl(self, script, stdin="", env=None):
        """Runs a script with the vost package and the script library."""
        full = ("lappend auto_path %s %s\npackage require vost\n%s\n"
                % (tcl_word(BUILD), tcl_word(os.path.join(SOURCE, "library")), script))
        e = dict(os.environ, **self.env)
        e.update(env or {})
        return run_tcl(full, stdin, e)


def tcl_word(s):
    return "{" + s + "}"


def run_tcl(script, stdin, env):
    path = os.path.join(tempfile.mkdtemp(prefix="tcl-"), "t.tcl")
    with open(path, "w") as f:
        f.write(script)
    if env.get("VOST_PRELOAD"):
        # The sanitizer build's package needs its runtimes loaded first.
        env = dict(env, LD_PRELOAD=env["VOST_PRELOAD"])
    p = subprocess.run(["tclsh", path], input=stdin, capture_output=True, text=True,
                       timeout=120, env=env)
    shutil.rmtree(os.path.dirname(path), ignore_errors=True)
    return p


def files_hold(paths, secret):
    """The files among `paths` (and their backups) that hold `secret`."""
    found = []
    for path in paths:
        for candidate in (path, path + "~"):
            if os.path.exists(candidate):
                with open(candidate, "rb") as f:
                    if secret.encode() in f.read():
                        found.append(candidate)
    return found


def secret_service(top):
    if shutil.which("gnome-keyring-daemon") is None or shutil.which("dbus-daemon") is None:
        print("gnome-keyring-daemon or dbus-daemon is not installed", file=sys.stderr)
        return 77
    server = Radicale(top)
    keys = SecretService(top)
    try:
        w = World(server, top, "secret")
        w.extra_env = dict(keys.env)
        netrc = os.path.join(w.config, "vost", "netrc")
        # No service on the bus: the keyring is not offered, and the sync
        # takes the password from the netrc file.
        p = keys.tcl("puts [vost_sync secret available]", env={"XDG_CONFIG_HOME": w.config})
        check(p.stdout == "0\n", "available without a keyring: %r %r" % (p.stdout, p.stderr))
        add_local(w.path, "s-1", "Before the keyring")
        w.run()
        # The same without any bus at all.
        w.extra_env = {"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": None}
        add_local(w.path, "s-2", "Without a bus")
        w.run()
        # Stored through the account dialog's procedure: into the keyring,
        # and the older netrc entry (here a wrong password) goes.
        keys.start_keyring()
        w.extra_env = dict(keys.env)
        w.set_password("an-old-password")
        with open(netrc, "a") as f:
            f.write("machine other.example login bob password bobs\n")
        p = keys.tcl("puts [vost_sync secret available]\n"
                     "puts \"kept: [vost::syncui::keepPassword 127.0.0.1 %s [gets stdin] keyring]\""
                     % USER, stdin=PASSWORD + "\n", env={"XDG_CONFIG_HOME": w.config})
        check(p.stdout == "1\nkept: \n", "keeping the password: %r %r" % (p.stdout, p.stderr))
        with open(netrc) as f:
            left = f.read()
        check(left == "machine other.example login bob password bobs\n", "netrc: %r" % left)
        # Now only the keyring knows the password.
        edit_server(w.cal, "s-1", "Changed there")
        add_local(w.path, "s-3", "With the keyring")
        p = w.run()
        check(w.summary(p) == (1, 1, 0), "sync with the keyring: " + p.stdout)
        os.remove(netrc)
        check(w.settle("with the password from the keyring") ==
              {"s-1": "Changed there", "s-2": "Without a bus", "s-3": "With the keyring"},
              "entries")
        # The keyring gone again, nothing in the netrc file: the server's
        # refusal, at once, not a wait for the service.
        keys.stop_keyring()
        add_local(w.path, "s-4", "Waiting")
        started = time.time()
        p = w.run(expect_ok=False)
        check(p.stderr.endswith("the server 127.0.0.1 refused the user name or password for %s\n"
                                % USER), "without any password: " + p.stderr)
        print("sync without a keyring or password: %.2f s" % (time.time() - started))
        w.set_password(PASSWORD)
        check(w.settle("back on the netrc file")["s-4"] == "Waiting", "the queued entry")
        # A keyring that takes the calls and never answers is given up
        # within its bound (seconds, not D-Bus's own timeouts), and the
        # password comes from the netrc file.
        keys.start_hung()
        add_local(w.path, "s-5", "Past a silent keyring")
        started = time.time()
        p = w.run()
        took = time.time() - started
        keys.stop_hung()
        check(w.summary(p) == (0, 1, 0), "past a silent keyring: " + p.stdout)
        check(took < 30, "a silent keyring held the sync for %.1f s" % took)
        print("sync past a silent keyring: %.2f s" % took)
        # The password shows in no file of the calendar's (World.run checks
        # the output of every run).
        held = files_hold([w.path, w.path + ".sync"], PASSWORD)
        check(held == [], "the password is in " + repr(held))
        print("ok   secret")
        return 0
    finally:
        keys.stop()
        server.stop()


# --- Driver -------------------------------------------------------------------

def main():
    suite = sys.argv[1] if len(sys.argv) > 1 else "radicale"
    if suite == "secret":
        if shutil.which("radicale") is None:
            print("radicale is not installed", file=sys.stderr)
            return 77
        top = tempfile.mkdtemp(prefix="vost-secret-test-")
        try:
            code = secret_service(top)
            shutil.rmtree(top, ignore_errors=True)
            return code
        except Exception:
            traceback.print_exc()
            print("left for inspection:", top)
            return 1
    if suite in ("feed", "digest"):
        if suite == "digest" and shutil.which("xandikos") is None:
            print("xandikos is not installed", file=sys.stderr)
            return 77
        top = tempfile.mkdtemp(prefix="vost-%s-test-" % suite)
        try:
            (subscriptions if suite == "feed" else digest)(top)
            print("ok   " + suite)
            shutil.rmtree(top, ignore_errors=True)
            return 0
        except Exception:
            traceback.print_exc()
            print("left for inspection:", top)
            return 1
    program = "xandikos" if suite == "xandikos" else "radicale"
    if shutil.which(program) is None:
        print("%s is not installed" % program, file=sys.stderr)
        return 77
    top = tempfile.mkdtemp(prefix="vost-sync-test-")
    failed = 0
    server = None
    try:
        if suite == "xandikos":
            server = Xandikos(top)
        elif suite == "tls":
            server = Radicale(top, make_cert(top))
        else:
            server = Radicale(top)
        if suite in ("radicale", "xandikos"):
            scenarios = [first_sync, both_sides_change, keeps_server_data, overrides,
                         overrides_kept, series_made_here, conflict,
                         deletion_against_change, thousand, faults, expired_token]
            if server.auth:
                scenarios += [wrong_password]
            scenarios += [lambda w: offline(w, server)]
            if suite == "radicale":
                scenarios += [lambda w: server_killed(w, server)]
        elif suite == "tls":
            scenarios = [tls]
        else:
            runs = int(os.environ.get("VOST_SYNC_RANDOM_RUNS", "20"))
            seed = int(os.environ.get("VOST_SYNC_SEED", str(int(time.time()))))
            print("random runs: %d, seed %d (VOST_SYNC_SEED repeats it)" % (runs, seed))
            scenarios = [lambda w: randomised(w, runs, seed)]
        for i, scenario in enumerate(scenarios):
            name = getattr(scenario, "__name__", "scenario")
            if name == "<lambda>":
                name = "scenario%d" % i
            only = os.environ.get("VOST_SYNC_ONLY")
            if only and name not in only.split(","):
                continue
            started = time.time()
            try:
                scenario(World(server, top, "c%d" % i))
                print("ok   %s (%.1f s)" % (name, time.time() - started))
            except Exception:
                failed += 1
                print("FAIL %s" % name)
                traceback.print_exc()
    finally:
        if server:
            server.stop()
        if failed == 0:
            shutil.rmtree(top, ignore_errors=True)
        else:
            print("left for inspection:", top)
    print("%s: %d failed" % (suite, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
