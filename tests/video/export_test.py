#!/usr/bin/env python3
"""Tests of --export-video: recorded games (made from replay scripts by
zv-replay --record, and the recordings of 1.02 kept as fixtures) exported by
the game binary, and the videos read back with ffprobe and ffmpeg's
decoders.

Usage: export_test.py --game PATH --replay-tool PATH --effect-tool PATH
                      --frames-tool PATH --scripts DIR --fixtures DIR
                      --work DIR TEST
"""

import argparse
import array
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import time
import wave

FPS = 60
RATE = 44100  # the sound engine's, and of the lossless video's sound
CHANNELS = 2
# Decoded samples against the effect's, scaled by the volume in floats.
SAMPLE_TOLERANCE = 1e-5


class Failure(Exception):
    pass


class Skip(Exception):
    """What the test needs is not on the machine: exit status 77."""


def check(condition, what):
    if not condition:
        raise Failure(what)


def run(args, timeout=300, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)


class Tools:
    def __init__(self, options):
        self.game = options.game
        self.replay = options.replay_tool
        self.effect = options.effect_tool
        self.frames = options.frames_tool
        self.scripts = options.scripts
        self.fixtures = options.fixtures
        self.work = options.work

    def record(self, script):
        """The recording of a replay script, made by the replay tool."""
        path = os.path.join(self.work, script.replace(".replay", ".zvr"))
        result = run([self.replay, "--record", path, os.path.join(self.scripts, script)])
        check(result.returncode == 0, f"zv-replay --record {script}: status {result.returncode}")
        return path

    def export(self, recording, video, *options, **kwargs):
        return run([self.game, "--export-video", recording, video, *options], **kwargs)

    def exported(self, recording, video, *options):
        result = self.export(recording, video, *options)
        check(result.returncode == 0,
              f"export of {recording} into {video}: status {result.returncode}: {result.stderr.decode()}")
        return video


# ---------------------------------------------------------------- reading videos


def probe(video):
    result = run(["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json", video])
    check(result.returncode == 0, f"ffprobe {video}: {result.stderr.decode()}")
    found = json.loads(result.stdout)
    streams = {s["codec_type"]: s for s in found["streams"]}
    return streams, float(found["format"]["duration"])


def frame_count(video):
    result = run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v",
                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", video])
    check(result.returncode == 0, f"ffprobe {video}: {result.stderr.decode()}")
    return int(result.stdout)


def decoded_frame(video, index, width, height):
    """Frame `index` of the video as RGB bytes."""
    result = run(["ffmpeg", "-v", "error", "-i", video, "-vf", f"select=eq(n\\,{index})", "-vsync", "0",
                  "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"])
    check(result.returncode == 0, f"ffmpeg decoding frame {index}: {result.stderr.decode()}")
    check(len(result.stdout) == width * height * 3, f"frame {index} decodes to {len(result.stdout)} bytes")
    return result.stdout


def decoded_sound(video):
    """The sound as interleaved floats at its own rate."""
    result = run(["ffmpeg", "-v", "error", "-i", video, "-map", "0:a", "-f", "f32le", "-c:a", "pcm_f32le", "-"])
    check(result.returncode == 0, f"ffmpeg decoding the sound: {result.stderr.decode()}")
    samples = array.array("f")
    samples.frombytes(result.stdout)
    return samples


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    check(fields[0] == b"P6" and fields[3] == b"255", f"{path} is not a binary PPM")
    return int(fields[1]), int(fields[2]), data[at + 1:]


def effect_samples(tools, name):
    """The effect's samples as the game loads them, 16-bit mono."""
    path = os.path.join(tools.work, name + ".wav")
    result = run([tools.effect, name, path])
    check(result.returncode == 0, f"zv-effect {name}: {result.stderr.decode()}")
    with wave.open(path, "rb") as w:
        check(w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == RATE, f"{name}.wav format")
        samples = array.array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    return samples


# ---------------------------------------------------------------- the recorded game


