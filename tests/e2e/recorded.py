#!/usr/bin/env python3
"""End-to-end tests of recorded games: the real game in a real X window
(Xvfb + openbox) played by XTEST keys with --record, the recording replayed
by zv-replay on the headless backend, and watched with --watch, its pace
set by the viewer's keys.

Usage: recorded.py --game PATH --close-helper PATH --replay-tool PATH --artefacts DIR TEST
"""

import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (MENU, game_over_screen, leaderboard_screen, pause_screen,  # noqa: E402
                 play_screen, score_text, ship_centre, start_play, title_screen)
from harness import CONTENT_W, START_TIMEOUT, Failure, log, wait_for  # noqa: E402

# Deadlines of the phases of play, in seconds of a loaded machine.
KILL_AND_RELOAD_TIMEOUT = 240
SHIP_HIT_TIMEOUT = 240


def new_file(path):
    """The path, with the file of an earlier run removed: --record takes no
    existing file."""
    if os.path.exists(path):
        os.remove(path)
    return path


class Replay:
    """zv-replay --recording of a file: its exit status, its play frames'
    sessions, the texts of its other screens, its last line."""

    def __init__(self, tool, path, screens=False):
        args = [tool, "--recording", path] + (["--screens"] if screens else [])
        result = subprocess.run(args, capture_output=True, timeout=300)
        self.status = result.returncode
        self.errors = result.stderr.decode(errors="replace")
        self.sessions, self.screens, self.end, self.mines = [], [], None, []
        for line in result.stdout.decode().splitlines():
            record = json.loads(line)
            if "session" in record:
                self.sessions.append(record["session"])
                self.mines = record.get("mines", [])
            elif "screenTexts" in record:
                self.screens.append([t["text"] for t in record["screenTexts"]])
            else:
                self.end = record

    def killed(self):
        return any(s["subsDestroyed"] > 0 for s in self.sessions)

    def reloaded(self):
        """The stock ran out and was refilled within a level."""
        empty_on = None
        for s in self.sessions:
            if s["depthCharges"] == 0:
                empty_on = s["level"]
            elif empty_on == s["level"] and s["depthCharges"] > 0:
                return True
        return False

    def hit(self):
        return any(s["lives"] < 3 for s in self.sessions)

    def stacked_mines(self):
        """The centres of the last frame's mines that lie on another: mines
        released in turn by a slow submarine rise as one, and on the screen
        they look like one."""
        centres = [(m["x"] + 5, m["y"] + 5) for m in self.mines]
        return [(x, y) for i, (x, y) in enumerate(centres)
                if any(j != i and abs(x - ox) < 6 and abs(y - oy) < 6 for j, (ox, oy) in enumerate(centres))]

    def shown(self, text):
        return any(text in texts for texts in self.screens)


def replay_so_far(s, path):
    """The game so far, from the recording being written (it ends early);
    None while its last line is being written."""
    replay = Replay(s.replay_tool, path)
    if replay.status == 2:
        return None
    if replay.status != 5:
        raise Failure(f"zv-replay of the recording so far ended with {replay.status}: {replay.errors}")
    return replay


