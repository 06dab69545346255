#!/usr/bin/python3
"""How long a sync waits for the desktop's keyring before it reads the
netrc file: the password look-up of the sync, timed in one process, with
no session bus, with a bus that has no secret service, and with a real
keyring daemon (gnome-keyring) holding the password.

    bench/secret_bench.py [BUILD] [ROUNDS]

Needs dbus-daemon and gnome-keyring-daemon (scripts/deps.sh installs them).
"""
import os
import sys
import tempfile
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "sync"))
build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
os.environ["VOST_BUILD"] = build
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 50

import sync_test  # noqa: E402  (after VOST_BUILD is set)

# The look-up of a sync is the one behind "secret available": the same
# bounded call to the same service, without a password to hand back.
SCRIPT = """
set us [lindex [time {vost_sync secret available} %d] 0]
puts [format "%%.2f ms, answer %%s" [expr {$us / 1000.0}] [vost_sync secret available]]
""" % rounds


def measure(keys, what, env):
    p = keys.tcl(SCRIPT, env=env)
    print("%-34s %s" % (what, (p.stdout or p.stderr).strip()))


def main():
    top = tempfile.mkdtemp(prefix="vost-secret-bench-")
    keys = sync_test.SecretService(top)
    try:
        measure(keys, "no session bus:", {"DBUS_SESSION_BUS_ADDRESS": "", "XDG_RUNTIME_DIR": ""})
        measure(keys, "a bus without a secret service:", {})
        keys.start_keyring()
        measure(keys, "gnome-keyring on the bus:", {})
        keys.stop_keyring()
        keys.start_hung()
        p = keys.tcl(SCRIPT.replace(str(rounds), "1", 1), env={})
        print("%-34s %s" % ("a service that never answers:", (p.stdout or p.stderr).strip()))
    finally:
        keys.stop()
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