class Timeline:
    """Every presented frame of a recording, as zv-replay --recording prints
    it: its moment on the watched timeline (ms from the first frame) and,
    for frames of play, the session; and the end's moment."""

    def __init__(self, tools, recording):
        result = run([tools.replay, "--recording", recording, "--screens"])
        check(result.returncode == 0, f"zv-replay --recording: {result.stderr.decode()}")
        self.frames, self.end = [], None
        for line in result.stdout.decode().splitlines():
            record = json.loads(line)
            if "end" in record:
                self.end = record["nowMs"]
            else:
                self.frames.append((record["nowMs"], record.get("session")))
        check(self.frames and self.end is not None, "the replay printed no frame or no end")
        first = self.frames[0][0]
        self.frames = [(ms - first, session) for ms, session in self.frames]
        self.end -= first

    def play_begins(self):
        """The moment the game started the sound of its first frame of play
        (the level's tune): that of the frame before it."""
        first = next(i for i, (_, session) in enumerate(self.frames) if session is not None)
        return self.frames[first - 1][0]

    def started_before(self, happened):
        """The moment the game started the sound of the first frame of play
        at which happened(previous session, session) holds: the moment of
        the frame before it, when the recorded game computed it."""
        previous = None
        for i, (_, session) in enumerate(self.frames):
            if session is not None and previous is not None and happened(previous, session):
                return self.frames[i - 1][0]
            previous = session if session is not None else previous
        raise Failure("the recorded game never does what the test looks for")


def sample_at(ms):
    return ms * RATE // 1000


# ---------------------------------------------------------------- tests


def test_formats(tools):
    """Each container's codecs, size, frame rate, and a duration within a
    frame of the watched timeline."""
    recording = tools.record("play.replay")
    timeline = Timeline(tools, recording)
    expected = timeline.end / 1000.0
    cases = [
        ("play.webm", [], "vp9", "opus", 800, 600),
        ("play.mp4", [], "h264", "aac", 800, 600),
        ("play-720.mp4", ["--size", "1280x720"], "h264", "aac", 1280, 720),
        ("play.mkv", ["--size", "640x480"], "vp9", "pcm_f32le", 640, 480),
    ]
    for name, options, video_codec, audio_codec, width, height in cases:
        video = tools.exported(recording, os.path.join(tools.work, name), *options)
        streams, duration = probe(video)
        picture, sound = streams["video"], streams["audio"]
        check(picture["codec_name"] == video_codec, f"{name}: video codec {picture['codec_name']}")
        check(sound["codec_name"] == audio_codec, f"{name}: audio codec {sound['codec_name']}")
        check((picture["width"], picture["height"]) == (width, height),
              f"{name}: {picture['width']} x {picture['height']}")
        check(picture["r_frame_rate"] == "60/1" and picture["avg_frame_rate"] == "60/1",
              f"{name}: frame rate {picture['r_frame_rate']}, {picture['avg_frame_rate']}")
        check(int(sound["channels"]) == CHANNELS, f"{name}: {sound['channels']} channels")
        # The sound's length as the container gives it (MP4: the decoder
        # would add the last packet's padding), else as it decodes. The
        # file's duration counts the sound encoder's delay (Opus), by which
        # the container shifts the streams, and WebM keeps whole ms.
        heard = float(sound["duration"]) if "duration" in sound else \
            len(decoded_sound(video)) / CHANNELS / int(sound["sample_rate"])
        lengths = [("the pictures", frame_count(video) / FPS, 0.0),
                   ("the sound", heard, 0.0),
                   ("the file", duration + min(0.0, float(sound.get("start_time", 0))), 0.001)]
        for what, length, rounding in lengths:
            check(abs(length - expected) <= 1.0 / FPS + rounding,
                  f"{name}: {what} last {length:.3f} s, the recorded game {expected:.3f} s")
        check(picture.get("pix_fmt") == ("gbrp" if name.endswith(".mkv") else "yuv420p"),
              f"{name}: pixels {picture.get('pix_fmt')}")


