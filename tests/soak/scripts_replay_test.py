#!/usr/bin/env python3
"""The scripts zv-soak writes reproduce their runs: several runs in one soak
process, each script then played by zv-replay in a process of its own with an
empty home folder, print the same state after every frame of play as the soak
recorded, and end with the program's own exit.

usage: scripts_replay_test.py ZV_SOAK ZV_REPLAY WORK_DIR
"""
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

FIRST_SEED = 20240601
RUNS = 4


def main() -> int:
    soak, replay, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    done = subprocess.run([soak, "--seed", str(FIRST_SEED), "--runs", str(RUNS), "--keep", "--frames",
                           "--out", str(work)], capture_output=True, text=True, timeout=500)
    if done.returncode != 0:
        print(done.stdout, done.stderr)
        print(f"FAIL: zv-soak exited with {done.returncode}")
        return 1

    failures = 0
    for seed in range(FIRST_SEED, FIRST_SEED + RUNS):
        script = work / f"soak-{seed}.replay"
        recorded = (work / f"soak-{seed}.jsonl").read_text().splitlines()
        with tempfile.TemporaryDirectory() as home:
            played = subprocess.run([replay, "--home", home, str(script)], capture_output=True, text=True,
                                    timeout=300)
        lines = played.stdout.splitlines()
        end = json.loads(lines[-1]) if lines else {}
        if played.returncode != 0 or end.get("end") != "exit" or end.get("status") != 0:
            print(f"FAIL: seed {seed}: zv-replay ended with {played.returncode}, last line {lines[-1:]}: "
                  f"{played.stderr}")
            failures += 1
            continue
        lines = lines[:-1]
        if not recorded:
            print(f"FAIL: seed {seed}: the soak recorded no frame of play")
            failures += 1
            continue
        if lines != recorded:
            first = next((i for i, (a, b) in enumerate(zip(lines, recorded)) if a != b), min(len(lines), len(recorded)))
            print(f"FAIL: seed {seed}: zv-replay prints {len(lines)} frames of play, the soak recorded "
                  f"{len(recorded)}; first difference at frame {first + 1}:\n"
                  f"  replay: {lines[first][:300] if first < len(lines) else '(none)'}\n"
                  f"  soak:   {recorded[first][:300] if first < len(recorded) else '(none)'}")
            failures += 1
            continue
        lines_in_script = len(script.read_bytes().splitlines())
        print(f"seed {seed}: {len(lines)} frames of play alike ({lines_in_script} lines of script)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
