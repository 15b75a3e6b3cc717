#!/usr/bin/env python3
"""Runs a command on Qt's X platform, in a private Xvfb with openbox
(tests/e2e/harness.py), and ends with the command's exit status.

    in_x_server.py [--screen WIDTHxHEIGHT] [--scale FACTOR] -- COMMAND...

--scale sets QT_SCALE_FACTOR, a device pixel ratio for the program's
windows. Used by tests/qt/CMakeLists.txt to run the backend's tests in a
real X window.
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
from harness import Failure, Session  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--screen", default="1280x1024", help="the X screen's size")
    parser.add_argument("--scale", help="QT_SCALE_FACTOR for the command")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    width, height = (int(v) for v in args.screen.split("x"))
    with tempfile.TemporaryDirectory(prefix="zv-in-x-") as artefacts:
        try:
            with Session(None, artefacts, "in-x", start_game=False, screen=(width, height)) as s:
                env = dict(s.env, QT_QPA_PLATFORM="xcb")
                if args.scale:
                    env["QT_SCALE_FACTOR"] = args.scale
                return subprocess.run(command, env=env).returncode
        except Failure as error:
            print(f"in_x_server.py: {error}", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main())
