#!/usr/bin/env python3
"""End-to-end tests of how the game is shown: full screen, a resized window,
a screen too small for 800 x 600, the menus from the keyboard, the window's
icon and the safe default of "Clear High Scores". The real game in a real X
window (Xvfb at 1920 x 1080 + openbox), driven with XTEST keys, checked by
screen grabs, window properties and files.

Usage: screens.py --game PATH --close-helper PATH --replay-tool PATH --artefacts DIR TEST
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (BLACK, MENU, TITLE_BG, pause_screen, play_screen,  # noqa: E402
                 ship_centre, start_play, title_screen)
from harness import (CONTENT_H, CONTENT_W, Failure, Image, log,  # noqa: E402
                     wait_for)

SCREEN = (1920, 1080)
# The field in full screen on it: 4:3 at the full height, centred.
FULL_FIELD = (240, 0, 1440, 1080)
CHARCOAL = (50, 50, 50)


def surface(img, field):
    """The 800 x 600 surface as shown in the field (x, y, w, h) of a grab:
    each surface pixel sampled at the middle of the device pixels it
    covers, so the checks of the unscaled screens apply."""
    fx, fy, fw, fh = field
    sx, sy = fw / CONTENT_W, fh / CONTENT_H
    cols = [fx + int((x + 0.5) * sx) for x in range(CONTENT_W)]
    data = bytearray()
    for y in range(CONTENT_H):
        row = (fy + int((y + 0.5) * sy)) * img.width
        for x in cols:
            i = (row + x) * 3
            data += img.data[i:i + 3]
    return Image(bytes(data), 0, 0, CONTENT_W, CONTENT_H)


def wait_field(s, field, condition, what):
    """Waits until condition(the surface shown in the field of the screen)."""
    def check():
        s._check_running()
        return condition(surface(s.grab(), field))
    try:
        return wait_for(check, what, interval=0.2)
    except Failure:
        s.x(["import", "-silent", "-window", "root", os.path.join(s.artefacts, f"{s.name}.failure.png")],
            check=False)
        raise


def bars_black(img, field):
    """Every pixel of the screen outside the field is black."""
    fx, fy, fw, fh = field
    return (img.count(BLACK, 0, 0, fx, img.height) == fx * img.height
            and img.count(BLACK, fx + fw, 0, img.width, img.height) == (img.width - fx - fw) * img.height
            and img.count(BLACK, 0, 0, img.width, fy) == img.width * fy
            and img.count(BLACK, 0, fy + fh, img.width, img.height) == img.width * (img.height - fy - fh))


def is_full_screen(s):
    return s.geometry() == (0, 0, *SCREEN)


def window_content(s):
    """The content area (x, y, w, h) of the window: the client area under
    the menu bar, which is as tall as it was when the window opened."""
    x, y, w, h = s.geometry()
    return x, y + s.bar, w, h - s.bar


def open_window(s, args=()):
    s.launch(args)
    if not args:
        x, y, w, h = s.geometry()
        if w != CONTENT_W:
            raise Failure(f"the window opened {w} x {h}, expected 800 wide")
        s.bar = h - CONTENT_H


def expect_playing(s, field, what):
    """Play goes on in the field: not paused, the ship there."""
    wait_field(s, field, play_screen, f"play {what}")
    img = surface(s.grab(), field)
    if pause_screen(img):
        raise Failure(f"the game paused {what}")


# ---------------------------------------------------------------- tests

def test_fullscreen_start(s):
    """--fullscreen covers the screen, the field 1440 x 1080 centred between
    black bars, sharp: its edges fall on the field's own columns and rows."""
    open_window(s, ["--fullscreen"])
    wait_for(lambda: is_full_screen(s), "the window to cover the screen")
    wait_field(s, FULL_FIELD, title_screen, "the title screen in the field")
    img = s.grab()
    s.screenshot("fullscreen-title.png")
    if not bars_black(img, FULL_FIELD):
        raise Failure("the screen outside the 1440 x 1080 field is not all black")
    fx, fy, fw, fh = FULL_FIELD
    for x in (fx, fx + fw - 1):
        column = img.count(TITLE_BG, x, 320, x + 1, fh)
        if column != fh - 320:
            raise Failure(f"column {x}, the field's edge, shows the title background on {column} rows "
                          f"of {fh - 320}")
    s.press("Return", hold=0.3)
    expect_playing(s, FULL_FIELD, "in full screen")
    e2e.escape_ends_game(s)


def ship_x(s, field):
    """The surface x of the middle of the ship's hull in the field (x, y, w,
    h), from one grabbed row; None while it is hidden or sinking."""
    fx, fy, fw, fh = field
    img = s.grab(fx, fy + int(64.5 * fh / CONTENT_H), fw, 1)
    xs = [x for x in range(fw) if img.pixel(x, 0) == e2e.WHITE]
    if not xs or xs[-1] - xs[0] > 90 * fw / CONTENT_W:
        return None
    return (xs[0] + xs[-1]) / 2 * CONTENT_W / fw


