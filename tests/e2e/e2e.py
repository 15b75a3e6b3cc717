#!/usr/bin/env python3
"""End-to-end tests: the game binary in a real X window (Xvfb + openbox),
driven with XTEST keys and mouse clicks, checked by screen grabs, window
properties, files and the exit status.

Usage: e2e.py --game PATH --close-helper PATH --replay-tool PATH --artefacts DIR TEST
"""

import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform"))
from harness import CONTENT_H, CONTENT_W, SCREEN_H, SCREEN_W, Failure, Session, log, wait_for  # noqa: E402
import palette  # noqa: E402

# The game's own colours.
_P = palette.load()
TITLE_BG, SKY, BLACK, WHITE = _P["Midnight"], _P["SkyBlue"], _P["Black"], _P["White"]
YELLOW, ORANGE, RED, MINE = _P["Yellow"], _P["Orange"], _P["Red"], _P["Cyan"]
DARK_GREY = _P["DarkGrey"]

# The rows a mine's pixels can take in the sea, down to the status bar: a
# mine rises to the surface band (y 64) and over the hull, where it hits.
MINE_ROWS = range(62, 555, 2)

FIRST_TITLE = "ZORVANDER v1.02"
EASY_TITLE = "ZORVANDER v1.02 (Easy Difficulty)"
HARD_TITLE = "ZORVANDER v1.02 (Hard Difficulty)"

# Where each menu command sits, by its script name: (the place of its menu's
# title in the bar, the Down presses that reach it in a freshly opened menu).
# Read from the program's own table of menu commands (load_menus).
MENU = {}


def load_menus(replay_tool):
    """Fills MENU from `zv-replay --menus`: the application menu comes first
    in the bar, then the program's menus in order; separators take no Down."""
    out = subprocess.run([replay_tool, "--menus"], check=True, capture_output=True, text=True).stdout
    downs = {}
    for line in out.splitlines():
        command = json.loads(line)
        menu = command["menu"]
        if menu < -1:  # in no menu
            continue
        downs[menu] = downs.get(menu, 0) + 1
        MENU[command["script"]] = (menu + 1, downs[menu])
    if not MENU:
        raise Failure("the replay tool listed no menu commands")


def menu_title(script_name):
    """The bar place of the menu holding the command."""
    return MENU[script_name][0]

CLEARED_FILE = b"Player\n0\n" * 5


# ---------------------------------------------------------------- screens

def title_screen(img):
    """The title screen's background fills the content area: its top and
    bottom rows and its outer columns below the big title (whose letters
    may reach the edges), and most of the rest (the texts lie on it)."""
    return (img.count(TITLE_BG, 0, 0, CONTENT_W, 1) == CONTENT_W
            and img.count(TITLE_BG, 0, CONTENT_H - 1, CONTENT_W, CONTENT_H) == CONTENT_W
            and img.count(TITLE_BG, 0, 170, 1, CONTENT_H) == CONTENT_H - 170
            and img.count(TITLE_BG, CONTENT_W - 1, 170, CONTENT_W, CONTENT_H) == CONTENT_H - 170
            and img.fraction(TITLE_BG) > 0.7)


def play_screen(img):
    """The sky across the top of the content area, the black line under it."""
    return (img.fraction(SKY, 0, 2, CONTENT_W, 8) > 0.95
            and img.pixel(1, 1) == SKY and img.pixel(CONTENT_W - 2, 1) == SKY
            and img.pixel(1, 77) == BLACK and img.pixel(CONTENT_W - 2, 77) == BLACK)


def pause_screen(img):
    """"GAME PAUSED" in yellow and the white resume line, on black."""
    return (img.fraction(BLACK) > 0.85 and img.count(SKY) == 0
            and img.count(YELLOW, 0, 120, CONTENT_W, 205) > 50
            and img.count(WHITE, 0, 270, CONTENT_W, 325) > 30)


