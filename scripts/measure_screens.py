#!/usr/bin/env python3
"""What the game costs while it waits, measured in a real X window.

    measure_screens.py cpu-share --build DIR [--game PATH] [--seconds S] [--no-game-over] [--no-reference] [--no-sound-server]
    measure_screens.py startup   --build DIR [--game PATH]... [--rounds N] [--no-sound-server]
    measure_screens.py present-cost --build DIR [--area WxH]... [--seconds S]

They run a private Xvfb with openbox (tests/e2e/harness.py) and, when
`pulseaudio` is installed, a private sound server with a null sink, so the
sound engine runs on a real output as on a desktop (without one, the audio
library falls back to its null device, which also runs a thread). They
print figures and judge nothing. Called by scripts/cpu-share.sh and
scripts/startup-time.sh.

cpu-share: the game's CPU share of one core on the title, play (level 1
after its grace period: the ship and five submarines), pause, leaderboard
and game-over screens, each taken from the process's own CPU time
(/proc/PID/stat) over S seconds after a settling second, with its wakeups
(voluntary context switches of all its threads), the X server's share and
the sound server's; the watching of a recorded game (a fixture of the
tests, its caption over every frame); then the same for a bare Qt window
of the same size, waiting and presenting 60 unchanging frames a second.

present-cost: what presenting a rectangle of each size 60 times a second
costs the bare window and the X server, through Qt's repaint and put
straight on the X window as the game puts a frame that changes little
(platform/qt/x_window.h): where one way becomes dearer than the other.

startup: for each game given (--game several times) and the bare window in
turns, exec to the window mapped and to its first frame drawn (the title
screen's background at the bottom-left corner), and the CPU time the main
thread had used when the window was mapped (which other programs' load does
not lengthen, though it counts what the game did after showing the window
until the window system mapped it), over N rounds after one round of
warming up; medians and quartiles side by side.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import e2e  # noqa: E402
from harness import Failure, Session, log, wait_for  # noqa: E402
from harness import _stop as stop  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
WATCHED = os.path.join(ROOT, "tests", "recording", "fixtures", "full_game.zvr")  # a game of 40 s and more
GRACE_SECONDS = 2.0  # no mine is released before the grace period of a level ends
LOSE_DEADLINE = 420  # seconds of steering onto mines before giving up on a game over


# ---------------------------------------------------------------- process figures

def cpu_ticks(pid):
    """User and system time of the whole process (ended threads included)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def switches(pid):
    """Voluntary context switches of the live threads, and their number."""
    total, threads = 0, 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
            threads += 1
        except FileNotFoundError:
            pass
    return total, threads


def measure(pid, seconds, servers):
    """CPU share of one core (%), wakeups per second and threads of pid over
    seconds, and the share (%) of each of the servers' pids (the X server,
    the sound server when one runs; None for none)."""
    ticks0, (woken0, _) = cpu_ticks(pid), switches(pid)
    servers0 = [cpu_ticks(server) if server else 0 for server in servers]
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    ticks1, (woken1, threads) = cpu_ticks(pid), switches(pid)
    shares = [100.0 * (cpu_ticks(server) - before) / CLOCK_TICKS / elapsed if server else None
              for server, before in zip(servers, servers0)]
    share = 100.0 * (ticks1 - ticks0) / CLOCK_TICKS / elapsed
    return (share, (woken1 - woken0) / elapsed, threads, *shares)


def servers_of(s, server):
    """The pids measured beside the program: the X server, the sound server."""
    return [s.xvfb.pid, server.pid if server else None]


# ---------------------------------------------------------------- the sound server

def start_sound_server(session, enabled):
    """A private PulseAudio server with a null sink in the session's runtime
    folder, or None when not wanted or not installed. Like a desktop's, it
    suspends its sink once no stream has played for a few seconds."""
    if not enabled or shutil.which("pulseaudio") is None:
        return None
    env = dict(session.env)
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--load=module-null-sink", "--load=module-native-protocol-unix",
         "--load=module-suspend-on-idle"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    socket = os.path.join(env["XDG_RUNTIME_DIR"], "pulse", "native")
    wait_for(lambda: server.poll() is None and os.path.exists(socket), "the sound server's socket", 30)
    return server


def sound_name(server):
    return ("a private PulseAudio server with a null sink" if server
            else "no sound server (the audio library's null device)")


# ---------------------------------------------------------------- screens

def settle_and_measure(s, name, args, server, rows):
    time.sleep(args.settle)
    log(f"measuring {name} for {args.seconds:g} s")
    rows.append((name,) + measure(s.process.pid, args.seconds, servers_of(s, server)))


