#!/usr/bin/env python3
"""The browser build in Debian's chromium, headless, against the page served on loopback.

  1. ?autoplay&seed=1 on a new profile: the bot is asked for consent, wins every level of the
     build list (each line checked, in the console and in the page) and the run ends with code 0;
     the canvas is not one flat colour while a level is played.
  2. The same address again (a reload, same profile): the saved consent is read back from the
     browser's storage, so the bot prints "consent: not needed". Then the bot's whole run again on
     a second phone size (390x844, a new profile): it plans in world space, so it wins there too.
     The first run's analytics go to a velmora-collector started on loopback (the page passes
     &collector= to the game): its records arrive in the collector's store, each once, every level
     won in the run's session, the sequence numbers without a gap.
  3. A new profile without the bot, as a phone (touch, devicePixelRatio 2): two taps through real
     touch events, on the consent box and on Continue; the answer reaches the browser's storage
     within seconds (it saves the game at once), and a reload with the bot then finds consent given.

The bot's runs play N game frames (1/60 s each) per animation frame (--fast N, 8), so a whole run
takes a fraction of its game time; the touch checks run in real time.

Usage: browser_test.py [--page DIR] [--shots DIR] [--timeout S] [--fast N] [--touch-only] [--one-size]
                       [--collector PATH]  (velmora-collector; build/debug/tools/collector/ by default)
Exit code 0 when every check passed; one line per check.
"""
import argparse
import json
import math
import os
import re
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, CdpError  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The bot's lines, as the headless run prints them: a win with its stars and how it compares with
# the record kept, or a lost attempt that the bot retries.
LEVEL_LINE = re.compile(r"^level (\d+): (won in [0-9.]+ s game time, \d+ cuts, best combo \d+, [123]/3 stars, "
                        r"(first clear|beat best|best kept)|lost after [0-9.]+ s, retrying)$")


# The bot's second full run is on a common phone's screen (CSS pixels), shorter than 9:16.
SECOND_SIZE = (390, 844)


def decode_png(data):
    """(width, height, channels, rows) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def picture_spread(path):
    """Distinct colours (coarsely binned) and the luminance standard deviation of a PNG."""
    width, height, channels, rows = decode_png(open(path, "rb").read())
    colours, values = set(), []
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 4):
            r, g, b = row[x * channels], row[x * channels + 1], row[x * channels + 2]
            colours.add((r >> 4, g >> 4, b >> 4))
            values.append(0.299 * r + 0.587 * g + 0.114 * b)
    mean = sum(values) / len(values)
    deviation = math.sqrt(sum((v - mean) ** 2 for v in values) / len(values))
    return len(colours), deviation


def level_count():
    """Every scene of the build list but the loader is a level the bot must win."""
    return len(json.load(open(os.path.join(ROOT, "content", "build.json")))["scenes"]) - 1


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, ok, what, detail=""):
        print(("ok   " if ok else "FAIL ") + what + (f": {detail}" if detail and not ok else ""), flush=True)
        if not ok:
            self.failed += 1
        return ok


def start_server(page_dir):
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "web", "serve.py"), "--port", "0", page_dir],
                              stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    if not url.startswith("http://"):
        server.kill()
        raise RuntimeError("the page server did not start")
    return server, url


def start_collector(program, folder):
    """velmora-collector on a free loopback port over an SQLite store in `folder`: (process, URL, store)."""
    store = os.path.join(folder, "events.sqlite")
    collector = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--store", "sqlite:" + store],
                                 stdout=subprocess.PIPE, text=True)
    line = collector.stdout.readline()
    m = re.search(r"listening on (127\.0\.0\.1:\d+)", line)
    if not m:
        collector.kill()
        raise RuntimeError("the collector did not start: " + line)
    return collector, f"http://{m.group(1)}/v1/events", store


def stored_records(store):
    """(session, install, seq, id, kind, name, data) of every record in the collector's store."""
    if not os.path.exists(store):
        return []
    db = sqlite3.connect(f"file:{store}?mode=ro", uri=True)
    try:
        return db.execute("SELECT session, install, seq, id, kind, name, data FROM events").fetchall()
    except sqlite3.Error:
        return []
    finally:
        db.close()