def leaderboard_screen(img):
    """The yellow heading, the orange subheading, five white rows from
    y = 200 at x = 250, the yellow prompt at the bottom, on black."""
    rows = all(img.count(WHITE, 250, 200 + 30 * i, 560, 225 + 30 * i) > 10 for i in range(5))
    return (img.fraction(BLACK) > 0.8 and img.count(SKY) == 0 and rows
            and img.count(WHITE, 0, 0, 245, CONTENT_H) == 0
            and img.count(YELLOW, 0, 40, CONTENT_W, 105) > 50
            and img.count(ORANGE, 0, 105, CONTENT_W, 145) > 30
            and img.count(YELLOW, 0, 500, CONTENT_W, 555) > 30)


def game_over_screen(img):
    """ "GAME OVER" in red at the top, the yellow prompt at the bottom, on black."""
    return (img.fraction(BLACK) > 0.7 and img.count(SKY) == 0
            and img.count(RED, 0, 20, CONTENT_W, 115) > 100
            and img.count(YELLOW, 0, 490, CONTENT_W, 525) > 30)


def start_play(s):
    s.wait_content(title_screen, "the title screen")
    s.press("Return", hold=0.3)
    s.wait_content(play_screen, "play (the sky at the top of the content area)")


def expect_exit_zero(s):
    status = s.wait_exit()
    if status != 0:
        raise Failure(f"the game ended with status {status}, expected 0")


def escape_ends_game(s):
    """Holds Escape until the game has ended with status 0."""
    s.key_down("Escape")
    try:
        expect_exit_zero(s)
    finally:
        s.key_up("Escape")


def expect_title(s, title):
    wait_for(lambda: s.window_name() == title, f'the window title "{title}" '
             f'(it is "{s.window_name()}")', timeout=10)


# ---------------------------------------------------------------- tests

def test_window(s):
    """An 800 x 600 content area under the menu bar, showing the title."""
    if s.window_name() != FIRST_TITLE:
        raise Failure(f'window title before the first game is "{s.window_name()}", '
                      f'expected "{FIRST_TITLE}"')
    x, y, w, h = s.geometry()
    if w != CONTENT_W or not CONTENT_H < h <= CONTENT_H + 100:
        raise Failure(f"client area is {w} x {h}; expected 800 wide and taller than 600 by a menu bar")
    s.wait_content(title_screen, f"the title background {TITLE_BG} to fill the content area")
    # The content area is exactly the bottom 600 rows: the row above it
    # belongs to the menu bar.
    bar_row = s.grab(x, y + h - CONTENT_H - 1, CONTENT_W, 1)
    if bar_row.fraction(TITLE_BG) > 0.1:
        raise Failure("the title background reaches above the bottom 600 rows of the window")
    titles, _ = s.menu_titles()
    if len(titles) != 3:
        raise Failure(f"the menu bar shows {len(titles)} titles, expected 3")
    s.screenshot("title.png")


def test_return_starts_play(s):
    start_play(s)
    expect_title(s, EASY_TITLE)


def test_escape_quits(s):
    s.wait_content(title_screen, "the title screen")
    # Escape does nothing on the title screen.
    s.press("Escape", hold=0.5)
    time.sleep(0.5)
    if s.process.poll() is not None:
        raise Failure("Escape on the title screen ended the game")
    s.press("Return", hold=0.3)
    s.wait_content(play_screen, "play")
    escape_ends_game(s)


def test_ctrl_q_title(s):
    s.wait_content(title_screen, "the title screen")
    s.press_chord("ctrl", "q")
    expect_exit_zero(s)


def test_ctrl_q_play(s):
    start_play(s)
    s.press_chord("ctrl", "q")
    expect_exit_zero(s)


def test_ctrl_q_menu(s):
    """Ctrl+Q with a menu of the bar open quits at once: the menu does not
    hold the Quit until it closes."""
    start_play(s)
    s.open_menu(menu_title("new-game"))
    s.press_chord("ctrl", "q")
    expect_exit_zero(s)


