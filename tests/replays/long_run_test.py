"""The replay tool on a long run and on every way out.

- A run of 100 000 frames of play must peak under 100 MB of resident memory
  (the child's maximum resident set size, from wait4).
- A recording read from standard input that never ends (/dev/zero) is
  refused at the size of the largest recording, as a file is, within a
  bounded address space.
- A run without --home makes its home folder under $TMPDIR and must remove
  it however the run ends; a run with --home leaves that folder alone.

usage: long_run_test.py PATH/TO/zv-replay WORK_FOLDER
"""
import os
import resource
import shutil
import signal
import subprocess
import sys

TOOL = sys.argv[1]
WORK = sys.argv[2]
FRAMES = 100_000
PEAK_LIMIT_KB = 100 * 1024
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def write_script(name, text):
    path = os.path.join(WORK, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def start(args, tmpdir, stdout=subprocess.PIPE, cwd=None):
    env = dict(os.environ, TMPDIR=tmpdir)
    return subprocess.Popen([TOOL, *args], stdout=stdout, stderr=subprocess.PIPE, env=env, cwd=cwd)


def finish(process):
    """Reads what is left of the output, waits for the process (wait4, so
    its own resource use is known) and answers its output, its exit status
    (negative for a signal) and its peak resident memory in KB."""
    out = process.stdout.read() if not process.stdout.closed else b""
    process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return out.decode(), process.returncode, usage.ru_maxrss


fresh(WORK)

# Return pressed every half second: it leaves the title screen, goes on after
# each level summary and restarts after a game over, so play never stops.
alive = write_script("alive.replay", "".join(f"{t} press Return 100\n" for t in range(0, 2_000_000, 500)))

# ------------------------------------------------------------ memory

tmp = fresh(os.path.join(WORK, "tmp-long"))
run = start(["--frames", str(FRAMES), "--from", str(FRAMES), alive], tmp)
out, status, peak_kb = finish(run)
lines = out.splitlines()
check(status == 0, f"long run: exit {status}")
check(len(lines) == 2 and lines[0].startswith(f'{{"frame":{FRAMES},'), f"long run: output {out[:300]!r}")
check(len(lines) == 2 and lines[1].startswith('{"end":"frames"'), f"long run: last line {lines[-1:]}")
check(peak_kb < PEAK_LIMIT_KB, f"long run: peak resident memory {peak_kb} KB, limit {PEAK_LIMIT_KB} KB")
check(os.listdir(tmp) == [], f"long run: left {os.listdir(tmp)} in TMPDIR")
print(f"{FRAMES} frames of play: peak resident memory {peak_kb} KB")

# A recording from a pipe without end stops where a file would, long before
# the address space (1.5 GB here, so a reader without a bound fails fast
# rather than taking the machine's memory).
def small_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (1536 << 20, resource.RLIM_INFINITY))


with open("/dev/zero", "rb") as zero:
    piped = subprocess.run([TOOL, "--recording", "-"], stdin=zero, capture_output=True,
                           preexec_fn=small_address_space, timeout=120)
check(piped.returncode == 2, f"--recording - from /dev/zero: exit {piped.returncode}")
check(piped.stderr == b"zv-replay: cannot read -: larger than any recording (64 MiB)\n",
      f"--recording - from /dev/zero: {piped.stderr[:300]!r}")

# ------------------------------------------------------------ ways out

closing = write_script("close.replay", "0 press Return 50\nf10 close\n")
broken = write_script("broken.replay", "0 fly away\n")


def by_signal(process):
    process.stdout.readline()  # the run is under way
    process.send_signal(signal.SIGTERM)


def reader_goes_away(process):
    process.stdout.readline()
    process.stdout.close()


def to_the_end(process):
    pass


# name, arguments, how the run is ended, expected status, start of the last
# output line (None: not checked)
cases = [
    ("the program ends", [closing], to_the_end, 0, '{"end":"exit","status":0'),
    ("the frame limit", ["--frames", "30", alive], to_the_end, 0, '{"end":"frames"'),
    ("a stopping signal", [alive], by_signal, 128 + signal.SIGTERM, '{"end":"signal"'),
    ("the reader goes away", [alive], reader_goes_away, 0, None),
    ("a bad script", [broken], to_the_end, 2, None),
]
for name, args, end, expected, last in cases:
    tmp = fresh(os.path.join(WORK, "tmp-ways"))
    run = start(args, tmp)
    end(run)
    out, status, _ = finish(run)
    if last is not None:
        got = (out.splitlines() or [""])[-1]
        check(got.startswith(last), f"{name}: last line {got[:120]!r}")
    check(status == expected, f"{name}: exit {status}, expected {expected}")
    check(os.listdir(tmp) == [], f"{name}: left {os.listdir(tmp)} in TMPDIR")

# A home folder given with --home is the caller's: it stays, with the
# leaderboard the run wrote. A relative one is taken from the current
# folder, as any path of the command line is.
tmp = fresh(os.path.join(WORK, "tmp-home"))
clearing = write_script("clear.replay", "0 press Return 50\n0 answer-yes\nf5 menu clear-scores\n3000 close\n")
for given in (os.path.join(WORK, "home"), "home-relative"):
    home = fresh(os.path.join(WORK, given))
    run = start(["--home", given, clearing], tmp, cwd=WORK)
    _, status, _ = finish(run)
    check(status == 0, f"--home {given}: exit {status}")
    check(os.path.isfile(os.path.join(home, "Library/Preferences/.leaderboard.txt")),
          f"--home {given}: the folder lost its leaderboard")
    check(os.listdir(tmp) == [], f"--home {given}: left {os.listdir(tmp)} in TMPDIR")

if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("all checks passed")
