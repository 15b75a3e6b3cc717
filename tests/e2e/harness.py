"""A private X display for driving the game binary like a person would.

Session starts Xvfb on a free display, openbox as its window manager, then the
game with a fresh home folder. Every wait is on a condition (a window mapped,
a pixel colour reached, the process ended) with a generous deadline, and only
the processes started here are stopped, by their ids.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN_W, SCREEN_H = 1280, 1024
CONTENT_W, CONTENT_H = 800, 600
# Qt's scaling and density as the desktop running the tests may set them:
# the game in the private display takes that display's own.
QT_SCALING = ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
              "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI")

# Deadlines in seconds; a loaded CI machine is slow.
START_TIMEOUT = 60
STEP_TIMEOUT = 30
EXIT_TIMEOUT = 20


class Failure(Exception):
    pass


def _run(args, env=None, timeout=30, check=True, data=None):
    result = subprocess.run(args, env=env, input=data, capture_output=True, timeout=timeout)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed ({result.returncode}): "
                      f"{result.stderr.decode(errors='replace').strip()}")
    return result


_T0 = time.monotonic()


def log(message):
    """A time-stamped line of the test's progress (shown when it fails)."""
    print(f"[{time.monotonic() - _T0:7.2f}] {message}", flush=True)


def wait_for(condition, what, timeout=STEP_TIMEOUT, interval=0.1):
    """Polls condition() until it returns a true value, which is returned."""
    start = time.monotonic()
    deadline = start + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                log(f"{what}: after {time.monotonic() - start:.2f} s")
                return value
        except Failure as error:
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(interval)


def _stop(process, grace=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace)