def close_button(s):
    s.x([s.close_helper, str(s.window)])
    expect_exit_zero(s)


def test_close_title(s):
    s.wait_content(title_screen, "the title screen")
    close_button(s)


def test_close_play(s):
    start_play(s)
    close_button(s)


def test_pause(s):
    start_play(s)
    s.press("p")
    s.wait_content(pause_screen, '"GAME PAUSED" on black')
    s.screenshot("pause.png")
    s.press("p")
    s.wait_content(play_screen, "play to resume")


def test_pause_other_layout(s):
    """With a keyboard layout without Latin letters the game's letter keys
    are the keys in their places: P pauses and resumes, Q goes back to the
    title, Ctrl and Q's key quit (no Latin layout beside it gives Ctrl+Q)."""
    s.x(["setxkbmap", "-layout", "ru"])
    start_play(s)
    s.press("Cyrillic_ze")  # where P is
    s.wait_content(pause_screen, '"GAME PAUSED" from the key in P\'s place')
    s.press("Cyrillic_ze")
    s.wait_content(play_screen, "play to resume")
    s.press("Cyrillic_shorti")  # where Q is
    s.wait_content(title_screen, "the title from the key in Q's place")
    s.press_chord("ctrl", "Cyrillic_shorti")
    expect_exit_zero(s)


def test_minimise(s):
    """Minimising the window during play pauses the game; Escape on the
    pause screen quits."""
    start_play(s)
    log("minimise")
    s.x(["xdotool", "windowminimize", "--sync", str(s.window)])
    wait_for(lambda: s.window not in s.visible_windows(), "the window to be minimised")
    # Restored at once, the game might never learn it was minimised.
    s.wait_handled("the minimising")
    s.x(["xdotool", "windowactivate", "--sync", str(s.window)])
    wait_for(lambda: s.window in s.visible_windows(), "the window to be restored")
    s.focus_game()
    s.wait_content(pause_screen, "the pause screen after minimising")
    escape_ends_game(s)


def test_leaderboard(s):
    start_play(s)
    s.choose_menu_item(*MENU["leaderboard"])
    s.wait_content(leaderboard_screen, "the leaderboard screen")
    s.screenshot("leaderboard.png")
    s.press("Return")
    s.wait_content(play_screen, "play after leaving the leaderboard")


def test_difficulty(s):
    start_play(s)
    expect_title(s, EASY_TITLE)
    s.choose_menu_item(*MENU["hard"])
    s.wait_content(title_screen, "the title screen after choosing Hard")
    # The title screen comes first; the title still names the game in play.
    if s.window_name() != EASY_TITLE:
        raise Failure(f'on the title screen the window is titled "{s.window_name()}", '
                      f'expected "{EASY_TITLE}"')
    s.press("Return", hold=0.3)
    s.wait_content(play_screen, "play at Hard")
    expect_title(s, HARD_TITLE)


def test_about(s):
    start_play(s)
    s.choose_menu_item(*MENU["about"])
    box = s.wait_dialog()
    s.screenshot("about.png", box)
    if s.window_name(box) != "About ZORVANDER":
        raise Failure(f'the About box is titled "{s.window_name(box)}", expected "About ZORVANDER"')
    s.press("Return")
    s.wait_dialog_closed(box)
    if s.process.poll() is not None:
        raise Failure(f"the game ended with status {s.process.returncode} after the About box")
    wait_for(s.has_focus, "the game window to have the focus again")
    # The box took the focus from the game window, which pauses play.
    s.wait_content(pause_screen, "the pause screen after the About box")


