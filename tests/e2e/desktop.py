#!/usr/bin/env python3
"""The game as a desktop installs and runs it.

    desktop.py install --build DIR
        cmake --install of the build into a staging DESTDIR (prefix /usr) and
        into a plain prefix, under umask 077: every file in its place and
        nowhere else, folders 0755 and files 0644 (the binary 0755), the
        desktop entry and the AppStream metadata valid, every icon at its
        size and crisp, one version everywhere, and the installed binary
        starts from the staging tree and quits on SIGTERM.
    desktop.py package --folder DIR --version V
        the Debian package DIR/zorvander_V_<arch>.deb (skipped, status 77,
        when it has not been built): its fields and dependencies, exactly the
        expected files, lintian without errors, apt able to install it here,
        and an install, run and purge in a private dpkg root that leaves
        nothing behind.
    desktop.py wayland --game PATH --artefacts DIR
        a headless Weston compositor with its own XDG_RUNTIME_DIR: the game
        runs on it natively (its title screen is in the compositor's
        screenshot), prints nothing, and ends with status 0 on SIGTERM.

Only the processes started here are stopped, by their ids.
"""

import argparse
import glob
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform"))
import palette  # noqa: E402

APP_ID = "com.example.Zorvander"
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
TITLE_BG = palette.load()["Midnight"]  # the title screen's background
SKIP = 77


class Failure(Exception):
    pass


def log(message):
    print(message, flush=True)


def run(args, env=None, timeout=120, check=True, cwd=None):
    result = subprocess.run(args, env=env, cwd=cwd, capture_output=True, timeout=timeout,
                            stdin=subprocess.DEVNULL)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed ({result.returncode}):\n"
                      f"{result.stdout.decode(errors='replace')}{result.stderr.decode(errors='replace')}")
    return result


def check_modes(root, executables):
    """Every folder below root 0755 and every file 0644, the executables
    (relative to root) 0755: a player reads what root installed."""
    for folder, folders, names in os.walk(root):
        for name in folders:
            path = os.path.join(folder, name)
            if os.stat(path).st_mode & 0o7777 != 0o755:
                raise Failure(f"{path} has mode {os.stat(path).st_mode & 0o7777:o}, expected 755")
        for name in names:
            path = os.path.join(folder, name)
            wanted = 0o755 if os.path.relpath(path, root) in executables else 0o644
            if os.stat(path).st_mode & 0o7777 != wanted:
                raise Failure(f"{path} has mode {os.stat(path).st_mode & 0o7777:o}, expected {wanted:o}")


def install_command(build, prefix):
    """cmake --install under the umask 077 of a careful administrator, which
    must not reach the installed folders."""
    return ["sh", "-c", 'umask 077 && exec cmake --install "$1" --prefix "$2"', "sh", build, prefix]


def files_under(root):
    """Every file (not folder) below root, relative to it."""
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def expected_files(bindir, debian):
    """The installed files relative to the prefix."""
    files = {
        f"{bindir}/zorvander",
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    }
    files |= {f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES}
    if debian:
        files |= {"share/man/man6/zorvander.6.gz", "share/doc/zorvander/copyright",
                  "share/doc/zorvander/changelog.gz"}
    else:
        files |= {"share/man/man6/zorvander.6", "share/doc/zorvander/LICENSE"}
    return files


# ---------------------------------------------------------------- PNG

def read_png(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG")
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if (depth, colour, interlace) != (8, 6, 0):
        raise Failure(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}; "
                      "expected 8-bit RGBA, not interlaced")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
        previous = line
    return width, height, rows