def steer_left(s, field):
    """Holds Left until the ship is near the left edge."""
    s.key_down("Left")
    try:
        wait_for(lambda: (ship_x(s, field) or 800) < 120, "the ship near the left edge")
    finally:
        s.key_up("Left")


def test_fullscreen_toggle(s):
    """F11 goes to full screen and back to the 800 x 600 window at its place,
    without pausing; a key held through it keeps moving the ship."""
    open_window(s)
    before = s.geometry()
    start_play(s)
    field = window_content(s)
    for step in ("full screen", "the window", "full screen again"):
        steer_left(s, field)
        s.key_down("Right")
        try:
            s.press("F11", hold=0.05)
            if step == "the window":
                wait_for(lambda: s.geometry() == before, "the window back at its size and place")
                field = window_content(s)
            else:
                wait_for(lambda: is_full_screen(s), "the window to cover the screen")
                field = FULL_FIELD
            first = wait_for(lambda: ship_x(s, field), "the ship")
            wait_for(lambda: (ship_x(s, field) or 0) > first + 8, f"the held Right to move the ship in {step}")
        finally:
            s.key_up("Right")
        expect_playing(s, field, f"after F11 to {step}")
        s.x(["import", "-silent", "-window", "root",
             os.path.join(s.artefacts, f"toggle-{step.replace(' ', '-')}.png")])
    if not bars_black(s.grab(), FULL_FIELD):
        raise Failure("in full screen again the screen outside the field is not all black")


def test_window_resize(s):
    """A window resized to 1600 x 1200 of content shows the field filling
    it: the sky across its top, the status bar across its bottom. The screen
    is 1080 high, so the window is moved to show each end."""
    open_window(s)
    start_play(s)
    s.x(["xdotool", "windowsize", str(s.window), "1600", str(1200 + s.bar)])
    wait_for(lambda: s.geometry()[2:] == (1600, 1200 + s.bar), "the window to be 1600 x 1200 under its bar")

    s.x(["xdotool", "windowmove", str(s.window), "0", "0"])
    wait_for(lambda: s.geometry()[1] >= 0 and s.geometry()[0] <= 10, "the window at the top of the screen")
    x, y, w, _ = window_content(s)
    def top_filled():
        img = s.grab(x, y, 1600, 200)
        return (img.fraction(e2e.SKY, 0, 4, 1600, 140) > 0.95 and img.pixel(0, 2) == e2e.SKY
                and img.pixel(1599, 2) == e2e.SKY and img.pixel(0, 155) == BLACK and img.pixel(1599, 155) == BLACK)
    wait_for(top_filled, "the sky across the top 150 rows, the black line under it, edge to edge")
    s.screenshot("resized-top.png")

    s.x(["xdotool", "windowmove", str(s.window), "0", str(SCREEN[1] - 1300 - s.bar)])
    wait_for(lambda: window_content(s)[1] + 1200 <= SCREEN[1], "the window's bottom on the screen")
    x, y, _, _ = window_content(s)
    def bottom_filled():
        img = s.grab(x, y + 1120, 1600, 80)
        return (img.fraction(CHARCOAL, 0, 0, 1600, 80) > 0.8 and img.pixel(0, 78) == CHARCOAL
                and img.pixel(1599, 78) == CHARCOAL and img.pixel(0, 1) == CHARCOAL)
    wait_for(bottom_filled, "the status bar across the bottom 80 rows, edge to edge")
    s.screenshot("resized-bottom.png")


def test_small_screen(s):
    """On a screen too small for 800 x 600 under the bar and a title bar,
    the window opens inside the screen with the field scaled down, whole."""
    s.launch()
    x, y, w, h = s.geometry()
    if x < 0 or y < 0 or x + w > s.screen[0] or y + h > s.screen[1]:
        raise Failure(f"the window ({w} x {h} at {x}, {y}) does not fit the {s.screen[0]} x {s.screen[1]} screen")
    bar = next(b for b in range(10, 60) if abs(w * 3 - (h - b) * 4) <= 4)
    content = (x, y + bar, w, h - bar)
    log(f"window {w} x {h}: content {w} x {h - bar} under a bar of {bar}")
    if h - bar >= CONTENT_H:
        raise Failure(f"the content is {w} x {h - bar}: not scaled down")
    wait_field(s, content, title_screen, "the title screen filling the scaled content")
    s.screenshot("small-screen.png")
    # Scaled with the field: the big title still lies inside it.
    img = surface(s.grab(), content)
    for x in (0, CONTENT_W - 1):
        if img.count(TITLE_BG, x, 0, x + 1, CONTENT_H) != CONTENT_H:
            raise Failure(f"column {x} of the scaled title screen is not all background: a text reaches "
                          "the edge, drawn larger than the field")