def test_clear_scores(s):
    path = s.leaderboard_file()
    start_play(s)
    if os.path.exists(path):
        raise Failure(f"{path} exists before any score was saved")
    s.choose_menu_item(*MENU["clear-scores"])
    question = s.wait_dialog()
    s.screenshot("clear-question.png", question)
    s.press("y")  # the Yes button's mnemonic
    s.wait_dialog_closed(question)
    notice = s.wait_dialog()
    s.screenshot("clear-notice.png", notice)
    s.press("Return")
    s.wait_dialog_closed(notice)
    wait_for(lambda: os.path.exists(path), f"{path} to be written", timeout=10)
    with open(path, "rb") as f:
        content = f.read()
    if content != CLEARED_FILE:
        raise Failure(f"{path} holds {content!r}, expected {CLEARED_FILE!r}")
    s.choose_menu_item(*MENU["leaderboard"])
    s.wait_content(leaderboard_screen, "the leaderboard screen after clearing")


def test_title_fits(s):
    """The big title lies inside the window: the outermost pixel columns of
    the title screen show its background from top to bottom."""
    s.wait_content(title_screen, "the title screen")
    img = s.grab_content()
    s.screenshot("title-fits.png")
    if img.fraction(TITLE_BG, 0, 40, CONTENT_W, 160) > 0.9:
        raise Failure("no big title on the rows above y = 160")
    for x in (0, CONTENT_W - 1):
        clear = img.count(TITLE_BG, x, 0, x + 1, CONTENT_H)
        if clear != CONTENT_H:
            raise Failure(f"column {x} of the title screen has {CONTENT_H - clear} pixels "
                          "other than the background: a text reaches the edge")


def close_menu_by_escape(s):
    popup = s.open_menu(menu_title("new-game"))
    s.press("Escape")
    s.wait_popup_closed(popup)