def check_icons(share):
    """Every PNG at its size and crisp: each pixel opaque or fully clear, and
    the scalable one an SVG."""
    for size in ICON_SIZES:
        path = os.path.join(share, f"icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
        width, height, rows = read_png(path)
        if (width, height) != (size, size):
            raise Failure(f"{path} is {width} x {height}, expected {size} x {size}")
        alphas = {pixel[3] for row in rows for pixel in row}
        if not alphas <= {0, 255}:
            raise Failure(f"{path} has blended pixels (alpha values {sorted(alphas)[:8]}): not crisp")
        if 255 not in alphas:
            raise Failure(f"{path} is empty")
    svg = os.path.join(share, f"icons/hicolor/scalable/apps/{APP_ID}.svg")
    root = ET.parse(svg).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg" or not root.get("viewBox"):
        raise Failure(f"{svg} is not an SVG with a viewBox")


# ---------------------------------------------------------------- the game

def game_version(binary):
    """The version the binary prints, checked against its form."""
    out = run([binary, "--version"]).stdout.decode()
    match = re.fullmatch(r"ZORVANDER (\d+\.\d+)\n", out)
    if not match:
        raise Failure(f"{binary} --version printed {out!r}")
    return match.group(1)


def expect_quiet_end(process, out_path, err_path, what):
    """SIGTERM to a running game: status 0 and nothing printed."""
    if process.poll() is not None:
        raise Failure(f"{what}: the game ended by itself with status {process.returncode}")
    process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure(f"{what}: the game was still running 20 s after SIGTERM")
    output = b""
    for path in (out_path, err_path):
        with open(path, "rb") as f:
            output += f.read()
    if status != 0:
        raise Failure(f"{what}: SIGTERM ended the game with status {status}, expected 0")
    if output:
        raise Failure(f"{what}: the game printed {output[:300]!r}")


def start_game(binary, env, folder, name):
    out = os.path.join(folder, f"{name}.stdout")
    err = os.path.join(folder, f"{name}.stderr")
    with open(out, "wb") as o, open(err, "wb") as e:
        process = subprocess.Popen([binary], env=env, cwd=folder, stdout=o, stderr=e,
                                   stdin=subprocess.DEVNULL)
    return process, out, err


def clean_env(**extra):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER", "DESTDIR"):
        env.pop(name, None)
    env.update(extra)
    return env


def run_offscreen(binary, what, seconds=3):
    """The game starts on Qt's offscreen platform, keeps running, and quits
    on SIGTERM."""
    with tempfile.TemporaryDirectory(prefix="zv-run-") as home:
        env = clean_env(QT_QPA_PLATFORM="offscreen", HOME=home)
        process, out, err = start_game(binary, env, home, "game")
        try:
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline and process.poll() is None:
                time.sleep(0.1)
            expect_quiet_end(process, out, err, what)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    log(f"{what}: started, ran {seconds} s, SIGTERM ended it with status 0")


# ---------------------------------------------------------------- install

def check_metadata(share, version):
    desktop = os.path.join(share, f"applications/{APP_ID}.desktop")
    metainfo = os.path.join(share, f"metainfo/{APP_ID}.metainfo.xml")
    run(["desktop-file-validate", desktop])
    run(["appstreamcli", "validate", "--no-net", metainfo])
    entry = {}
    with open(desktop, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            entry.setdefault(key, value)
    wanted = {"Name": "ZORVANDER", "Exec": "zorvander", "Icon": APP_ID, "Categories": "Game;ArcadeGame;"}
    for key, value in wanted.items():
        if entry.get(key) != value:
            raise Failure(f"{desktop}: {key} is {entry.get(key)!r}, expected {value!r}")
    for key in ("Comment", "Keywords"):
        if not entry.get(key):
            raise Failure(f"{desktop} has no {key}")
    root = ET.parse(metainfo).getroot()
    releases = [r.get("version") for r in root.iter("release")]
    if version not in releases:
        raise Failure(f"{metainfo} names releases {releases}, not {version}")
    for tag, value in (("id", APP_ID), ("metadata_license", "CC0-1.0"), ("project_license", "MIT")):
        if root.findtext(tag) != value:
            raise Failure(f"{metainfo}: <{tag}> is {root.findtext(tag)!r}, expected {value!r}")
    if root.find("content_rating") is None:
        raise Failure(f"{metainfo} has no content rating")


def check_man_page(path, version):
    if path.endswith(".gz"):
        import gzip
        with gzip.open(path, "rt", encoding="utf-8") as f:
            text = f.read()
    else:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    header = text.splitlines()[0]
    if not header.startswith(".TH ZORVANDER 6 ") or f'"ZORVANDER {version}"' not in header:
        raise Failure(f"{path} begins {header!r}, expected the version {version}")
    result = run(["man", "--warnings", "-l", "-Tutf8", path],
                 env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    if result.stderr:
        raise Failure(f"man warns about {path}: {result.stderr.decode(errors='replace')}")


def test_install(args):
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory(prefix="zv-install-") as work:
        # Into a staging DESTDIR, as a package build does.
        staging = os.path.join(work, "staging")
        run(install_command(build, "/usr"), env=dict(os.environ, DESTDIR=staging))
        found = files_under(staging)
        expected = {f"usr/{f}" for f in expected_files("bin", debian=False)}
        if found != expected:
            raise Failure(f"DESTDIR install: missing {sorted(expected - found)}, "
                          f"unexpected {sorted(found - expected)}")
        check_modes(staging, {"usr/bin/zorvander"})
        log(f"DESTDIR={staging} with prefix /usr, under umask 077: the {len(found)} expected files, "
            "folders 0755, files 0644")

        # Straight into another prefix.
        prefix = os.path.join(work, "prefix", "opt", "zorvander")
        run(install_command(build, prefix), env=clean_env())
        found = files_under(os.path.join(work, "prefix"))
        expected = {f"opt/zorvander/{f}" for f in expected_files("bin", debian=False)}
        if found != expected:
            raise Failure(f"--prefix {prefix}: missing {sorted(expected - found)}, "
                          f"unexpected {sorted(found - expected)}")
        check_modes(os.path.join(work, "prefix"), {"opt/zorvander/bin/zorvander"})
        log(f"--prefix {prefix}: the same files and modes")

        usr = os.path.join(staging, "usr")
        binary = os.path.join(usr, "bin", "zorvander")
        version = game_version(binary)
        check_metadata(os.path.join(usr, "share"), version)
        log("desktop-file-validate and appstreamcli validate --no-net pass")
        check_icons(os.path.join(usr, "share"))
        log(f"icons: the SVG, and PNGs of {', '.join(map(str, ICON_SIZES))} pixels, crisp")
        check_man_page(os.path.join(usr, "share/man/man6/zorvander.6"), version)
        log(f"the manual page and the metadata name version {version}")
        run_offscreen(binary, "the staged binary")


# ---------------------------------------------------------------- package

def check_hardening(deb):
    """The packaged binary as the hardening flags make it: relocations
    read-only and bound at start-up, and on amd64 its functions compiled for
    control-flow protection (an ENDBR64 landing pad at each; the binary as a
    whole is not marked, since Debian 12's C start-up files are not)."""
    with tempfile.TemporaryDirectory(prefix="zv-deb-") as folder:
        run(["dpkg-deb", "-x", deb, folder])
        binary = os.path.join(folder, "usr/games/zorvander")
        dynamic = run(["readelf", "-d", binary]).stdout.decode()
        headers = run(["readelf", "-l", binary]).stdout.decode()
        code = run(["objdump", "-d", binary]).stdout.decode() if "amd64" in deb else ""
    if "BIND_NOW" not in dynamic and not re.search(r"FLAGS_1.*\bNOW\b", dynamic):
        raise Failure(f"the packaged binary is not linked with -z now:\n{dynamic}")
    if "GNU_RELRO" not in headers:
        raise Failure("the packaged binary has no read-only relocations (GNU_RELRO)")
    pads = code.count("endbr64")
    if "amd64" in deb and pads < 500:
        raise Failure(f"the packaged binary has {pads} ENDBR64 landing pads: not built with -fcf-protection")
    log("the packaged binary: relocations read-only and bound at start-up"
        + (f", {pads} control-flow landing pads" if pads else ""))


def test_package(args):
    debs = glob.glob(os.path.join(args.folder, f"zorvander_{args.version}_*.deb"))
    if not debs:
        log(f"no package zorvander_{args.version}_*.deb in {args.folder}: run scripts/package.sh")
        return SKIP
    deb = debs[0]
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    if os.path.basename(deb) != f"zorvander_{args.version}_{arch}.deb":
        raise Failure(f"the package is {os.path.basename(deb)}, expected zorvander_{args.version}_{arch}.deb")

    def field(name):
        return run(["dpkg-deb", "--field", deb, name]).stdout.decode().strip()
    for name, value in (("Package", "zorvander"), ("Version", args.version), ("Architecture", arch),
                        ("Section", "games")):
        if field(name) != value:
            raise Failure(f"{deb}: {name} is {field(name)!r}, expected {value!r}")
    depends = [d.strip().split(" ")[0] for d in field("Depends").split(",")]
    for needed in ("libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libsdl2-2.0-0",
                   "qt6-qpa-plugins", "fonts-inter"):
        # Debian 13 renamed some libraries for its 64-bit time_t (libqt6core6t64).
        if needed not in depends and needed + "t64" not in depends:
            raise Failure(f"{deb} does not depend on {needed}: Depends: {field('Depends')}")
    if any("miniaudio" in d for d in depends):
        raise Failure(f"{deb} depends on miniaudio, which is compiled in")
    recommends = field("Recommends")
    for wanted in ("qt6-wayland", "fonts-noto-color-emoji"):
        if wanted not in recommends:
            raise Failure(f"{deb} does not recommend {wanted}: Recommends: {recommends}")
    log(f"{os.path.basename(deb)}: Depends: {field('Depends')}; Recommends: {recommends}")

    listing = run(["dpkg-deb", "--contents", deb]).stdout.decode().splitlines()
    found = set()
    for line in listing:
        path = line.split()[-1]
        if not path.endswith("/"):
            found.add(path[len("./usr/"):] if path.startswith("./usr/") else path)
        if not line.startswith(("drwxr-xr-x root/root", "-rw-r--r-- root/root", "-rwxr-xr-x root/root")):
            raise Failure(f"{deb}: unexpected mode or owner: {line}")
    expected = expected_files("games", debian=True)
    if found != expected:
        raise Failure(f"{deb}: missing {sorted(expected - found)}, unexpected {sorted(found - expected)}")
    log(f"dpkg-deb --contents: the {len(found)} expected files, root-owned, modes 0644/0755")

    # Info tags too: the hardening tags of a binary built without a
    # feature are among them.
    result = run(["lintian", "--allow-root", "--display-info", "--no-tag-display-limit", deb], check=False)
    report = result.stdout.decode(errors="replace")
    errors = [line for line in report.splitlines() if line.startswith("E:") or " hardening-" in line]
    if errors or result.returncode not in (0, 1):
        raise Failure(f"lintian (status {result.returncode}):\n{report}{result.stderr.decode(errors='replace')}")
    log("lintian: no errors, no hardening tag" + (f"; {report.count(chr(10))} other tags:\n{report}" if report else ""))
    check_hardening(deb)

    # apt can satisfy every dependency from this system's archives.
    run(["apt-get", "--simulate", "-q", "install", os.path.abspath(deb)], timeout=300)
    log("apt-get --simulate install: every dependency can be met here")

    with tempfile.TemporaryDirectory(prefix="zv-dpkg-root-") as root:
        for folder in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"):
            os.makedirs(os.path.join(root, folder))
        for name in ("status", "available"):
            open(os.path.join(root, "var/lib/dpkg", name), "w").close()
        dpkg = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-not-root"]
        # The dependencies are the real system's, not the private root's.
        run(dpkg + ["--force-depends", "--install", deb])
        binary = os.path.join(root, "usr/games/zorvander")
        if game_version(binary) != args.version:
            raise Failure(f"{binary} --version does not name {args.version}")
        check_metadata(os.path.join(root, "usr/share"), args.version)
        check_man_page(os.path.join(root, "usr/share/man/man6/zorvander.6.gz"), args.version)
        run_offscreen(binary, "the packaged binary")
        run(dpkg + ["--purge", "zorvander"])
        left = {f for f in files_under(root) if not f.startswith("var/lib/dpkg/")}
        folders = [f for f, _, _ in os.walk(root) if not os.path.relpath(f, root).startswith(("var", "."))]
        if left or folders:
            raise Failure(f"dpkg --purge left {sorted(left)} and folders {folders}")
    log("dpkg --root: installed, ran, purged, nothing left behind")
    return 0


# ---------------------------------------------------------------- Wayland

def colour_count(path, colour):
    """How many pixels of the image have the colour (read through ImageMagick)."""
    data = run(["convert", path, "-depth", "8", "rgb:-"]).stdout
    pixel = bytes(colour)
    return sum(1 for i in range(0, len(data) - 2, 3) if data[i:i + 3] == pixel)


def stop(process):
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def test_wayland(args):
    for tool in ("weston", "weston-screenshooter"):
        if shutil.which(tool) is None:
            raise Failure(f"{tool} is missing: scripts/install-deps.sh installs weston")
    os.makedirs(args.artefacts, exist_ok=True)
    runtime = tempfile.mkdtemp(prefix="zv-wayland-")
    os.chmod(runtime, 0o700)
    socket = "zv-wayland-0"
    weston = game = None
    try:
        env = clean_env(XDG_RUNTIME_DIR=runtime, HOME=runtime)
        with open(os.path.join(args.artefacts, "wayland.weston.log"), "wb") as weston_log:
            weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={socket}",
                 "--width=1024", "--height=768", "--idle-time=0", "--no-config", "--debug"],
                env=env, stdout=weston_log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not os.path.exists(os.path.join(runtime, socket)):
            if weston.poll() is not None or time.monotonic() > deadline:
                raise Failure("weston did not start (see wayland.weston.log)")
            time.sleep(0.1)
        log(f"weston runs headless on {socket}")

        game_env = dict(env, WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        game, out, err = start_game(os.path.abspath(args.game), game_env, args.artefacts, "wayland.game")

        # Connected and drawing: its title screen shows in the compositor.
        shots = os.path.join(runtime, "shots")
        os.mkdir(shots)
        deadline = time.monotonic() + 60
        while True:
            if game.poll() is not None:
                raise Failure(f"the game ended with status {game.returncode} on Wayland")
            for old in glob.glob(os.path.join(shots, "*.png")):
                os.remove(old)
            run(["weston-screenshooter"], env=dict(env, WAYLAND_DISPLAY=socket), cwd=shots, check=False,
                timeout=30)
            pngs = glob.glob(os.path.join(shots, "*.png"))
            if pngs:
                if colour_count(pngs[0], TITLE_BG) > 0.8 * 800 * 600:
                    shutil.copy(pngs[0], os.path.join(args.artefacts, "wayland.png"))
                    break
            if time.monotonic() > deadline:
                raise Failure("the game's title screen never showed in the compositor")
            time.sleep(0.5)
        log("the game's title screen shows in the compositor's screenshot")
        time.sleep(3)
        expect_quiet_end(game, out, err, "on Wayland")
        log("it ran on, printed nothing, and SIGTERM ended it with status 0")
    finally:
        stop(game)
        stop(weston)
        shutil.rmtree(runtime, ignore_errors=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    install = commands.add_parser("install")
    install.add_argument("--build", required=True)
    package = commands.add_parser("package")
    package.add_argument("--folder", required=True)
    package.add_argument("--version", required=True)
    wayland = commands.add_parser("wayland")
    wayland.add_argument("--game", required=True)
    wayland.add_argument("--artefacts", required=True)
    args = parser.parse_args()
    try:
        status = {"install": test_install, "package": test_package, "wayland": test_wayland}[args.command](args)
    except (Failure, subprocess.TimeoutExpired, OSError, ET.ParseError) as error:
        print(f"FAIL {args.command}: {error}")
        return 1
    if status == SKIP:
        return SKIP
    print(f"PASS {args.command}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