def check_delivery(checks, store, levels):
    """The bot's first run reached the collector: its session holds a start and a win of every level,
    and the install's records are each there once with sequence numbers 1..N."""
    records = stored_records(store)
    starts = [r for r in records if r[4] == "event" and r[5] == "level_start"]
    checks.check(bool(starts), "the browser build's analytics arrive in the collector", f"{len(records)} records")
    if not starts:
        return
    first = min(starts, key=lambda r: (r[1], r[2]))[0]
    won = sorted(json.loads(r[6])["level"] for r in records if r[0] == first and r[5] == "level_won")
    checks.check(len(won) == levels and len(set(won)) == levels,
                 f"the first run's session reports a win of each of the {levels} levels once", str(won))
    ids = [r[3] for r in records]
    seqs = sorted(r[2] for r in records if r[1] == records[0][1])
    checks.check(len(ids) == len(set(ids)) and seqs == list(range(1, len(seqs) + 1)),
                 "each record arrived once, sequence numbers without a gap",
                 f"{len(ids)} records, {len(set(ids))} ids, seqs {seqs[:5]}..{seqs[-5:]}")
    print(f"     {len(records)} records in the collector's store, {len(set(r[0] for r in records))} sessions",
          flush=True)


def ui_point(rect, reference, match, anchor, position, panel_size=None, panel_anchor=(0.5, 0.5)):
    """A point of the UI laid out as the game's Canvas does: reference pixels scaled by the
    logarithmic mix of the width and height ratios, y up from the bottom; returns CSS pixels."""
    scale = 2 ** ((1 - match) * math.log2(rect["width"] / reference[0]) + match * math.log2(rect["height"] / reference[1]))
    pw, ph = panel_size[0] * scale, panel_size[1] * scale
    left = rect["left"] + rect["width"] * panel_anchor[0] - pw / 2
    bottom = rect["top"] + rect["height"] * (1 - panel_anchor[1]) + ph / 2
    x = left + pw * anchor[0] + position[0] * scale
    y = bottom - ph * anchor[1] - position[1] * scale
    return x, y


def consent_layout():
    """The consent box and Continue button of the pop-up template, as (anchor, position) pairs."""
    popup = json.load(open(os.path.join(ROOT, "content", "templates", "consent_popup.json")))
    canvas = next(c["fields"] for c in popup["components"] if c["type"] == "Canvas")
    found = {}

    def walk(node):
        for c in node.get("components", []):
            if c["type"] == "RectTransform":
                found[node["name"]] = c["fields"]
        for child in node.get("children", []):
            walk(child)

    walk(popup)
    return canvas, found