class Image:
    """An RGB grab of a rectangle of the screen."""

    def __init__(self, data, x, y, width, height):
        self.data, self.x, self.y, self.width, self.height = data, x, y, width, height

    def pixel(self, x, y):
        """The (r, g, b) at (x, y), relative to the grabbed rectangle."""
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, colour, x0=0, y0=0, x1=None, y1=None):
        """How many pixels of the rectangle [x0, x1) x [y0, y1) have the colour."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        r0, g0, b0 = colour
        n = 0
        for y in range(y0, y1):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            n += sum(1 for r, g, b in zip(row[0::3], row[1::3], row[2::3])
                     if r == r0 and g == g0 and b == b0)
        return n

    def fraction(self, colour, x0=0, y0=0, x1=None, y1=None):
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        return self.count(colour, x0, y0, x1, y1) / ((x1 - x0) * (y1 - y0))


class Session:
    def __init__(self, game, artefacts, name, start_game=True, screen=(SCREEN_W, SCREEN_H)):
        self.game = game
        self.screen = screen
        self.artefacts = artefacts
        self.name = name
        self.start_game = start_game
        self.xvfb = self.openbox = self.process = None
        self.home = None
        self.window = None
        self.env = None
        self.exit_status = None

    # ------------------------------------------------------------ start/stop

    def __enter__(self):
        try:
            self.home = tempfile.mkdtemp(prefix="zv-e2e-home-")
            runtime = os.path.join(self.home, "runtime")
            os.mkdir(runtime, 0o700)
            self._start_xvfb()
            self.env = dict(os.environ)
            for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "XAUTHORITY", *QT_SCALING):
                self.env.pop(name, None)
            self.env.update(DISPLAY=f":{self.display}", HOME=self.home, XDG_RUNTIME_DIR=runtime,
                            XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
            self._start_openbox()
            if self.start_game:
                self.launch()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for attr in ("process", "openbox", "xvfb"):
            try:
                _stop(getattr(self, attr))
            except Exception:
                pass
        for log in getattr(self, "_logs", []):
            log.close()
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
        return False

    def _free_display(self, start):
        n = start
        while os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            n += 1
        return n

    @staticmethod
    def _lock_owner(display):
        """The process id the display's lock file names, or None."""
        try:
            with open(f"/tmp/.X{display}-lock") as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def _start_xvfb(self):
        candidate = 90 + os.getpid() % 50
        for _ in range(20):
            candidate = self._free_display(candidate)
            log = open(os.path.join(self.artefacts, f"{self.name}.xvfb.log"), "wb")
            self._logs = getattr(self, "_logs", []) + [log]
            self.xvfb = subprocess.Popen(
                ["Xvfb", f":{candidate}", "-screen", "0", f"{self.screen[0]}x{self.screen[1]}x24",
                 "-nolisten", "tcp", "-noreset"],
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            self.display = candidate
            env = dict(os.environ, DISPLAY=f":{candidate}")
            deadline = time.monotonic() + START_TIMEOUT
            while time.monotonic() < deadline and self.xvfb.poll() is None:
                if os.path.exists(f"/tmp/.X11-unix/X{candidate}") and \
                        _run(["xdpyinfo"], env=env, check=False).returncode == 0:
                    # The server answering may be another one that took the
                    # display first: ours then ends without it.
                    if self._lock_owner(candidate) == self.xvfb.pid:
                        return
                    break
                time.sleep(0.1)
            # Lost a race for that display, or the server is stuck: try the next one.
            _stop(self.xvfb)
            candidate += 1
        raise Failure("could not start Xvfb on a free display")

    def _start_openbox(self):
        log = open(os.path.join(self.artefacts, f"{self.name}.openbox.log"), "wb")
        self._logs.append(log)
        self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

        def running():
            if self.openbox.poll() is not None:
                raise Failure("openbox ended")
            out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
            return b"window id" in out
        wait_for(running, "openbox to manage the screen", START_TIMEOUT)

    def launch(self, args=()):
        """Starts the game (with the given arguments) and waits for its window."""
        self._stdout = open(os.path.join(self.artefacts, f"{self.name}.game.stdout"), "wb")
        self._stderr = open(os.path.join(self.artefacts, f"{self.name}.game.stderr"), "wb")
        self._logs += [self._stdout, self._stderr]
        self.process = subprocess.Popen([self.game, *args], env=self.env, cwd=self.home, stdout=self._stdout,
                                        stderr=self._stderr, stdin=subprocess.DEVNULL)
        self.window = wait_for(self._find_window, "the game window to be mapped", START_TIMEOUT)
        wait_for(self.has_focus, "the game window to have the keyboard focus", START_TIMEOUT)

    # ------------------------------------------------------------ X helpers

    def x(self, args, check=True, timeout=30):
        return _run(args, env=self.env, check=check, timeout=timeout)

    def _check_running(self):
        if self.process.poll() is not None:
            raise Failure(f"the game ended unexpectedly with status {self.process.returncode}")

    def visible_windows(self):
        """The visible top-level windows of the game's process."""
        out = self.x(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                     check=False).stdout.decode()
        return [int(w) for w in out.split()]

    def _find_window(self):
        self._check_running()
        for wid in self.visible_windows():
            name = self.window_name(wid)
            if name.startswith("ZORVANDER"):
                return wid
        return None

    def window_name(self, wid=None):
        out = self.x(["xdotool", "getwindowname", str(wid or self.window)], check=False).stdout
        return out.decode(errors="replace").strip()

    def geometry(self, wid=None):
        """(x, y, width, height) of a window's client area on the screen."""
        out = self.x(["xwininfo", "-id", str(wid or self.window)]).stdout.decode()
        values = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("w", "Width"), ("h", "Height")):
            match = re.search(rf"^\s*{label}:\s*(-?\d+)", out, re.M)
            if not match:
                raise Failure(f"xwininfo gave no {label}: {out}")
            values[key] = int(match.group(1))
        return values["x"], values["y"], values["w"], values["h"]

    def content_origin(self):
        """The top-left corner of the 800 x 600 content area: the bottom of
        the client area, under the menu bar."""
        x, y, w, h = self.geometry()
        return x, y + h - CONTENT_H

    def has_focus(self, wid=None):
        self._check_running()
        out = self.x(["xdotool", "getwindowfocus"], check=False).stdout.decode().strip()
        return out.isdigit() and int(out) == (wid or self.window)

    def grab(self, x=0, y=0, width=None, height=None):
        width = self.screen[0] if width is None else width
        height = self.screen[1] if height is None else height
        data = self.x(["import", "-silent", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                       "+repage", "-depth", "8", "rgb:-"]).stdout
        if len(data) != width * height * 3:
            raise Failure(f"a grab of {width}x{height} gave {len(data)} bytes")
        return Image(data, x, y, width, height)

    def grab_content(self):
        x, y = self.content_origin()
        return self.grab(x, y, CONTENT_W, CONTENT_H)

    def screenshot(self, name, wid=None):
        """Saves the client area of the window (menu bar included) as a PNG."""
        x, y, w, h = self.geometry(wid)
        path = os.path.join(self.artefacts, name)
        self.x(["import", "-silent", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", path])
        return path

    def wait_content(self, condition, what, timeout=STEP_TIMEOUT):
        """Waits until condition(image of the content area) holds."""
        def check():
            self._check_running()
            return condition(self.grab_content())
        try:
            return wait_for(check, what, timeout, interval=0.2)
        except Failure:
            try:
                self.screenshot(f"{self.name}.failure.png")
            except Failure:
                pass
            raise

    # ------------------------------------------------------------ input

    def key_down(self, *keys):
        self.x(["xdotool", "keydown", *keys])

    def key_up(self, *keys):
        self.x(["xdotool", "keyup", *keys])

    def press(self, key, hold=0.15):
        """Presses and releases a key through XTEST, held long enough for
        the game's frame loop to see it down."""
        log(f"press {key}")
        self.key_down(key)
        time.sleep(hold)
        self.key_up(key)

    def press_chord(self, modifier, key, hold=0.15):
        log(f"press {modifier}+{key}")
        self.key_down(modifier)
        log(f"press {key}")
        self.key_down(key)
        time.sleep(hold)
        self.key_up(key)
        self.key_up(modifier)

    def click(self, x, y):
        log(f"click at {x}, {y}")
        self.x(["xdotool", "mousemove", str(x), str(y)])

        def arrived():
            out = self.x(["xdotool", "getmouselocation"]).stdout.decode()
            return f"x:{x} y:{y} " in out + " "
        wait_for(arrived, "the pointer to reach the spot")
        self.x(["xdotool", "click", "1"])

    def focus_game(self):
        if not self.has_focus():
            self.x(["xdotool", "windowactivate", "--sync", str(self.window)], check=False)
        wait_for(self.has_focus, "the game window to have the keyboard focus")

    # ------------------------------------------------------------ menus

    def menu_titles(self):
        """Screen x of the centre of each title in the menu bar, left to
        right, and the bar's middle y; found from the dark text pixels of a
        grab of the bar."""
        x, y, w, h = self.geometry()
        bar = h - CONTENT_H
        if bar <= 4:
            raise Failure(f"no menu bar above the content area (client height {h})")
        image = self.grab(x, y, w, bar)
        dark = []
        for col in range(w):
            dark.append(any(sum(image.pixel(col, row)) < 3 * 110 for row in range(2, bar - 2)))
        runs, start, gap = [], None, 0
        for col, is_dark in enumerate(dark + [False] * 12):
            if is_dark:
                if start is None:
                    start = col
                gap, end = 0, col
            elif start is not None:
                gap += 1
                if gap >= 12:
                    runs.append((start, end))
                    start = None
        return [x + (a + b) // 2 for a, b in runs], y + (bar // 2)

    def open_menu(self, title_index):
        """Opens the menu bar's title number title_index with a click and
        waits for its popup; returns the popup's window id."""
        self.focus_game()
        titles, bar_y = self.menu_titles()
        if len(titles) <= title_index:
            self.screenshot(f"{self.name}.menubar.png")
            raise Failure(f"found {len(titles)} titles in the menu bar, wanted title {title_index + 1}")
        before = set(self.visible_windows())
        self.click(titles[title_index], bar_y)
        return wait_for(lambda: [w for w in self.visible_windows() if w not in before],
                        "the menu's popup to be mapped")[0]

    def wait_popup_closed(self, popup):
        wait_for(lambda: popup not in self.visible_windows(), "the menu's popup to close")

    def choose_menu_item(self, title_index, downs):
        """Opens the menu bar's title number title_index with a click, waits
        for its popup, then walks down to the item with Down and chooses it
        with Return."""
        popup = self.open_menu(title_index)
        for _ in range(downs):
            self.press("Down", hold=0.05)
            time.sleep(0.05)
        self.press("Return", hold=0.05)
        self.wait_popup_closed(popup)

    def wait_dialog(self, timeout=STEP_TIMEOUT):
        """Waits for a new top-level window of the game (a dialog) to be
        mapped and focused; returns its id."""
        def dialog():
            self._check_running()
            others = [w for w in self.visible_windows() if w != self.window]
            return others[0] if others and self.has_focus(others[0]) else None
        return wait_for(dialog, "a dialog to open and take the focus", timeout)

    def wait_dialog_closed(self, wid):
        wait_for(lambda: wid not in self.visible_windows(), "the dialog to close")

    def close_request(self, wid):
        """The window manager's close button: WM_DELETE_WINDOW to the window."""
        log(f"close request to window {wid}")
        self.x([self.close_helper, str(wid)])

    def wait_handled(self, what):
        """Waits until the game has handled every X event that came before
        (it answers a _NET_WM_PING only then): what the window manager did
        to its window is known to it, whatever the window's state next."""
        start = time.monotonic()
        self.x([self.close_helper, "--ping", str(self.window)], timeout=STEP_TIMEOUT + 10)
        log(f"the game to have handled {what}: after {time.monotonic() - start:.2f} s")

    # ------------------------------------------------------------ the process

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            self.exit_status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game was still running {timeout} s later")
        return self.exit_status

    def leaderboard_file(self):
        return os.path.join(self.home, "Library", "Preferences", ".leaderboard.txt")
