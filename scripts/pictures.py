#!/usr/bin/env python3
"""The README's pictures and clip, made from scripted games (run by
scripts/pictures.sh, which builds the programs first).

The games of docs/pictures/*.replay are played on the Qt backend offscreen
and recorded (zv-scripted); each picture is a frame of the game's video
chosen from what the replay tool prints of every frame (zv-replay
--recording --screens), painted by the Qt backend (zv-frames); the clip is
the short game exported (zorvander --export-video).

Usage: pictures.py --build DIR --out DIR
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

FPS = 60
CLIP_SIZE = "640x480"
CLIP_LIMIT = 1_000_000  # bytes


def frame_at(ms):
    """The first video frame showing a game frame of that moment."""
    return -(-ms * FPS // 1000)


class Timeline:
    """Every frame of a recording: its moment (ms from the first frame),
    the texts of a screen, the record of a frame of play."""

    def __init__(self, replay, recording):
        out = subprocess.run([replay, "--recording", recording, "--screens"], capture_output=True, check=True).stdout
        records = [json.loads(line) for line in out.decode().splitlines()]
        records = [r for r in records if "end" not in r]
        first = records[0]["nowMs"]
        self.frames = [(r["nowMs"] - first, r) for r in records]

    def screen(self, heading):
        """The middle of the first stretch of frames of the screen with this
        heading."""
        def shows(record):
            texts = [t["text"] for t in record.get("screenTexts", [])]
            return bool(texts) and texts[0] == heading
        stretch = []
        for ms, record in self.frames:
            if shows(record):
                stretch.append(ms)
            elif stretch:
                break
        if not stretch:
            raise SystemExit(f"pictures: the game never shows {heading}")
        return frame_at(stretch[len(stretch) // 2])

    def busiest(self):
        """The frame of play with the most explosions and floating texts,
        then the most mines, charges and submarines, the ship afloat."""
        def things(record):
            lively = sum(len(record.get(k, [])) for k in ("particles", "texts"))
            return 3 * lively + sum(len(record.get(k, [])) for k in ("submarines", "charges", "mines"))
        plays = [(things(r), -ms, ms) for ms, r in self.frames if "session" in r and not r["session"]["sinking"]]
        return frame_at(max(plays)[2])


# The pictures: file, size, the frame of the game's video it shows.
PICTURES = [
    ("title.png", "800x600", lambda t: t.screen("ZORVANDER")),
    ("play.png", "800x600", Timeline.busiest),
    ("summary.png", "800x600", lambda t: t.screen("LEVEL COMPLETED")),
    ("leaderboard.png", "800x600", lambda t: t.screen("GAME LEADERBOARD")),
    ("fullscreen.png", "1920x1080", Timeline.busiest),
]


def record(tools, script, work):
    path = os.path.join(work, os.path.basename(script).replace(".replay", ".zvr"))
    subprocess.run([tools["scripted"], "--record", path, script], check=True)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    tools = {
        "scripted": os.path.join(options.build, "tools/pictures/zv-scripted"),
        "frames": os.path.join(options.build, "tools/pictures/zv-frames"),
        "replay": os.path.join(options.build, "tools/replay/zv-replay"),
        "game": os.path.join(options.build, "app/zorvander"),
    }
    scripts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "pictures")
    os.makedirs(options.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="zv-pictures.") as work:
        game = record(tools, os.path.join(scripts, "game.replay"), work)
        timeline = Timeline(tools["replay"], game)
        for name, size, choose in PICTURES:
            frame = choose(timeline)
            subprocess.run([tools["frames"], game, size, f"{frame}:{os.path.join(options.out, name)}"], check=True)
            print(f"{name}: frame {frame} at {size}")
        clip = record(tools, os.path.join(scripts, "clip.replay"), work)
        video = os.path.join(options.out, "clip.webm")
        subprocess.run([tools["game"], "--export-video", clip, video, "--size", CLIP_SIZE], check=True,
                       stderr=subprocess.DEVNULL)
        size = os.path.getsize(video)
        print(f"clip.webm: {size} bytes at {CLIP_SIZE}")
        if size >= CLIP_LIMIT:
            print(f"pictures: the clip is {size} bytes, more than {CLIP_LIMIT}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