def test_lossless_frames(tools):
    """The first, a middle and the last frame of a lossless video decode to
    exactly what the Qt backend paints for them (here at 1280 x 720: the
    field scaled by 1.2 between black bars)."""
    recording = tools.record("play.replay")
    video = tools.exported(recording, os.path.join(tools.work, "frames.mkv"), "--size", "1280x720")
    count = frame_count(video)
    timeline = Timeline(tools, recording)
    # As long as the game to the nearest frame, and showing its last frame.
    expected = max((timeline.end * FPS + 500) // 1000, -(-timeline.frames[-1][0] * FPS // 1000))
    check(count == expected, f"the video has {count} frames, not {expected}")
    wanted = [0, count // 2, count - 1]
    shots = {k: os.path.join(tools.work, f"frame-{k}.ppm") for k in wanted}
    result = run([tools.frames, recording, "1280x720"] + [f"{k}:{path}" for k, path in shots.items()])
    check(result.returncode == 0, f"zv-frames: status {result.returncode}: {result.stderr.decode()}")
    for k in wanted:
        width, height, painted = read_ppm(shots[k])
        check((width, height) == (1280, 720), f"frame {k} painted at {width} x {height}")
        frame = decoded_frame(video, k, width, height)
        differing = sum(1 for i in range(0, len(frame), 3) if frame[i:i + 3] != painted[i:i + 3])
        check(differing == 0, f"frame {k}: {differing} pixels differ from what the backend paints")
    check(painted[:3] == b"\0\0\0", "the bars are not black")


def test_sound(tools):
    """The lossless video's sound is the engine's mix: the title's tune from
    the first sample, silence after it, the first charge's drop from the
    moment the game started it, and silence from the drop made with the
    sound off to the end."""
    recording = tools.record("sound.replay")
    timeline = Timeline(tools, recording)
    sound = decoded_sound(tools.exported(recording, os.path.join(tools.work, "sound.mkv")))
    check(len(sound) == sample_at(timeline.end) * CHANNELS,
          f"{len(sound) // CHANNELS} frames of sound for {timeline.end} ms")

    def carries(effect, volume, start, what):
        samples = effect_samples(tools, effect)
        for i, value in enumerate(samples):
            expected = value / 32768.0 * volume / 100.0
            for c in range(CHANNELS):
                got = sound[(start + i) * CHANNELS + c]
                check(abs(got - expected) <= SAMPLE_TOLERANCE,
                      f"{what}: sample {i} of {effect} (frame {start + i}, channel {c}) is {got}, not {expected}")
        return start + len(samples)

    def silent(begin, end, what):
        loud = [i // CHANNELS for i in range(begin * CHANNELS, end * CHANNELS) if sound[i] != 0.0]
        check(begin < end, f"{what}: an empty stretch")
        check(not loud, f"{what}: sound at frame {loud[0] if loud else 0} of [{begin}, {end})")

    tune_end = carries("EffectTitle", 60, 0, "the title")
    silent(tune_end, sample_at(timeline.play_begins()), "between the tune and play")
    drop = sample_at(timeline.started_before(lambda b, s: s["chargesDropped"] > b["chargesDropped"]))
    silent(drop - RATE // 10, drop, "before the first drop")
    carries("EffectDrop", 30, drop, "the first drop")
    muted_drop = timeline.started_before(lambda b, s: not s["soundOn"] and s["chargesDropped"] > b["chargesDropped"])
    silent(sample_at(muted_drop), sample_at(timeline.end), "from the drop with the sound off to the end")


def small_files():
    """In the child before the game starts: files of at most 64 KiB."""
    resource.setrlimit(resource.RLIMIT_FSIZE, (64 * 1024, resource.RLIM_INFINITY))
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)


def test_failures(tools):
    """A video that cannot be written, a recording refused: status 2, one
    line, and nothing left behind; an earlier file of the name kept."""
    recording = tools.record("play.replay")
    folder = os.path.join(tools.work, "out")
    os.makedirs(folder)
    garbage = os.path.join(folder, "garbage.zvr")
    with open(garbage, "w") as f:
        f.write("PLAYER\n0\n")
    os.makedirs(os.path.join(folder, "taken.webm"))

    missing = os.path.join(folder, "missing", "x.webm")
    cases = [
        ("a missing folder", recording, missing, {},
         f"cannot write the video {missing}: No such file or directory"),
        ("a folder in the way", recording, os.path.join(folder, "taken.webm"), {},
         f"cannot write the video {os.path.join(folder, 'taken.webm')}: it is a folder"),
        ("a refused recording", garbage, os.path.join(folder, "x.webm"), {},
         f"{garbage}: not a ZORVANDER recording"),
        ("a missing recording", os.path.join(folder, "none.zvr"), os.path.join(folder, "x.webm"), {},
         f"cannot read {os.path.join(folder, 'none.zvr')}: No such file or directory"),
        ("another kind of file", recording, os.path.join(folder, "x.avi"), {},
         f"{os.path.join(folder, 'x.avi')}: the video's name must end in .webm, .mp4, .mkv"),
        ("a name that is the extension alone", recording, os.path.join(folder, ".webm"), {},
         f"{os.path.join(folder, '.webm')}: the video's name must end in .webm, .mp4, .mkv"),
        ("a file-size limit reached", recording, os.path.join(folder, "x.mkv"), {"preexec_fn": small_files},
         f"cannot write the video {os.path.join(folder, 'x.mkv')}: File too large"),
    ]
    with open(os.path.join(folder, "x.webm"), "w") as f:
        f.write("an earlier video")
    before = sorted(os.listdir(folder))
    for what, source, video, extra, line in cases:
        result = tools.export(source, video, **extra)
        lines = result.stderr.decode().splitlines()
        check(result.returncode == 2, f"{what}: status {result.returncode}")
        # After the progress lines, if the export got that far.
        progress = [n for n in lines[:-1] if n.startswith(f"zorvander: exporting {video}: ")]
        check(lines[-1:] == [f"zorvander: {line}"] and len(progress) == len(lines) - 1, f"{what}: printed {lines}")
        check(sorted(os.listdir(folder)) == before, f"{what}: the folder holds {sorted(os.listdir(folder))}")
    with open(os.path.join(folder, "x.webm")) as f:
        check(f.read() == "an earlier video", "the earlier video was changed")


def test_damaged_recordings(tools):
    """A recording the game differs from: status 4 and no video; one that
    ends early (its game crashed): status 5, as when watched, and the video
    of what it holds."""
    recording = tools.record("play.replay")
    with open(recording) as f:
        lines = f.read().splitlines(keepends=True)
    first_frame = next(i for i, line in enumerate(lines) if line.startswith("digest ")) + 1
    # A digest character of the 200th frame changed: the state differs there.
    changed = first_frame + 199
    differing = lines[:changed] + [("B" if lines[changed][0] != "B" else "C") + lines[changed][1:]] + \
        lines[changed + 1:]
    cases = [
        ("differs", differing, 4, "frame 200: the game state differs from the recording", False),
        # Its process died: neither the tail nor the end line was written.
        ("ends-early", [n for n in lines if not n.startswith(("~", ".end"))], 5, "the recording ends early", True),
    ]
    for name, content, status, line, kept in cases:
        folder = os.path.join(tools.work, name)
        os.makedirs(folder)
        damaged = os.path.join(folder, name + ".zvr")
        with open(damaged, "w") as f:
            f.writelines(content)
        video = os.path.join(folder, name + ".mp4")
        result = tools.export(damaged, video)
        lines = result.stderr.decode().splitlines()
        check(result.returncode == status, f"{name}: status {result.returncode}: {lines}")
        progress = [n for n in lines[:-1] if n.startswith(f"zorvander: exporting {video}: ")]
        check(lines[-1].startswith(f"zorvander: {damaged}: {line}") and len(progress) == len(lines) - 1,
              f"{name}: printed {lines}")
        check(sorted(os.listdir(folder)) == sorted([name + ".zvr"] + ([name + ".mp4"] if kept else [])),
              f"{name}: the folder holds {os.listdir(folder)}")
        if kept:
            streams, _ = probe(video)
            check(frame_count(video) > 0 and "audio" in streams, f"{name}: the video is not whole")


def test_interrupted(tools):
    """SIGINT or SIGTERM during an export: status 128 + the signal, nothing
    left, the earlier video of that name as it was; also while the last
    frame is held to the end of a game that ended long after it (in a
    dialog), which no game frame comes to break."""
    held = os.path.join(tools.work, "held.zvr")
    with open(os.path.join(tools.fixtures, "window_game.zvr")) as f:
        lines = f.read().splitlines(keepends=True)
    words = lines[-1].split(" ")
    check(words[:2] == [".end", "exit"], f"window_game.zvr ends with {lines[-1]!r}")
    words[4] = str(int(words[4]) + 10 * 3600 * 1000)  # ten hours after the last frame
    with open(held, "w") as f:
        f.write("".join(lines[:-1]) + " ".join(words))

    def first_progress(errors):
        errors.readline()

    def held_to_the_end(errors):
        # The last tenth of the frames takes well under a second here. An
        # export that ends before it is a failure, not an endless wait.
        line = ""
        while "90 %" not in line:
            line = errors.readline().decode()
            check(line, f"the export of {held} ended before 90 %")
        time.sleep(5)

    cases = [
        ("into the first frames", os.path.join(tools.fixtures, "full_game.zvr"), [], signal.SIGINT, first_progress),
        ("into the first frames", os.path.join(tools.fixtures, "full_game.zvr"), [], signal.SIGTERM, first_progress),
        ("the last frame held", held, ["--size", "160x120"], signal.SIGINT, held_to_the_end),
    ]
    for i, (what, recording, options, number, ready) in enumerate(cases):
        what = f"{what}, signal {number}"
        folder = os.path.join(tools.work, f"signal-{i}")
        os.makedirs(folder)
        video = os.path.join(folder, "game.webm")
        with open(video, "w") as f:
            f.write("an earlier video")
        process = subprocess.Popen([tools.game, "--export-video", recording, video, *options],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 60
        while not any(n.startswith(".game.webm.") for n in os.listdir(folder)):
            check(time.monotonic() < deadline and process.poll() is None, f"{what}: the export made no temporary file")
            time.sleep(0.01)
        ready(process.stderr)
        process.send_signal(number)
        try:
            status = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            check(False, f"{what}: the export went on for a minute after the signal")
        errors = process.stderr.read().decode()
        check(status == 128 + number, f"{what}: status {status}")
        check(errors.endswith(" was not written\n") and "interrupted" in errors, f"{what}: {errors!r}")
        check(os.listdir(folder) == ["game.webm"], f"{what}: left {os.listdir(folder)}")
        with open(video) as f:
            check(f.read() == "an earlier video", f"{what}: the earlier video was changed")


def test_error_output_closed(tools):
    """Standard error closed by its reader while the export runs (a pipe
    into `head -1`, a front end that stops reading): the progress is lost,
    the video is not; the export finishes it and leaves nothing else."""
    folder = os.path.join(tools.work, "closed")
    os.makedirs(folder)
    video = os.path.join(folder, "game.webm")
    process = subprocess.Popen([tools.game, "--export-video", os.path.join(tools.fixtures, "full_game.zvr"), video],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = process.stderr.readline().decode()
    process.stderr.close()
    try:
        status = process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure("the export went on for two minutes")
    check(first.startswith(f"zorvander: exporting {video}: "), f"the first line was {first!r}")
    check(status == 0, f"status {status}")
    check(os.listdir(folder) == ["game.webm"], f"left {os.listdir(folder)}")
    streams, duration = probe(video)
    check("audio" in streams and duration > 60, f"the video lasts {duration} s")


def test_command_line(tools):
    """Export options refused before anything is read: status 2, one line."""
    cases = [
        (["--export-video", "game.zvr"], "--export-video needs a recording and a video"),
        (["--export-video", "", "game.webm"], "--export-video needs a recording and a video"),
        (["--size", "800x600"], "--size goes with --export-video"),
        (["--export-video", "a.zvr", "b.webm", "--size", "801x600"],
         "--size needs one WIDTHxHEIGHT, even numbers from 160x120 to 7680x4320"),
        (["--export-video", "a.zvr", "b.webm", "--size", "100x100"],
         "--size needs one WIDTHxHEIGHT, even numbers from 160x120 to 7680x4320"),
        (["--export-video", "a.zvr", "b.webm", "--size", "800x 600"],
         "--size needs one WIDTHxHEIGHT, even numbers from 160x120 to 7680x4320"),
        (["--export-video", "a.zvr", "b.webm", "--size", "-800x600"],
         "--size needs one WIDTHxHEIGHT, even numbers from 160x120 to 7680x4320"),
        (["--export-video", "a.zvr", "b.webm", "--size", "800x600x2"],
         "--size needs one WIDTHxHEIGHT, even numbers from 160x120 to 7680x4320"),
        (["--export-video", "a.zvr", "b.webm", "--size", "800x600", "--size", "800x600"],
         "--size needs one WIDTHxHEIGHT, even numbers from 160x120 to 7680x4320"),
        (["--export-video", "a.zvr", "b.webm", "--watch", "c.zvr"],
         "--export-video cannot be used with --record, --watch or --fullscreen"),
        (["--fullscreen", "--export-video", "a.zvr", "b.webm"],
         "--export-video cannot be used with --record, --watch or --fullscreen"),
    ]
    for arguments, line in cases:
        result = run([tools.game] + arguments, env={"PATH": os.environ.get("PATH", "")})
        check(result.returncode == 2, f"{arguments}: status {result.returncode}")
        check(result.stderr.decode() == f"zorvander: {line} (try 'zorvander --help')\n",
              f"{arguments}: printed {result.stderr.decode()!r}")
    usage = run([tools.game, "--help"]).stdout.decode()
    for text in ("--export-video RECORDING VIDEO", "--size WxH", ".webm", ".mp4", ".mkv"):
        check(text in usage, f"--help does not list {text}")


def test_fixtures(tools):
    """The recordings of 1.02 export, each into one of the containers."""
    cases = [
        ("full_game.zvr", "full_game.mp4", "h264"),
        ("menus_and_dialogs.zvr", "menus_and_dialogs.webm", "vp9"),
        ("window_game.zvr", "window_game.mkv", "vp9"),
        ("window_menu_then_sigint.zvr", "window_menu_then_sigint.webm", "vp9"),
    ]
    for recording, name, codec in cases:
        video = tools.exported(os.path.join(tools.fixtures, recording), os.path.join(tools.work, name))
        streams, duration = probe(video)
        check(streams["video"]["codec_name"] == codec, f"{name}: {streams['video']['codec_name']}")
        check("audio" in streams and duration > 1.0, f"{name}: lasts {duration} s")


def decimal_comma_environment(tools):
    """The environment with a locale whose decimal separator is a comma
    (German, compiled into the test's own folder by localedef)."""
    folder = os.path.join(tools.work, "locales")
    os.makedirs(folder)
    result = run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(folder, "de_DE.UTF-8")])
    env = dict(os.environ, LOCPATH=folder, LC_ALL="de_DE.UTF-8")
    if result.returncode != 0 or run(["locale", "decimal_point"], env=env).stdout.strip() != b",":
        raise Skip("no locale with a decimal comma: localedef cannot compile de_DE "
                   f"(the package locales is missing?): {result.stderr.decode().strip()}")
    return env


def test_locale(tools):
    """A player's locale with a decimal comma changes nothing of the video:
    the same frames (the level summary's accuracy with its point), the same
    sound and the same tags as in the C locale; and a failure once the
    export runs is told in the same words."""
    recording = os.path.join(tools.fixtures, "full_game.zvr")
    texts = run([tools.replay, "--recording", recording, "--screens"]).stdout.decode()
    check('"text":"Accuracy: ' in texts, "the recording shows no level summary")
    environments = {"C": dict(os.environ, LC_ALL="C.UTF-8"), "de_DE": decimal_comma_environment(tools)}
    exported = {}
    for name, env in environments.items():
        folder = os.path.join(tools.work, name)
        os.makedirs(folder)
        video = os.path.join(folder, "video.mkv")
        result = tools.export(recording, video, "--size", "320x240", env=env)
        check(result.returncode == 0, f"export in the locale {name}: status {result.returncode}: "
                                      f"{result.stderr.decode()}")
        frames = run(["ffmpeg", "-v", "error", "-i", video, "-map", "0", "-f", "framemd5", "-"])
        check(frames.returncode == 0, f"ffmpeg reading {video}: {frames.stderr.decode()}")
        tags = run(["ffprobe", "-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "json", video])
        check(tags.returncode == 0, f"ffprobe {video}: {tags.stderr.decode()}")
        limited = tools.export(recording, os.path.join(folder, "limited.mkv"), env=env, preexec_fn=small_files)
        failure = limited.stderr.decode().replace(folder, "FOLDER").splitlines()[-1:]
        exported[name] = (frames.stdout.decode().splitlines(), json.loads(tags.stdout), failure)
    (c_frames, c_tags, c_failure), (de_frames, de_tags, de_failure) = exported["C"], exported["de_DE"]
    differing = [c for c, d in zip(c_frames, de_frames) if c != d and not c.startswith("#")]
    check(len(c_frames) == len(de_frames) and not differing,
          f"with a decimal comma, {len(differing)} frames differ, the first: {differing[:1]}")
    check(c_tags == de_tags, f"with a decimal comma, the tags are {de_tags}, not {c_tags}")
    check(c_failure == ["zorvander: cannot write the video FOLDER/limited.mkv: File too large"],
          f"in the C locale, the file-size limit printed {c_failure}")
    check(de_failure == c_failure, f"in the German locale, the file-size limit printed {de_failure}")


TESTS = {
    "formats": test_formats,
    "lossless_frames": test_lossless_frames,
    "sound": test_sound,
    "failures": test_failures,
    "damaged_recordings": test_damaged_recordings,
    "interrupted": test_interrupted,
    "error_output_closed": test_error_output_closed,
    "command_line": test_command_line,
    "fixtures": test_fixtures,
    "locale": test_locale,
}


def main():
    parser = argparse.ArgumentParser()
    for option in ("--game", "--replay-tool", "--effect-tool", "--frames-tool", "--scripts", "--fixtures", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("test", choices=sorted(TESTS))
    options = parser.parse_args()
    options.work = os.path.join(options.work, options.test)
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    try:
        TESTS[options.test](Tools(options))
    except Failure as failure:
        print(f"FAILED: {options.test}: {failure}", file=sys.stderr)
        return 1
    except Skip as reason:
        print(f"skipped: {options.test}: {reason}")
        return 77
    print(f"passed: {options.test}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
