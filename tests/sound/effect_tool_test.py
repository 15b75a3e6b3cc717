"""Runs zv-effect and reads its output back with Python's own WAV reader.

usage: effect_tool_test.py PATH/TO/zv-effect WORK_FOLDER
"""
import os
import subprocess
import sys
import wave

TOOL = sys.argv[1]
WORK = sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def run(*args):
    return subprocess.run([TOOL, *args], capture_output=True, text=True)


def facts(stdout):
    out = {}
    for line in stdout.splitlines():
        key, _, value = line.partition(": ")
        out[key] = value.split(" ")[0]
    return out


os.makedirs(WORK, exist_ok=True)

# name, wave, sub-samples, samples
cases = [
    ("EffectSplash", "sawtooth", "7", 5096),
    ("EffectOutOfCharges", "square", "7", 12391),
    ("EffectLevelStart", "sine", "8", 75372),
    ("EffectExplosion2", "noise", "9", 56633),
]
for name, wave_name, sub, samples in cases:
    path = os.path.join(WORK, name + ".wav")
    if os.path.exists(path):
        os.remove(path)
    result = run(name, path)
    check(result.returncode == 0, f"{name}: exit {result.returncode} {result.stderr}")
    got = facts(result.stdout)
    check(got.get("wave") == wave_name, f"{name}: wave {got.get('wave')}")
    check(got.get("sub-samples") == sub, f"{name}: sub-samples {got.get('sub-samples')}")
    check(got.get("samples") == str(samples), f"{name}: samples {got.get('samples')}")
    with wave.open(path, "rb") as w:
        check(w.getnchannels() == 1, f"{name}: channels {w.getnchannels()}")
        check(w.getframerate() == 44100, f"{name}: rate {w.getframerate()}")
        check(w.getsampwidth() == 2, f"{name}: width {w.getsampwidth()}")
        check(w.getnframes() == samples, f"{name}: frames {w.getnframes()}")
        frames = w.readframes(w.getnframes())
    with open(path, "rb") as f:
        raw = f.read()
    check(len(raw) == 46 + 2 * samples, f"{name}: file length {len(raw)}")
    check(frames == raw[46:], f"{name}: frames differ from the data chunk")
    pcm = [int.from_bytes(frames[i:i + 2], "little", signed=True)
           for i in range(0, len(frames), 2)]
    check(max(abs(v) for v in pcm) == 32000, f"{name}: peak {max(abs(v) for v in pcm)}")
    if name == "EffectSplash":
        check(pcm[:8] == [5, 36, 48, 23, 34, 92, 105, 64], f"splash samples {pcm[:8]}")

# By seed and mutation count: the same bytes as by name; a negative seed is
# its 32-bit pattern.
by_pair = os.path.join(WORK, "pair.wav")
result = run("--seed", "895488613", "--mutations", "8", by_pair)
check(result.returncode == 0, f"pair: exit {result.returncode} {result.stderr}")
with open(by_pair, "rb") as a, open(os.path.join(WORK, "EffectSplash.wav"), "rb") as b:
    check(a.read() == b.read(), "pair: differs from EffectSplash")
neg = os.path.join(WORK, "neg.wav")
big = os.path.join(WORK, "big.wav")
check(run("--seed", "-2", "--mutations", "3", neg).returncode == 0, "negative seed refused")
check(run("--seed", "4294967294", "--mutations", "3", big).returncode == 0, "large seed refused")
with open(neg, "rb") as a, open(big, "rb") as b:
    check(a.read() == b.read(), "seed -2 and 4294967294 differ")

# The table.
result = run("--list")
check(result.returncode == 0, "--list failed")
lines = result.stdout.splitlines()
names = ["EffectPause", "EffectOutOfCharges", "EffectDrop", "EffectRestock", "EffectSplash",
         "EffectLevelStart", "EffectExplosion0", "EffectExplosion1", "EffectExplosion2",
         "EffectExplosion3", "EffectDebris", "EffectLevelCleared", "EffectExtraLife",
         "EffectTitle"]
for n in names:
    row = [l for l in lines if l.split()[:1] == [n]]
    check(len(row) == 1, f"--list: {n} missing")
pause = [l for l in lines if l.startswith("EffectPause ")]
check(bool(pause) and pause[0].split()[1:7] == ["1820064337", "2", "30", "sine", "9", "166226"],
      f"--list: pause row {pause}")

# Bad usage: status 2 and a message; nothing written.
bad_out = os.path.join(WORK, "bad.wav")
if os.path.exists(bad_out):
    os.remove(bad_out)
for args in ([], ["EffectSplash"], ["EffectNothing", bad_out], ["--seed", "x", "--mutations", "1", bad_out],
             ["--seed", "4294967296", "--mutations", "1", bad_out],
             ["--seed", "1", "--mutations", "1.5", bad_out], ["--seed", "1", bad_out],
             ["--list", "extra"], ["--mutations", "1", "--seed", "1", bad_out],
             ["EffectSplash", bad_out, "more"]):
    result = run(*args)
    check(result.returncode == 2, f"{args}: exit {result.returncode}")
    check(result.stderr.strip() != "", f"{args}: no message")
check(not os.path.exists(bad_out), "bad usage wrote a file")

# I/O failure: status 1 and a message.
result = run("EffectSplash", os.path.join(WORK, "no-such-folder", "x.wav"))
check(result.returncode == 1, f"unwritable: exit {result.returncode}")
check("no-such-folder" in result.stderr, f"unwritable: message {result.stderr!r}")

# Standard output that cannot take the table or the facts: status 1 and a
# message, as for the file.
if os.path.exists("/dev/full"):
    for args in (["--list"], ["EffectSplash", os.path.join(WORK, "full.wav")]):
        with open("/dev/full", "w") as full:
            result = subprocess.run([TOOL, *args], stdout=full, stderr=subprocess.PIPE, text=True)
        check(result.returncode == 1, f"{args} into a full output: exit {result.returncode}")
        check("cannot write the output" in result.stderr, f"{args} into a full output: message {result.stderr!r}")

if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
print("all checks passed")