def close_menu_by_click(s):
    popup = s.open_menu(menu_title("new-game"))
    x, y = s.content_origin()
    s.click(x + CONTENT_W // 2, y + CONTENT_H - 60)
    s.wait_popup_closed(popup)


def tap_alt(s):
    s.press("alt")


def test_menu_keyboard(s):
    """Whatever way a menu of the bar closes, and after Alt alone, the keys
    go to the game: Return on the title screen, P during play."""
    s.wait_content(title_screen, "the title screen")
    close_menu_by_escape(s)
    s.press("Return", hold=0.3)
    s.wait_content(play_screen, "Return to start play after a menu closed by Escape")
    ways = [
        ("a menu closed by Escape", close_menu_by_escape),
        ("Alt tapped alone", tap_alt),
        ("a menu closed by a click on the play field", close_menu_by_click),
    ]
    for what, way in ways:
        log(what)
        way(s)
        s.press("p")
        s.wait_content(pause_screen, f"P to pause the game after {what}")
        s.press("p")
        s.wait_content(play_screen, f"P to resume the game after {what}")


def same_outside(a, b, rect):
    """Whether two grabs of the content area are equal outside rect
    (x, y, width, height in content coordinates)."""
    rx, ry, rw, rh = rect
    for y in range(CONTENT_H):
        row = slice(y * CONTENT_W * 3, (y + 1) * CONTENT_W * 3)
        if a.data[row] == b.data[row]:
            continue
        if not ry <= y < ry + rh:
            return False
        left = slice(y * CONTENT_W * 3, (y * CONTENT_W + max(0, rx)) * 3)
        right = slice((y * CONTENT_W + min(CONTENT_W, rx + rw)) * 3, (y + 1) * CONTENT_W * 3)
        if a.data[left] != b.data[left] or a.data[right] != b.data[right]:
            return False
    return True


def test_menu_holds_game(s):
    """An open menu holds the game as a dialog does: with the Game menu
    open, two grabs a second apart show the same title screen, then the
    same play field; once the menu has closed they move again."""
    s.wait_content(title_screen, "the title screen")
    for screen in ("title", "play"):
        before = s.grab_content()
        s.wait_content(lambda img: img.data != before.data, f"the {screen} screen to change by itself")
        popup = s.open_menu(menu_title("new-game"))
        ox, oy = s.content_origin()
        px, py, pw, ph = s.geometry(popup)
        # A margin for the popup's frame and shadow.
        rect = (px - ox - 4, py - oy - 4, pw + 8, ph + 8)
        first = s.grab_content()
        time.sleep(1.0)
        second = s.grab_content()
        s.screenshot(f"menu-holds-{screen}.png")
        if not same_outside(first, second, rect):
            raise Failure(f"the {screen} screen changed behind the open Game menu")
        s.press("Escape")
        s.wait_popup_closed(popup)
        s.wait_content(lambda img: not same_outside(img, second, rect),
                       f"the {screen} screen to move again after the menu closed")
        if screen == "title":
            s.press("Return", hold=0.3)
            s.wait_content(play_screen, "play")


def test_about_close_button(s):
    """The window manager's close button on the About box acts as Ok: the
    box closes, the game goes on, paused by the box's taking the focus."""
    start_play(s)
    s.choose_menu_item(*MENU["about"])
    box = s.wait_dialog()
    s.close_request(box)
    s.wait_dialog_closed(box)
    wait_for(s.has_focus, "the game window to have the focus again")
    s.wait_content(pause_screen, "the pause screen after the About box")
    s.press("p")
    s.wait_content(play_screen, "play to resume")


def open_about_box(s):
    start_play(s)
    s.choose_menu_item(*MENU["about"])
    s.wait_dialog()


def open_game_menu(s):
    start_play(s)
    s.open_menu(menu_title("new-game"))


def test_signals(s):
    """SIGTERM and SIGINT end the game as Quit does, wherever it is: exit
    status 0 and nothing printed."""
    cases = [
        ("SIGTERM during play", signal.SIGTERM, start_play),
        ("SIGINT on the title screen", signal.SIGINT,
         lambda s: s.wait_content(title_screen, "the title screen")),
        ("SIGTERM with the About box open", signal.SIGTERM, open_about_box),
        ("SIGINT with the Game menu open", signal.SIGINT, open_game_menu),
    ]
    for i, (what, number, reach) in enumerate(cases):
        if i > 0:
            s.launch()
        reach(s)
        log(f"{what}: sending {number.name}")
        s.process.send_signal(number)
        status = s.wait_exit()
        if status != 0:
            raise Failure(f"{what}: the game ended with status {status}, expected 0")
        with open(os.path.join(s.artefacts, f"{s.name}.game.stderr"), "rb") as f:
            errors = f.read()
        if errors:
            raise Failure(f"{what}: the game printed {errors[:300]!r}")


def score_text(img):
    """The pixels of the "Score: N" text in the status bar."""
    return [img.pixel(x, y) == WHITE for y in range(565, 592) for x in range(5, 150)]


def ship_centre(img):
    """The x of the middle of the ship's hull (y 54..74), or None while it
    is hidden or sinking."""
    xs = [x for x in range(CONTENT_W) if img.pixel(x, 64) == WHITE]
    return (xs[0] + xs[-1]) / 2 if xs and xs[-1] - xs[0] < 90 else None


class Sweep:
    """The ship sweeping the surface with Space held: each step drops
    charges for 0.4 s, and every fourth step turns the ship about."""

    def __init__(self):
        self.direction, self.steps = "Right", 0

    def step(self, s):
        s.key_down(self.direction, "space")
        time.sleep(0.4)
        s.key_up("space", self.direction)
        self.steps += 1
        if self.steps % 4 == 0:
            self.direction = "Left" if self.direction == "Right" else "Right"


def steer(s, ship, target):
    """Moves the ship from x `ship` towards x `target` when they are more
    than 12 px apart (either may be None: then nothing)."""
    if ship is not None and target is not None and abs(target - ship) > 12:
        key = "Right" if target > ship else "Left"
        s.key_down(key)
        time.sleep(min(0.3, abs(target - ship) / 800))
        s.key_up(key)


def highest_mine(img):
    """The x of the mine closest to the surface, or None."""
    for y in MINE_ROWS:
        xs = [x for x in range(CONTENT_W) if img.pixel(x, y) == MINE]
        if xs:
            near = [x for x in xs if abs(x - xs[0]) < 15]
            return sum(near) / len(near)
    return None


def play_to_name_box(s):
    """Lose a real game: sweep the ship and drop charges until one scores,
    then steer the ship over the rising mines until it has sunk three
    times. Returns the high score's name box."""
    start_play(s)
    before = score_text(s.grab_content())
    scored = False
    sweep = Sweep()
    deadline = time.monotonic() + 300
    while not [w for w in s.visible_windows() if w != s.window]:
        if time.monotonic() > deadline:
            raise Failure("no name box within 300 s of play")
        s._check_running()
        img = s.grab_content()
        if not scored and play_screen(img) and score_text(img) != before:
            scored = True
            log("a depth charge scored; now steering over the mines")
        if not scored:
            sweep.step(s)
        elif play_screen(img):
            steer(s, ship_centre(img), highest_mine(img))
        elif not game_over_screen(img) and not [w for w in s.visible_windows() if w != s.window]:
            # The level summary waits for Return.
            s.screenshot("level-summary.png")
            s.press("Return", hold=0.3)
    return s.wait_dialog(timeout=300)


def leaderboard_rows(path):
    """The leaderboard file's five (name, score) rows."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if len(lines) != 11 or lines[10] != b"":
        raise Failure(f"{path} holds {lines!r}, expected ten lines")
    rows = [(lines[2 * i], lines[2 * i + 1]) for i in range(5)]
    if not rows[0][1].isdigit():
        raise Failure(f"row 0's score line is {rows[0][1]!r}")
    return rows


def expect_top_row(path, name):
    """A score above 0 takes the top row under the name; a final score of 0
    asks for the name but finds no place, and the table stays as it was."""
    rows = leaderboard_rows(path)
    log(f"the leaderboard's top row: {rows[0]!r}")
    if rows[0][1] != b"0":
        expected = [(name, rows[0][1])] + [(b"PLAYER", b"0")] * 4
    else:
        log("the final score was 0: the table stays as it was")
        expected = [(b"PLAYER", b"0")] * 5
    if rows != expected:
        raise Failure(f"{path} holds rows {rows!r}, expected {expected!r}")


def test_game_over(s):
    """Lose a real game, enter a name and restart with Return."""
    path = s.leaderboard_file()
    box = play_to_name_box(s)
    s.screenshot("name-entry.png", box)
    # No close button where the window manager honours the Motif hints
    # (openbox draws one all the same): functions given, close not among them.
    hints = s.x(["xprop", "-id", str(box), "_MOTIF_WM_HINTS"]).stdout.decode()
    try:
        values = [int(v, 16) for v in hints.split("=", 1)[1].split(",")]
    except (IndexError, ValueError):
        raise Failure(f"the name box has no Motif hints: {hints.strip()}")
    if not values[0] & 0x1 or values[1] & (0x1 | 0x20):
        raise Failure(f"the name box's Motif hints allow closing it: {hints.strip()}")
    log("type the name")
    s.x(["xdotool", "type", "--delay", "60", "e2e tester"])
    time.sleep(0.3)
    s.press("Return")
    s.wait_dialog_closed(box)
    s.wait_content(game_over_screen, "the game-over screen")
    s.screenshot("game-over.png")
    wait_for(lambda: os.path.exists(path), f"{path} to be written", timeout=10)
    expect_top_row(path, b"E2E TESTER")
    # Return on the game-over screen starts a new game through the title.
    s.press("Return", hold=0.4)
    def playing_again(img):
        return play_screen(img) or title_screen(img)
    s.wait_content(playing_again, "the title screen or play after the game over")
    if title_screen(s.grab_content()):
        s.press("Return", hold=0.3)
    s.wait_content(play_screen, "play in the new game")


def test_logout_at_name_box(s):
    """A desktop logging out while the high score's name box is open (SIGTERM,
    then at once SIGHUP): the box ends as closed without OK, the score is
    kept under ANONYMOUS, and the game quits with status 0."""
    path = s.leaderboard_file()
    play_to_name_box(s)
    s.x(["xdotool", "type", "--delay", "60", "not confirmed"])
    time.sleep(0.3)
    log("logging out")
    s.process.send_signal(signal.SIGTERM)
    s.process.send_signal(signal.SIGHUP)
    expect_exit_zero(s)
    if not os.path.exists(path):
        raise Failure(f"the game quit without writing {path}")
    expect_top_row(path, b"ANONYMOUS")


def test_no_display(args):
    """Without any display the game ends at once, silently, with status 0."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    with tempfile.TemporaryDirectory(prefix="zv-e2e-home-") as home:
        env["HOME"] = home
        try:
            result = subprocess.run([args.game], env=env, cwd=home, capture_output=True,
                                    stdin=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the game was still running 30 s after starting without a display")
    problems = []
    if result.returncode != 0:
        problems.append(f"exit status {result.returncode}")
    if result.stdout:
        problems.append(f"stdout {result.stdout[:300]!r}")
    if result.stderr:
        problems.append(f"stderr {result.stderr[:300]!r}")
    if problems:
        raise Failure("without a display: " + "; ".join(problems))


TESTS = {
    "window": test_window,
    "return_starts_play": test_return_starts_play,
    "escape_quits": test_escape_quits,
    "ctrl_q_title": test_ctrl_q_title,
    "ctrl_q_play": test_ctrl_q_play,
    "ctrl_q_menu": test_ctrl_q_menu,
    "close_title": test_close_title,
    "close_play": test_close_play,
    "pause": test_pause,
    "pause_other_layout": test_pause_other_layout,
    "minimise": test_minimise,
    "leaderboard": test_leaderboard,
    "difficulty": test_difficulty,
    "about": test_about,
    "clear_scores": test_clear_scores,
    "game_over": test_game_over,
    "title_fits": test_title_fits,
    "menu_keyboard": test_menu_keyboard,
    "menu_holds_game": test_menu_holds_game,
    "about_close_button": test_about_close_button,
    "signals": test_signals,
    "logout_at_name_box": test_logout_at_name_box,
}
STANDALONE = {"no_display": test_no_display}


def run(tests, standalone=None, start_game=True, screens=None):
    """The command line of a script of end-to-end tests: runs the test it
    names in a session of its own (one of `standalone` without one), on the
    screen `screens` gives for it (width, height; the default otherwise),
    prints PASS, or FAIL with the game's last output; gives the exit status."""
    standalone = standalone or {}
    screens = screens or {}
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--close-helper", required=True)
    parser.add_argument("--replay-tool", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("test", choices=sorted(tests) + sorted(standalone))
    args = parser.parse_args()
    args.game = os.path.abspath(args.game)
    args.close_helper = os.path.abspath(args.close_helper)
    args.replay_tool = os.path.abspath(args.replay_tool)
    os.makedirs(args.artefacts, exist_ok=True)
    try:
        load_menus(args.replay_tool)
        if args.test in standalone:
            standalone[args.test](args)
        else:
            screen = screens.get(args.test, (SCREEN_W, SCREEN_H))
            with Session(args.game, args.artefacts, args.test, start_game=start_game, screen=screen) as s:
                s.close_helper = args.close_helper
                s.replay_tool = args.replay_tool
                tests[args.test](s)
    except Failure as error:
        print(f"FAIL {args.test}: {error}")
        for suffix in ("game.stderr", "game.stdout"):
            log = os.path.join(args.artefacts, f"{args.test}.{suffix}")
            if os.path.exists(log) and os.path.getsize(log):
                with open(log, "rb") as f:
                    print(f"--- {suffix} (last 2000 bytes)")
                    print(f.read()[-2000:].decode(errors="replace"))
        print(f"artefacts in {args.artefacts}")
        return 1
    print(f"PASS {args.test}")
    return 0


if __name__ == "__main__":
    sys.exit(run(TESTS, STANDALONE))