def test_menu_f10(s):
    """F10 opens the first menu of the bar (the application menu); Right
    goes on to the Game menu; Escape closes it; play goes on."""
    open_window(s)
    start_play(s)
    titles, _ = s.menu_titles()
    before = set(s.visible_windows())
    s.press("F10", hold=0.05)
    first = wait_for(lambda: [w for w in s.visible_windows() if w not in before], "a popup after F10")[0]
    if abs(s.geometry(first)[0] - titles[0]) > 60:
        raise Failure(f"the popup after F10 is at x {s.geometry(first)[0]}, not under the first title "
                      f"(x {titles[0]})")
    s.screenshot("f10-first-menu.png", first)
    s.press("Right", hold=0.05)
    game = wait_for(lambda: [w for w in s.visible_windows() if w not in before and w != first],
                    "the Game menu's popup after Right")[0]
    gx = s.geometry(game)[0]
    if not titles[1] - 60 < gx < titles[1] + 10:
        raise Failure(f"the popup after Right is at x {gx}, not under the Game title (x {titles[1]})")
    s.x(["import", "-silent", "-window", "root", os.path.join(s.artefacts, "f10-game-menu.png")])
    s.press("Escape", hold=0.05)
    s.wait_popup_closed(game)
    expect_playing(s, window_content(s), "after the menus")


def test_menu_alt_other_layout(s):
    """With a layout without Latin letters in use and a Latin one beside it,
    Alt and the key of G's Latin letter opens the Game menu in the window
    and in full screen alike, as the desktop's shortcuts do; after Escape
    the keys go to the game."""
    s.x(["setxkbmap", "-layout", "ru,us"])
    open_window(s)
    start_play(s)
    for full in (False, True):
        where = "full screen" if full else "the window"
        if full:
            s.press("F11", hold=0.05)
            wait_for(lambda: is_full_screen(s), "the window to cover the screen")
        field = FULL_FIELD if full else window_content(s)
        before = set(s.visible_windows())
        s.press_chord("alt", "Cyrillic_pe")  # on G's key
        popup = wait_for(lambda: [w for w in s.visible_windows() if w not in before],
                         f"the Game menu after Alt and G's key in {where}")[0]
        s.screenshot(f"alt-other-layout-{'full' if full else 'window'}.png", popup)
        s.press("Escape", hold=0.05)
        s.wait_popup_closed(popup)
        s.press("Cyrillic_ze")  # where P is
        wait_field(s, field, pause_screen, f"the key in P's place to pause in {where}")
        s.press("Cyrillic_ze")
        expect_playing(s, field, f"after the menu in {where}")


def test_clear_scores_return(s):
    """Return on the "Clear High Scores" question answers No: the scores
    stay, and no notice follows."""
    path = s.leaderboard_file()
    os.makedirs(os.path.dirname(path))
    scores = b"ACE\n900\nBOB\n500\nCAT\n300\nDOT\n200\nEVE\n100\n"
    with open(path, "wb") as f:
        f.write(scores)
    open_window(s)
    start_play(s)
    s.choose_menu_item(*MENU["clear-scores"])
    question = s.wait_dialog()
    s.screenshot("clear-question-default.png", question)
    s.press("Return")
    s.wait_dialog_closed(question)
    time.sleep(1.0)
    others = [w for w in s.visible_windows() if w != s.window]
    if others:
        raise Failure("a notice followed Return on the question: the scores were cleared")
    with open(path, "rb") as f:
        if f.read() != scores:
            raise Failure(f"{path} changed after Return on the question")


def test_window_icon(s):
    """The window carries the ship icon in several sizes (_NET_WM_ICON)."""
    open_window(s)
    out = s.x(["xprop", "-len", "4000000", "-id", str(s.window), "_NET_WM_ICON"]).stdout.decode(errors="replace")
    sizes = {int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out) if w == h}
    for size in (16, 32, 48, 64, 128):
        if size not in sizes:
            raise Failure(f"_NET_WM_ICON has no {size} x {size} icon; it has {sorted(sizes)}")


TESTS = {
    "fullscreen_start": test_fullscreen_start,
    "fullscreen_toggle": test_fullscreen_toggle,
    "window_resize": test_window_resize,
    "small_screen": test_small_screen,
    "menu_f10": test_menu_f10,
    "menu_alt_other_layout": test_menu_alt_other_layout,
    "clear_scores_return": test_clear_scores_return,
    "window_icon": test_window_icon,
}
# The screen each test runs on: 1920 x 1080, or one too small for the window.
SCREENS = {"small_screen": (1024, 600)}


if __name__ == "__main__":
    sys.exit(e2e.run(TESTS, start_game=False, screens={test: SCREENS.get(test, SCREEN) for test in TESTS}))
