#!/usr/bin/python3
"""Sync speed side by side with vdirsyncer, against a local Radicale.

For collections of each size: the initial sync of the whole collection into
an empty calendar, then a sync after one entry changed on the server, by
vost-sync and by vdirsyncer (CalDAV to a local folder), each with its time
and the number of requests the server saw.

    sync_bench.py BUILD [SIZE ...]      (default sizes: 1000 10000)
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SIZES = [int(s) for s in sys.argv[2:]] or [1000, 10000]
VOST_SYNC = os.path.join(BUILD, "vost-sync")
USER, PASSWORD = "bench", "bench-pw"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def entry(i):
    day = 1 + i % 28
    month = 1 + (i // 28) % 12
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\n"
            "UID:bench-%05d@bench\r\nDTSTAMP:20260101T000000Z\r\n"
            "DTSTART:2027%02d%02dT%02d0000\r\nDURATION:PT1H\r\nSUMMARY:Bench entry %d\r\n"
            "LOCATION:Room %d\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
            % (i, month, day, 8 + i % 10, i, i % 50))


class Server:
    def __init__(self, top):
        self.top = top
        self.port = free_port()
        self.store = os.path.join(top, "store")
        self.log = os.path.join(top, "radicale.log")
        users = os.path.join(top, "users")
        with open(users, "w") as f:
            f.write("%s:%s\n" % (USER, PASSWORD))
        conf = os.path.join(top, "radicale.conf")
        with open(conf, "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = htpasswd\n"
                    "htpasswd_filename = %s\nhtpasswd_encryption = plain\n"
                    "[storage]\nfilesystem_folder = %s\n[logging]\nlevel = info\n"
                    % (self.port, users, self.store))
        self.proc = subprocess.Popen(["radicale", "--config", conf],
                                     stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        for _ in range(300):
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("radicale did not start")

    def requests(self):
        with open(self.log) as f:
            return sum(1 for line in f if " request for " in line)

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def make_collection(server, name, size):
    import caldav
    client = caldav.DAVClient("http://127.0.0.1:%d/" % server.port, username=USER,
                              password=PASSWORD)
    cal = client.principal().make_calendar(name=name, cal_id=name)
    # Entries go straight into the server's folder: uploading 10,000 of them
    # one by one would take the server most of an hour.
    folder = os.path.join(server.store, "collection-root", USER, name)
    for i in range(size):
        with open(os.path.join(folder, "bench-%05d.ics" % i), "w", newline="") as f:
            f.write(entry(i))
    return cal


def change_one(cal, size):
    import caldav
    href = str(cal.url) + "bench-%05d.ics" % (size // 2)
    r = cal.client.put(href, entry(size // 2).replace("Bench entry", "Changed entry"),
                       {"Content-Type": "text/calendar"})
    assert r.status in (201, 204), r.status


def warm(cal):
    """Lets the server read its folder once, as a server in use has, so that
    neither client pays for building the server's caches: the first listing
    of a folder, and the first sync-collection, which makes Radicale write a
    history entry for every item once. Answers the seconds that took."""
    start = time.time()
    r = cal.client.propfind(str(cal.url), '<?xml version="1.0"?><propfind xmlns="DAV:"><prop>'
                            '<getetag/></prop></propfind>', depth=1)
    assert r.status == 207, r.status
    listed = time.time() - start
    r = cal.client.report(str(cal.url), '<?xml version="1.0"?><sync-collection xmlns="DAV:">'
                          '<sync-token/><sync-level>1</sync-level><prop><getetag/></prop>'
                          '</sync-collection>', depth=0)
    assert r.status == 207, r.status
    return listed, time.time() - start - listed


def timed(server, argv, env=None):
    before = server.requests()
    start = time.time()
    p = subprocess.run(argv, env=env, capture_output=True, text=True)
    took = time.time() - start
    if p.returncode != 0:
        raise RuntimeError("%s failed:\n%s%s" % (argv[0], p.stdout, p.stderr))
    time.sleep(0.2)
    return took, server.requests() - before


def vost_runs(server, top, cal, size):
    d = os.path.join(top, "vost-%d" % size)
    os.makedirs(os.path.join(d, "config", "vost"))
    netrc = os.path.join(d, "config", "vost", "netrc")
    with open(netrc, "w") as f:
        f.write("machine 127.0.0.1 login %s password %s\n" % (USER, PASSWORD))
    os.chmod(netrc, 0o600)
    path = os.path.join(d, "cal.vtn")
    with open(path, "w") as f:
        f.write("Calendar [v2.0]\nSyncUrl [%s]\nSyncUser [%s]\n" % (cal.url, USER))
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(d, "config"))
    return lambda: timed(server, [VOST_SYNC, "-calendar", path], env)


def vdirsyncer_runs(server, top, cal, size):
    d = os.path.join(top, "vdir-%d" % size)
    os.makedirs(os.path.join(d, "local"))
    conf = os.path.join(d, "config")
    with open(conf, "w") as f:
        f.write('[general]\nstatus_path = "%s/status/"\n\n'
                '[pair bench]\na = "server"\nb = "local"\ncollections = null\n\n'
                '[storage server]\ntype = "caldav"\nurl = "%s"\nusername = "%s"\n'
                'password = "%s"\n\n'
                '[storage local]\ntype = "filesystem"\npath = "%s/local/"\nfileext = ".ics"\n'
                % (d, cal.url, USER, PASSWORD, d))
    env = dict(os.environ, VDIRSYNCER_CONFIG=conf)
    subprocess.run(["vdirsyncer", "discover", "bench"], env=env, input="y\n", text=True,
                   capture_output=True, check=True)
    return lambda: timed(server, ["vdirsyncer", "sync", "bench"], env)


def main():
    if shutil.which("vdirsyncer") is None or shutil.which("radicale") is None:
        print("sync_bench.py needs radicale and vdirsyncer", file=sys.stderr)
        return 1
    top = tempfile.mkdtemp(prefix="vost-sync-bench-")
    server = Server(top)
    rows = []
    try:
        for size in SIZES:
            cal = make_collection(server, "bench%d" % size, size)
            vost = vost_runs(server, top, cal, size)
            vdir = vdirsyncer_runs(server, top, cal, size)
            first = warm(cal)
            v_init = vost()
            d_init = vdir()
            change_one(cal, size)
            v_one = vost()
            d_one = vdir()
            rows.append((size, v_init, d_init, v_one, d_one, first))
    finally:
        server.stop()
        if os.environ.get("VOST_BENCH_KEEP"):
            print("kept:", top)
        else:
            shutil.rmtree(top, ignore_errors=True)
    print("%-8s %-24s %-24s %-22s %-22s" % ("entries", "initial: vost-sync", "vdirsyncer",
                                             "one change: vost-sync", "vdirsyncer"))
    for size, vi, di, vo, do, first in rows:
        print("%-8d %6.2f s %6d req       %6.2f s %6d req       %5.2f s %5d req    %5.2f s %5d req"
              % (size, vi[0], vi[1], di[0], di[1], vo[0], vo[1], do[0], do[1]))
        print("         initial sync %.1fx faster; the server's own first listing took %.2f s,"
              " its first sync-collection %.2f s" % (di[0] / vi[0], first[0], first[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