def lose_the_game(s):
    """Steers the ship under the rising mines until the last life is lost;
    True once the name box is up, False after the deadline."""
    deadline = time.monotonic() + LOSE_DEADLINE
    while time.monotonic() < deadline:
        if [w for w in s.visible_windows() if w != s.window]:
            return True
        img = s.grab_content()
        if e2e.play_screen(img):
            ship, mine = e2e.ship_centre(img), e2e.highest_mine(img)
            if ship is not None and mine is not None and abs(mine - ship) > 12:
                key = "Right" if mine > ship else "Left"
                s.key_down(key)
                time.sleep(min(0.3, abs(mine - ship) / 800))
                s.key_up(key)
        elif not e2e.game_over_screen(img):
            s.press("Return", hold=0.3)  # a level summary
    return False


def game_screens(s, args, server, rows):
    s.wait_content(e2e.title_screen, "the title screen")
    settle_and_measure(s, "title", args, server, rows)

    s.press("Return", hold=0.3)
    s.wait_content(e2e.play_screen, "play")
    time.sleep(GRACE_SECONDS)
    settle_and_measure(s, "play (level 1, quiet)", args, server, rows)

    s.press("p")
    s.wait_content(e2e.pause_screen, "the pause screen")
    settle_and_measure(s, "pause", args, server, rows)

    s.choose_menu_item(*e2e.MENU["leaderboard"])
    s.wait_content(e2e.leaderboard_screen, "the leaderboard screen")
    settle_and_measure(s, "leaderboard", args, server, rows)
    s.press("Return")
    s.wait_content(e2e.pause_screen, "the pause screen again")

    if args.no_game_over:
        return
    s.press("p")
    s.wait_content(e2e.play_screen, "play again")
    if not lose_the_game(s):
        rows.append(("game over (not reached)", None, None, None, None, None))
        return
    box = s.wait_dialog()
    s.x(["xdotool", "type", "--delay", "60", "cpu share"])
    s.press("Return")
    s.wait_dialog_closed(box)
    s.wait_content(e2e.game_over_screen, "the game-over screen")
    settle_and_measure(s, "game over", args, server, rows)


def watching_row(s, args, server, rows):
    """The game started again, watching a recorded game at its pace."""
    stop(s.process)
    s.launch(["--watch", WATCHED])
    settle_and_measure(s, "watching a recorded game", args, server, rows)


def bare_window_row(s, args, server, name, options, rows):
    """Runs the bare window with the options and measures it."""
    process = subprocess.Popen([args.bare_window, *options], env=s.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL)
    try:
        wait_for(lambda: s.x(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                             check=False).stdout.strip(), f"the {name} to be mapped", 60)
        time.sleep(args.settle)
        log(f"measuring the {name} for {args.seconds:g} s")
        rows.append((name,) + measure(process.pid, args.seconds, servers_of(s, server)))
    finally:
        stop(process)


def bare_window_rows(s, args, server, size, rows):
    for name, extra in (("bare Qt window, waiting", []), ("bare Qt window, 60 frames/s", ["--frames"])):
        bare_window_row(s, args, server, name, ["--size", size, *extra], rows)


def print_rows(title, rows, server, label="screen", width=30):
    print(title)
    header = f"{label:<{width}} {'CPU share':>10} {'wakeups/s':>10} {'threads':>8} {'X server':>10}"
    if server:
        header += f" {'sound server':>13}"
    print(header)
    for name, share, woken, threads, x_share, server_share in rows:
        if share is None:
            print(f"{name:<{width}} {'-':>10}")
            continue
        line = f"{name:<{width}} {share:>8.1f} % {woken:>10.0f} {threads:>8} {x_share:>8.1f} %"
        if server:
            line += f" {server_share:>11.1f} %"
        print(line)


def cpu_share(args):
    with tempfile.TemporaryDirectory(prefix="zv-measure-") as artefacts:
        with Session(args.game, artefacts, "cpu-share", start_game=False) as s:
            server = start_sound_server(s, args.sound_server)
            try:
                s.launch()
                _, _, width, height = s.geometry()
                rows = []
                game_screens(s, args, server, rows)
                watching_row(s, args, server, rows)
                stop(s.process)
                if args.reference:
                    bare_window_rows(s, args, server, f"{width}x{height}", rows)
            finally:
                stop(server)
    print()
    print_rows(f"CPU share of one core over {args.seconds:g} s per screen, after {args.settle:g} s of settling\n"
               f"(Xvfb with openbox; sound: {sound_name(server)}; load average {load_average()})",
               rows, server)


def present_cost(args):
    """The bare window presenting a rectangle of each size 60 times a second,
    through Qt's repaint and put straight on the X window, in turns."""
    rows = []
    with tempfile.TemporaryDirectory(prefix="zv-measure-") as artefacts:
        with Session(args.game, artefacts, "present-cost", start_game=False) as s:
            for area in args.areas:
                width, height = (int(v) for v in area.split("x"))
                kib = width * height * 4 / 1024
                for how, extra in (("Qt's repaint", []), ("put", ["--put"])):
                    bare_window_row(s, args, None, f"{area} ({kib:.0f} KiB), {how}",
                                    ["--frames", "--area", area, *extra], rows)
    print()
    print_rows(f"A bare Qt window presenting a rectangle 60 times a second, CPU share of one core over "
               f"{args.seconds:g} s each\n(Xvfb with openbox; load average {load_average()})",
               rows, None, label="rectangle, presented by", width=36)