def run(options):
    checks = Checks()
    levels = level_count()
    server, base = start_server(options.page)
    collector_folder = tempfile.mkdtemp(prefix="velmora-collector-")
    try:
        collector, collector_url, store = start_collector(options.collector, collector_folder)
    except (OSError, RuntimeError) as error:
        server.terminate()
        shutil.rmtree(collector_folder, ignore_errors=True)
        print(f"FAIL the collector starts: {error}", flush=True)
        return 1
    delivering = "&collector=" + urllib.parse.quote(collector_url, safe="")
    profile = tempfile.mkdtemp(prefix="velmora-chromium-")
    shots = options.shots
    os.makedirs(shots, exist_ok=True)
    try:
        if not options.touch_only:
            with Browser(profile) as browser:
                page = browser.open_page()
                started = time.monotonic()
                page.navigate(base + f"?autoplay&seed=1&fast={options.fast}" + delivering)
                interactive = page.wait_for(lambda: page.evaluate("window.velmoraInteractiveMs || 0"), 30)
                checks.check(bool(interactive), "the page becomes interactive", "no first frame within 30 s")
                if interactive:
                    print(f"     interactive {interactive:.0f} ms after navigation start", flush=True)

                # A level in play: a screenshot every five seconds until the first level is won.
                shot_times, level_shots = [], []
                next_shot = time.monotonic() + 2

                def progress():
                    nonlocal next_shot
                    if (time.monotonic() >= next_shot and len(level_shots) < 8
                            and not any(LEVEL_LINE.match(t) for t in page.console)):
                        path = os.path.join(shots, f"level1-{len(level_shots):02d}.png")
                        page.screenshot(path)
                        level_shots.append(path)
                        next_shot = time.monotonic() + 5
                    return any(t.startswith("run ended") for t in page.console)

                ended = page.wait_for(progress, options.timeout, step=0.2)
                elapsed = time.monotonic() - started
                console = list(page.console)
                lines = [t for t in console if LEVEL_LINE.match(t) or t.startswith("consent:")]
                checks.check(ended, "the autoplay run ends", f"after {elapsed:.0f} s the console had: {console[-5:]}")
                checks.check("consent: asked" in lines, "a new profile is asked for consent", str(lines))
                odd = [t for t in console if t.startswith("level ") and not LEVEL_LINE.match(t)]
                checks.check(not odd, "every level line has the headless run's form", str(odd))
                won = [t for t in lines if LEVEL_LINE.match(t) and " won in " in t]
                numbers = [int(LEVEL_LINE.match(t).group(1)) for t in won]
                # The next level is drawn at random, so the order varies; each is won once.
                checks.check(sorted(numbers) == list(range(1, levels + 1)), f"the bot wins every level (1..{levels}) once",
                             str(lines))
                checks.check(all(LEVEL_LINE.match(t).group(3) == "first clear" for t in won),
                             "every win on a new profile is a first clear", str(won))
                # A lost attempt is retried; losing a level already won would mean the bot went back.
                won_before = set()
                relost = []
                for t in lines:
                    m = LEVEL_LINE.match(t)
                    if not m:
                        continue
                    if " won in " in t:
                        won_before.add(int(m.group(1)))
                    elif int(m.group(1)) in won_before:
                        relost.append(t)
                checks.check(not relost, "no level is lost after it was won", str(relost))
                checks.check(any(t == "run ended: exit code 0" for t in console), "the run ends with exit code 0",
                             str([t for t in console if t.startswith("run ended")]))
                shown = page.evaluate("document.getElementById('log').textContent") or ""
                checks.check(all(line in shown.splitlines() for line in lines), "the same lines are shown in the page")
                print(f"     autoplay took {elapsed:.0f} s: " + "; ".join(won), flush=True)
                page.screenshot(os.path.join(shots, "run-end.png"))

                spreads = [(picture_spread(p), p) for p in level_shots]
                best = max(spreads, default=((0, 0.0), None))
                checks.check(best[0][0] >= 8 and best[0][1] >= 5.0, "a screenshot of the canvas is not flat",
                             f"colours/deviation {[s for s, _ in spreads]}")

                # The save folder is copied to IndexedDB asynchronously: wait until the last copy is done.
                page.wait_for(lambda: page.evaluate("window.velmoraCommits > 0"), 10)
                # The run's last batch goes as the run ends; its answer may come a moment later.
                page.wait_for(lambda: len([r for r in stored_records(store) if r[5] == "level_won"]) >= levels, 20)
                check_delivery(checks, store, levels)
                page.navigate(base + "?autoplay&seed=1")
                again = page.wait_for(lambda: any(t.startswith("consent:") for t in page.console), 60)
                consent = [t for t in page.console if t.startswith("consent:")]
                checks.check(again and consent[0] == "consent: not needed", "a reload finds consent given", str(consent))

                # The moments a player sees, each the canvas as a bot's short run left it.
                for moment in ("cut", "victory"):
                    page.navigate(base + f"?autoplay&seed=1&level=1&stop-at={moment}&fast={options.fast}")
                    stopped = page.wait_for(lambda: any(t.startswith("run ended") for t in page.console), 120, step=0.2)
                    path = os.path.join(shots, f"{moment}.png")
                    page.screenshot(path)
                    spread = picture_spread(path)
                    checks.check(stopped and spread[0] >= 8 and spread[1] >= 5.0,
                                 f"the page shows level 1 at its {moment} (shot not flat)", f"{spread}, ended {stopped}")

            # The bot's result must not hang on the screen's pixels: a second phone size, fresh
            # profile, every level won again.
            if not options.one_size:
                profile_small = tempfile.mkdtemp(prefix="velmora-chromium-")
                with Browser(profile_small, window_size=SECOND_SIZE) as browser:
                    page = browser.open_page()
                    started = time.monotonic()
                    page.navigate(base + f"?autoplay&seed=1&fast={options.fast}")
                    ended = page.wait_for(lambda: any(t.startswith("run ended") for t in page.console),
                                          options.timeout, step=0.5)
                    console = list(page.console)
                    won = sorted(int(LEVEL_LINE.match(t).group(1)) for t in console
                                 if LEVEL_LINE.match(t) and " won in " in t)
                    size = f"{SECOND_SIZE[0]}x{SECOND_SIZE[1]}"
                    checks.check(ended and "run ended: exit code 0" in console and won == list(range(1, levels + 1)),
                                 f"at {size} too the bot wins every level (1..{levels})", f"won {won}, {console[-3:]}")
                    print(f"     autoplay at {size} took {time.monotonic() - started:.0f} s", flush=True)

        # A phone: touch only, two device pixels per CSS pixel, no bot.
        profile2 = tempfile.mkdtemp(prefix="velmora-chromium-")
        with Browser(profile2) as browser:
            page = browser.open_page()
            page.call("Emulation.setDeviceMetricsOverride", width=540, height=960, deviceScaleFactor=2, mobile=True)
            page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            page.navigate(base)
            page.wait_for(lambda: page.evaluate("window.velmoraInteractiveMs || 0"), 30)
            ratio = page.evaluate("[devicePixelRatio, document.getElementById('canvas').width, document.getElementById('canvas').height]")
            checks.check(ratio and ratio[0] == 2 and ratio[1] == 1080 and ratio[2] == 1920,
                         "the canvas draws at devicePixelRatio (1080x1920 for 540x960 CSS pixels)", str(ratio))
            # Let the loader show the pop-up.
            page.wait_for(lambda: False, 3)
            rect = page.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                                 " return {left: r.left, top: r.top, width: r.width, height: r.height}; })()")
            canvas, layout = consent_layout()
            reference = canvas.get("referenceResolution", [1080, 1920])
            match = canvas.get("matchWidthOrHeight", 0.5)
            panel = layout["Panel"]
            # The consent is stored by a copy that ends after the tap: wait for one begun after it.
            commits_before = page.evaluate("window.velmoraCommits")
            for name in ("Accept Toggle", "Continue Button"):
                x, y = ui_point(rect, reference, match, layout[name]["anchorMin"], layout[name]["anchoredPosition"],
                                panel["sizeDelta"])
                page.touch("touchStart", [(x, y, 1)])
                page.wait_for(lambda: False, 0.15)
                page.touch("touchEnd", [])
                page.wait_for(lambda: False, 0.5)
                page.screenshot(os.path.join(shots, "consent-ticked.png" if name == "Accept Toggle" else "consent-continued.png"))
            # An answer saves the game at once, so the copy to IndexedDB follows the tap within a
            # moment; the auto-save (120 s) or hiding the page (never, headless) must not be needed.
            stored = page.wait_for(lambda: page.evaluate(f"window.velmoraCommits > {commits_before}"), 10, step=0.2)
            checks.check(bool(stored), "the answer is stored in the browser at once", "no copy within 10 s of the tap")
            page.wait_for(lambda: False, 0.5)
            page.call("Emulation.setTouchEmulationEnabled", enabled=False)
            page.navigate(base + "?autoplay&seed=1")
            page.wait_for(lambda: any(t.startswith("consent:") for t in page.console), 60)
            consent = [t for t in page.console if t.startswith("consent:")]
            checks.check(consent[:1] == ["consent: not needed"], "a tap on the consent box and on Continue gives consent",
                         str(consent))
    except CdpError as error:
        checks.check(False, "the browser answers", str(error))
    finally:
        server.terminate()
        server.wait()
        collector.terminate()
        collector.wait()
        shutil.rmtree(collector_folder, ignore_errors=True)
    print("browser test: " + ("passed" if checks.failed == 0 else f"{checks.failed} check(s) failed"), flush=True)
    return 0 if checks.failed == 0 else 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default=os.path.join(ROOT, "build", "web", "app"))
    parser.add_argument("--shots", default=os.path.join(ROOT, "build", "web", "shots"))
    parser.add_argument("--timeout", type=float, default=900)
    parser.add_argument("--fast", type=int, default=8,
                        help="game frames per animation frame in the bot's runs (fixed time; 1: real time)")
    parser.add_argument("--touch-only", action="store_true", help="only the phone's consent taps (quick)")
    parser.add_argument("--collector", default=os.path.join(ROOT, "build", "debug", "tools", "collector", "velmora-collector"),
                        help="the velmora-collector program the page's analytics go to")
    parser.add_argument("--one-size", action="store_true",
                        help=f"the bot's full run at 540x960 only, not again at {SECOND_SIZE[0]}x{SECOND_SIZE[1]}")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.page, "index.html")):
        print(f"no web build in {options.page}: run scripts/web", file=sys.stderr)
        return 2
    return run(options)


if __name__ == "__main__":
    sys.exit(main())