def phase(s, timeout, what):
    """The turns of a phase of play: one a loop, while the game runs; fails
    when `what` has not come within timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        if time.monotonic() > deadline:
            raise Failure(f"no {what} within the time allowed")
        s._check_running()
        yield


def sweep_and_drop(s, path):
    """Sweeps the ship left and right with Space held until a submarine is
    destroyed and the stock of charges has run out and been refilled,
    keeping the ship away from the mines while the stock is empty."""
    sweep = e2e.Sweep()
    last_check = time.monotonic()
    for _ in phase(s, KILL_AND_RELOAD_TIMEOUT, "kill and reload"):
        img = s.grab_content()
        if play_screen(img) and stock_empty(img):
            # While the stock reloads every submarine releases mines: out of
            # their way, or their hits could end the game first.
            ship = ship_centre(img)
            e2e.steer(s, ship, safest_column([m for m in mines(img) if m[1] < 200], ship))
            time.sleep(0.05)
        else:
            sweep.step(s)
        if time.monotonic() - last_check > 3:
            last_check = time.monotonic()
            replay = replay_so_far(s, path)
            if replay and replay.killed() and replay.reloaded():
                log("a submarine destroyed and the stock refilled")
                return
            img = s.grab_content()
            if not play_screen(img) and not pause_screen(img):
                # A level summary waits for Return.
                s.press("Return", hold=0.3)


def stock_empty(img):
    """Whether the status bar's gauge of depth charges is empty (a charge
    left fills 9 px or more from x 610)."""
    return img.pixel(611, 575) == e2e.DARK_GREY


def lives_shown(img):
    """The lives the status bar shows: white squares from x 330, 15 apart."""
    return sum(1 for i in range(6) if img.pixel(335 + 15 * i, 579) == e2e.WHITE)


MINE_SPAN = 15  # a mine's circle and spikes, across and down


def mines(img):
    """The mines in the sea, as groups of touching mine pixels: their
    centres (x, y) and whether the group is one mine alone (mines released
    together rise as one cluster, and a cluster takes a life per mine)."""
    pattern, points = bytes(e2e.MINE), []
    for y in e2e.MINE_ROWS:
        row = img.data[y * CONTENT_W * 3:(y + 1) * CONTENT_W * 3]
        i = row.find(pattern)
        while i != -1:
            if i % 3 == 0:
                points.append((i // 3, y))
            i = row.find(pattern, i + 1)
    groups = []
    for x, y in points:
        for group in groups:
            if abs(group[0][0] - x) < 20 and abs(group[0][1] - y) < 20:
                group.append((x, y))
                break
        else:
            groups.append([(x, y)])
    found = []
    for g in groups:
        xs, ys = [x for x, _ in g], [y for _, y in g]
        single = max(xs) - min(xs) < MINE_SPAN + 2 and max(ys) - min(ys) < MINE_SPAN + 2
        found.append((sum(xs) / len(g), sum(ys) / len(g), single))
    return found


# A mine rises 12 px a second: one this far below the mine that hits the
# ship comes two seconds after it, time enough to pause.
HIT_GAP = 24


def in_reach(found, x):
    """The mines in the columns of a hull centred at x (a mine hits when its
    centre is within 45 px of the hull's), highest first."""
    return sorted((m for m in found if abs(m[0] - x) < 50), key=lambda m: m[1])


def hits_alone(found, x):
    """Whether the first mine to reach a hull held at x rises alone, and the
    next comes HIT_GAP px or more after it (a hit does not stop the next)."""
    column = in_reach(found, x)
    return bool(column) and column[0][2] and (len(column) == 1 or column[1][1] - column[0][1] >= HIT_GAP)


def ship_target(found, ship):
    """Where to take the ship from x `ship`: under the highest mine that
    would hit it alone, by a clear way; with none, as far from every mine as
    the sea allows; None to stay."""
    for x, _, _ in sorted(found, key=lambda m: m[1]):
        if hits_alone(found, x) and clear_way(found, ship, x, at_x=False):
            return x
    return safest_column(found, ship)


def clear_way(found, ship, x, at_x=True):
    """Whether the hull can go from x `ship` to x without meeting a mine
    about to reach it, on the way and, with at_x, at x."""
    low, high = min(ship, x) - 50, max(ship, x) + 50
    return not any(low < mx < high and my < 110 and (at_x or abs(mx - x) >= 50) for mx, my, _ in found)


def safest_column(found, ship):
    """The column of the sea farthest from every mine found, if the hull
    can go there from x `ship` by a clear way; else None."""
    column = max(range(60, CONTENT_W - 59, 20),
                 key=lambda c: min((abs(c - mx) for mx, _, _ in found), default=CONTENT_W))
    return column if ship is not None and clear_way(found, ship, column) else None


def about_to_hit(found, ship):
    """Whether a mine is about to reach the hull at x `ship` (its centre),
    alone: the ship then keeps still, so that it meets no other mine after
    the hit."""
    if ship is None:
        return False
    column = in_reach(found, ship)
    return bool(column) and column[0][1] < 110 and hits_alone(found, ship)


def unstacked(found, stacked):
    """The mines found, those on a stack the game's state showed (up to 4 s
    of rising ago: they move straight up) marked as not alone."""
    return [(x, y, single and not any(abs(x - sx) < 6 and sy - 50 < y < sy + 6 for sx, sy in stacked))
            for x, y, single in found]


def steer_over_mines(s, path):
    """Holds the ship under a mine that rises alone until it hits the ship,
    then pauses at once, before another mine can."""
    last_check, stacked = 0, []
    for _ in phase(s, SHIP_HIT_TIMEOUT, "ship hit"):
        if time.monotonic() - last_check > 2:
            last_check = time.monotonic()
            replay = replay_so_far(s, path)
            if replay and replay.hit():
                log("the ship was hit; a pause by P")
                s.press("p")
                return
            if replay:
                stacked = replay.stacked_mines()
        img = s.grab_content()
        if play_screen(img) and lives_shown(img) < 3:
            log("a life lost; a pause by P")
            s.press("p")
            return
        if play_screen(img):
            found, ship = unstacked(mines(img), stacked), ship_centre(img)
            if not about_to_hit(found, ship):
                e2e.steer(s, ship, ship_target(found, ship) if found and ship is not None else None)
        elif not pause_screen(img):
            s.press("Return", hold=0.3)


def settle(s):
    """Play, and the wreck's sinking over: the ship is shown again."""
    s.wait_content(lambda img: play_screen(img) and ship_centre(img) is not None,
                   "the ship back on the surface", timeout=60)


def test_record_replay_watch(s):
    """A real game recorded, replayed exactly by the tool, watched to the
    same final score, and the watching ended by Escape and by the close
    button."""
    path = new_file(os.path.join(s.artefacts, "recorded.zvr"))
    leaderboard = s.leaderboard_file()
    s.launch(["--record", path])
    start_play(s)
    sweep_and_drop(s, path)
    # Paused from the ship hit on: no other mine can reach it meanwhile.
    steer_over_mines(s, path)
    s.wait_content(pause_screen, "the pause screen")

    log("a menu command: Show Leaderboard")
    s.choose_menu_item(*MENU["leaderboard"])
    s.wait_content(leaderboard_screen, "the leaderboard screen")
    s.press("Return")
    s.wait_content(pause_screen, "the pause screen after the leaderboard")

    log("a dialog: Clear High Scores, Yes, then the notice")
    # The game stands still from the menu's opening to the notice's closing:
    # watched, that time gives way to the dialog's caption.
    dialogs_started = time.monotonic()
    s.choose_menu_item(*MENU["clear-scores"])
    question = s.wait_dialog()
    s.press("y")
    s.wait_dialog_closed(question)
    notice = s.wait_dialog()
    s.press("Return")
    s.wait_dialog_closed(notice)
    dialogs_took = time.monotonic() - dialogs_started
    wait_for(lambda: os.path.exists(leaderboard), "the cleared leaderboard to be written", timeout=10)
    wait_for(s.has_focus, "the game window to have the focus again")
    s.wait_content(pause_screen, "the pause screen after the dialogs")
    s.press("p")
    settle(s)

    final = s.grab_content()
    if not play_screen(final):
        raise Failure("the last screen of the recorded game is not play")
    s.screenshot("recorded-final.png")
    e2e.escape_ends_game(s)

    with open(path, "rb") as f:
        lines = f.read().decode().splitlines()
    log(f"the recording: {os.path.getsize(path)} bytes, {len(lines)} lines")
    if not lines[-1].startswith(".end exit 0 "):
        raise Failure(f"the recording ends with {lines[-1]!r}")

    replay = Replay(s.replay_tool, path, screens=True)
    if replay.status != 0 or replay.errors or not replay.end or replay.end.get("end") != "exit":
        raise Failure(f"zv-replay --recording ended with {replay.status}, {replay.end}: {replay.errors}")
    missing = [what for what, seen in (
        ("a kill", replay.killed()), ("a reload", replay.reloaded()), ("a ship hit", replay.hit()),
        ("the pause screen", replay.shown("GAME PAUSED")),
        ("the leaderboard screen", replay.shown("GAME LEADERBOARD")),
        ("the answer Yes", any(" Y1" in line for line in lines)),
        ("a menu command", any(" em" in line for line in lines)),
    ) if not seen]
    if missing:
        raise Failure(f"the replayed game lacks {', '.join(missing)}")
    score = replay.sessions[-1]["score"]
    log(f"replayed to the end, every digest equal; final score {score}")
    if score <= 0:
        raise Failure("the final score of the replay is 0")

    # Watching: at the recorded pace, the leaderboard left alone; the last
    # play screen shows the recorded game's final score.
    os.remove(leaderboard)
    s.launch(["--watch", path])
    last = None
    started = time.monotonic()
    while s.process.poll() is None:
        try:
            img = s.grab_content()
        except Failure:
            continue
        if play_screen(img):
            last = img
        # Grabbing costs the machine more than the game does: not too often.
        time.sleep(0.3)
    took = time.monotonic() - started
    with open(os.path.join(s.artefacts, f"{s.name}.game.stderr"), "rb") as f:
        errors = f.read()
    if s.process.returncode != 0 or errors:
        raise Failure(f"the watching ended with {s.process.returncode}: {errors[:300]!r}")
    recorded_ms = replay.end["nowMs"]
    log(f"watched in {took:.1f} s; the recorded game lasted {recorded_ms / 1000:.1f} s, "
        f"{dialogs_took:.1f} s of it in the dialogs")
    if took < (recorded_ms / 1000 - dialogs_took) * 0.9:
        raise Failure(f"the watching took {took:.1f} s, faster than the recorded pace")
    if last is None or score_text(last) != score_text(final):
        raise Failure("the watched game's last play screen does not show the recorded final score")
    if os.path.exists(leaderboard):
        raise Failure("watching wrote the leaderboard")

    # The viewer ends the watching, whatever the recorded game does.
    for what, end in (("Escape", lambda: s.key_down("Escape")),
                      ("the close button", lambda: s.close_request(s.window))):
        log(f"watching ended by {what}")
        s.launch(["--watch", path])
        s.wait_content(lambda img: title_screen(img) or play_screen(img), "the watched game")
        end()
        try:
            e2e.expect_exit_zero(s)
        finally:
            s.key_up("Escape")
        if os.path.getsize(os.path.join(s.artefacts, f"{s.name}.game.stderr")):
            raise Failure(f"watching ended by {what} printed something")


def test_record_ways_out(s):
    """Every way out of the recorded game finishes the recording, which
    then replays to the same end."""
    def sigterm(s):
        s.process.send_signal(signal.SIGTERM)

    def about_then_sigterm(s):
        s.choose_menu_item(*MENU["about"])
        s.wait_dialog()
        s.process.send_signal(signal.SIGTERM)

    def menu_then_sigint(s):
        s.open_menu(e2e.menu_title("new-game"))
        s.process.send_signal(signal.SIGINT)

    def escape(s):
        s.key_down("Escape")

    cases = [
        ("the close button on the title", False, lambda s: s.close_request(s.window), ""),
        ("Ctrl+Q during play", True, lambda s: s.press_chord("ctrl", "q"), ""),
        ("Escape during play", True, escape, ""),
        ("SIGTERM during play", True, sigterm, ""),
        ("SIGTERM with the About box open", True, about_then_sigterm, ""),
        ("SIGINT with the Game menu open", True, menu_then_sigint, ""),
    ]
    for i, (what, play, way, within) in enumerate(cases):
        log(what)
        path = new_file(os.path.join(s.artefacts, f"way-out-{i}.zvr"))
        s.launch(["--record", path])
        if play:
            start_play(s)
        else:
            s.wait_content(title_screen, "the title screen")
        way(s)
        try:
            e2e.expect_exit_zero(s)
        finally:
            s.key_up("Escape")
        with open(path, "rb") as f:
            last = f.read().decode().splitlines()[-1]
        if not last.startswith(".end exit 0 ") or not last.endswith(within) or (not within and " in " in last):
            raise Failure(f"{what}: the recording ends with {last!r}")
        replay = Replay(s.replay_tool, path)
        if replay.status != 0 or replay.errors or not replay.end or \
                replay.end.get("end") != "exit" or replay.end.get("status") != 0:
            raise Failure(f"{what}: zv-replay --recording ended with {replay.status}, {replay.end}: {replay.errors}")


# How long the game watched at eight times is played for: long enough that
# eight times and once differ by far more than a loaded machine's start-up.
SHORT_GAME_SECONDS = 24


def watched_length(s, path):
    """Seconds from the recording's first frame to its last on the recorded
    clock, as zv-replay shows them: the watching's length at its pace, for
    a game without dialogs."""
    result = subprocess.run([s.replay_tool, "--recording", path, "--screens"], capture_output=True, timeout=300)
    if result.returncode != 0:
        raise Failure(f"zv-replay --recording {path} ended with {result.returncode}: {result.stderr[:300]!r}")
    moments = [record["nowMs"] for record in map(json.loads, result.stdout.decode().splitlines())
               if "present" in record]
    return (moments[-1] - moments[0]) / 1000


# How long the recorded game stays on its title screen: watched at twice
# the pace it still shows for long enough that a loaded machine's grabs
# see it (half a second of title is gone before a slow grab comes back).
TITLE_SECONDS = 3


def record_short_game(s, path):
    """A game of about SHORT_GAME_SECONDS left to itself after
    TITLE_SECONDS on the title screen, recorded."""
    s.launch(["--record", path])
    s.wait_content(title_screen, "the title screen")
    time.sleep(TITLE_SECONDS)
    start_play(s)
    time.sleep(SHORT_GAME_SECONDS)
    e2e.escape_ends_game(s)


def started_over(s):
    """The watched game's title screen again, in the window of the process
    run anew (X may give it the id the old one had)."""
    s.window = s._find_window()
    return s.window is not None and title_screen(s.grab_content())


def watched_at(s, started, length, speed, what):
    """The watching of short-game.zvr, titled with its name, ends with
    status 0 after about length / speed seconds from started."""
    e2e.expect_title(s, "ZORVANDER v1.02 - watching short-game.zvr")
    if s.wait_exit(timeout=length * 2) != 0:
        raise Failure(f"{what}: the watching ended with status {s.exit_status}")
    took = time.monotonic() - started
    log(f"{what} in {took:.1f} s")
    if not length / speed * 0.8 <= took <= length / speed + 3:
        raise Failure(f"{what} in {took:.1f} s, not about {length / speed:.1f} s")


def test_watch_like_a_video(s):
    """Watching like a video: the title names the file, Right pressed three
    times watches the game at eight times its pace, and Home starts it over
    from the title screen in a new window at the same place, at the speed
    the viewer chose."""
    path = new_file(os.path.join(s.artefacts, "short-game.zvr"))
    record_short_game(s, path)
    length = watched_length(s, path)
    log(f"a game of {length:.1f} s recorded")

    s.launch(["--watch", path])
    started = time.monotonic()
    for _ in range(3):
        s.press("Right", hold=0.05)
    watched_at(s, started, length, 8, "watched at eight times")

    s.launch(["--watch", path])
    place = s.geometry()
    s.wait_content(play_screen, "play, watched")
    s.press("Right", hold=0.05)
    s.press("Home", hold=0.05)
    restarted = time.monotonic()
    wait_for(lambda: started_over(s), "the title screen again: the watching started over", START_TIMEOUT)
    s.screenshot("watch-started-over.png")
    if s.geometry() != place:
        raise Failure(f"started over at {s.geometry()}, the watching was at {place}")
    watched_at(s, restarted, length, 2, "started over, watched at twice the pace")


TESTS = {
    "record_replay_watch": test_record_replay_watch,
    "record_ways_out": test_record_ways_out,
    "watch_like_a_video": test_watch_like_a_video,
}


if __name__ == "__main__":
    sys.exit(e2e.run(TESTS, start_game=False))
