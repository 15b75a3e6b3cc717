#!/usr/bin/env python3
"""The private display of harness.Session when another X server takes the
display it chose between its check and its server's start (another test run
on the same machine): the session must end up on a server of its own, not
drive the other one.

Usage: harness_test.py ARTEFACTS
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Failure, Session  # noqa: E402


def lock_owner(display):
    with open(f"/tmp/.X{display}-lock") as f:
        return int(f.read().strip())


def main():
    artefacts = sys.argv[1]
    os.makedirs(artefacts, exist_ok=True)
    taken = Session(None, artefacts, "harness-other")._free_display(200)
    other = subprocess.Popen(["Xvfb", f":{taken}", "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    original = Session._free_display
    try:
        harness.wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{taken}"), f"the other server on :{taken}")
        # The first display the session finds free is the one the other
        # server has just taken.
        calls = []

        def free_display(self, start):
            calls.append(start)
            return taken if len(calls) == 1 else original(self, start)
        Session._free_display = free_display
        with Session(None, artefacts, "harness", start_game=False) as s:
            time.sleep(0.5)
            owner = lock_owner(s.display)
            if s.display == taken or s.xvfb.poll() is not None or owner != s.xvfb.pid:
                raise Failure(f"the session is on :{s.display}, served by process {owner}; "
                              f"its own X server is process {s.xvfb.pid} "
                              f"({'running' if s.xvfb.poll() is None else 'ended'})")
            print(f"PASS: :{taken} was taken, the session runs its own server on :{s.display}")
    except Failure as error:
        print(f"FAIL: {error}")
        return 1
    finally:
        Session._free_display = original
        harness._stop(other)
    return 0


if __name__ == "__main__":
    sys.exit(main())