# ---------------------------------------------------------------- start-up

def time_start(s, program, colour_args):
    """(mapped, drawn, main thread's CPU at the map) in ms, and the size."""
    out = s.x([s.map_timer, *colour_args, *program], timeout=60).stdout.decode().split()
    # mapped MS drawn MS size WxH main-thread-cpu MS
    return (float(out[1]), float(out[3]), float(out[7])), out[5]


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def quartiles(values):
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], statistics.median(values), q[2]


def startup(args):
    """Every game given and the bare window, in turns (the order rotating
    from round to round), so all meet the same load."""
    with tempfile.TemporaryDirectory(prefix="zv-measure-") as artefacts:
        with Session(args.games[0], artefacts, "startup", start_game=False) as s:
            s.map_timer = args.map_timer
            server = start_sound_server(s, args.sound_server)
            try:
                _, size = time_start(s, [args.games[0]], [])  # warming up; the window's size
                programs = [[game] for game in args.games] + [[args.bare_window, "--size", size]]
                for program in programs[1:]:
                    time_start(s, program, [])
                loads = [load_average()]
                times = [[] for _ in programs]
                for round_ in range(args.rounds):
                    for i in range(len(programs)):
                        k = (i + round_) % len(programs)
                        times[k].append(time_start(s, programs[k], [])[0])
                    log(f"round {round_ + 1}: " + ", ".join(str(t[-1]) for t in times))
                loads.append(load_average())
            finally:
                stop(server)
    cores = len(os.sched_getaffinity(0))
    print()
    print(f"Start-up over {args.rounds} rounds (after one warming up), milliseconds from exec: medians\n"
          f"(quartiles); Xvfb with openbox; window {size}; sound: {sound_name(server)};\n"
          f"load average {loads[0]} before, {loads[1]} after ({cores} cores: above {cores}, other programs wait for a core)")
    names = [f"game {i + 1}" if len(args.games) > 1 else "game" for i in range(len(args.games))]
    for i, game in enumerate(args.games):
        print(f"{names[i]}: {game}")
    print(f"{'':<30}" + "".join(f"{name:>22}" for name in names + ["bare Qt window"]) +
          "".join(f"{'ratio ' + name:>14}" for name in names))
    for index, what in ((0, "window mapped"), (1, "first frame drawn"),
                        (2, "main thread's CPU at the map")):
        q = [quartiles([t[index] for t in series]) for series in times]
        cells = "".join(f"{m:>9.1f} ({a:.0f}-{b:.0f})".rjust(22) for a, m, b in q)
        ratios = "".join(f"{g[1] / q[-1][1]:>14.2f}" for g in q[:-1])
        print(f"{what:<30}{cells}{ratios}")


# ---------------------------------------------------------------- main

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("what", choices=["cpu-share", "startup", "present-cost"])
    parser.add_argument("--build", required=True, help="the build folder holding the game and the helpers")
    parser.add_argument("--game", action="append", dest="games",
                        help="another game binary to measure (an earlier build, say); startup takes several")
    parser.add_argument("--seconds", type=float, default=12.0, help="measuring time per screen")
    parser.add_argument("--settle", type=float, default=1.0, help="settling time before each measurement")
    parser.add_argument("--rounds", type=int, default=21, help="start-up rounds")
    parser.add_argument("--no-game-over", action="store_true", help="skip losing a game (minutes)")
    parser.add_argument("--area", action="append", dest="areas",
                        help="present-cost: a rectangle's size, WxH (several times)")
    parser.add_argument("--no-reference", dest="reference", action="store_false",
                        help="leave out the bare window")
    parser.add_argument("--no-sound-server", dest="sound_server", action="store_false",
                        help="no private PulseAudio server even when it is installed")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    args.games = [os.path.abspath(g) for g in args.games] if args.games else [os.path.join(build, "app", "zorvander")]
    args.game = args.games[0]
    args.bare_window = os.path.join(build, "tools", "measure", "zv-bare-window")
    args.map_timer = os.path.join(build, "tools", "measure", "zv-map-timer")
    for path in (*args.games, args.bare_window, args.map_timer):
        if not os.access(path, os.X_OK):
            print(f"measure_screens.py: {path} is missing; build it first", file=sys.stderr)
            return 2
    try:
        e2e.load_menus(os.path.join(build, "tools", "replay", "zv-replay"))
        if args.what == "present-cost":
            args.areas = args.areas or ["160x80", "320x200", "512x384", "640x480", "800x600"]
            present_cost(args)
        else:
            cpu_share(args) if args.what == "cpu-share" else startup(args)
    except Failure as error:
        print(f"measure_screens.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
