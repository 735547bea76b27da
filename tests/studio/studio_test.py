#!/usr/bin/env python3
"""fxstudio under a real X server (Xvfb), driven with real key events (xdotool).

    studio_test.py --bin BINDIR --repo REPO --work DIR CASE

Every wait polls a condition (the status file, the window) with a deadline;
nothing depends on a fixed sleep. Exit status 77 means the X server could not
be started: the test is then reported as skipped, never as passed.
"""
import argparse
import json
import os
import random
import re
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time

SKIP = 77
TIMEOUT = float(os.environ.get("FX_STUDIO_TEST_TIMEOUT", "60"))  # seconds per wait


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Xvfb:
    """A private X server on a display number drawn at random from a range that
    desktops and other test runs leave alone (a server of another run that is
    shutting down can still remove the socket of a display it held), announced
    through -displayfd once it listens. -noreset: the server would otherwise
    reset whenever its last client left, refusing the next one meanwhile. A server that does not answer is
    replaced, up to three times."""

    def __init__(self):
        if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
            raise OSError("Xvfb or xdotool is not installed")
        problem = ""
        for _ in range(3):
            problem = self._start()
            if not problem:
                return
        raise OSError(problem)

    def _start(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", ":%d" % random.randrange(200, 60000), "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()  # empty when the server died
        if number:
            self.display = ":" + number
            answer = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=self.display),
                                    capture_output=True, text=True)
            if answer.returncode == 0 and self.process.poll() is None:
                return ""
        self.process.terminate()
        error = self.process.communicate()[1].decode(errors="replace")[-400:]
        return "Xvfb did not start: " + error

    def close(self):
        self.process.terminate()
        self.process.wait()


class Studio:
    def __init__(self, args, display, timeline, *extra, focus=True):
        self.args = args
        self.status = os.path.join(args.work, "status.json")
        if os.path.exists(self.status):
            os.remove(self.status)
        # No sound card is needed: SDL's dummy driver plays in real time.
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
        command = [os.path.join(args.bin, "fxstudio"), timeline, "--status", self.status, "--out", args.work,
                   *extra]
        self.log = open(os.path.join(args.work, "studio.log"), "w")
        self.process = subprocess.Popen(command, cwd=args.repo, env=self.env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        if focus:
            self.window = wait_for("the studio's window", self._find_window)
            self.xdotool("windowfocus", "--sync", self.window)

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure("fxstudio ended early with %d:\n%s" % (self.process.returncode, self.output()))
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^fxstudio"], env=self.env,
                               capture_output=True, text=True)
        return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None

    def output(self):
        self.log.flush()
        with open(os.path.join(self.args.work, "studio.log")) as log:
            return log.read()

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True)

    def key(self, *names):
        self.xdotool("key", "--clearmodifiers", *names)

    def read(self):
        try:
            with open(self.status) as file:
                return json.load(file)
        except (OSError, ValueError):
            return None

    def until(self, what, condition):
        """Waits for the status to satisfy `condition`; returns that status."""
        def check():
            if self.process.poll() is not None:
                raise Failure("fxstudio ended with %d while waiting for %s:\n%s"
                              % (self.process.returncode, what, self.output()))
            status = self.read()
            return status if status is not None and condition(status) else None
        return wait_for(what, check)

    def step(self, frames, held=()):
        """Draws `frames` more frames (paused) with `held` keys down."""
        first = self.read()["frame"]
        for name in held:
            self.xdotool("keydown", name)
        for i in range(frames):
            self.key("F6")
            self.until("frame %d" % (first + i + 1), lambda s, f=first + i + 1: s["frame"] == f)
        for name in held:
            self.xdotool("keyup", name)

    def quit(self):
        self.key("ctrl+q")
        try:
            code = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("fxstudio did not quit on Ctrl+Q")
        if code != 0:
            raise Failure("fxstudio exited with %d:\n%s" % (code, self.output()))
        status = self.read()
        if status is None or status["running"]:
            raise Failure("no final status written")
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def check(condition, message):
    if not condition:
        raise Failure(message)


def fxplay(args, *arguments):
    subprocess.run([os.path.join(args.bin, "fxplay"), *arguments, "-q"], cwd=args.repo, check=True,
                   stdout=subprocess.DEVNULL)


def same_bytes(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def data(args, name):
    return os.path.join(args.repo, "tests", "studio", "data", name)


class Editor:
    """A scripted sync editor on 127.0.0.1 (an ephemeral port unless given): it answers a demo's
    greeting, records the tracks it asks for and the rows it reports, and sends what the test says.
    One demo at a time; `connections` counts those greeted, `closed` those that ended."""

    def __init__(self, port=0):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", port))
        self.server.listen(1)
        self.server.settimeout(0.1)
        self.port = self.server.getsockname()[1]
        self.lock = threading.Lock()
        self.names, self.rows = [], []
        self.connections = self.closed = 0
        self.connection = None
        self.stopped = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _receive(self, connection, size):
        data = b""
        while len(data) < size:
            part = connection.recv(size - len(data))
            if not part:
                raise EOFError
            data += part
        return data

    def _serve(self):
        while not self.stopped:
            try:
                connection, _ = self.server.accept()
            except (socket.timeout, OSError):
                continue
            connection.settimeout(None)
            try:
                if self._receive(connection, 19) != b"hello, synctracker!":
                    raise EOFError
                connection.sendall(b"hello, demo!")
                with self.lock:
                    self.connection, self.names, self.rows = connection, [], []
                    self.connections += 1
                while True:
                    command = self._receive(connection, 1)[0]
                    if command == 2:
                        length = struct.unpack(">I", self._receive(connection, 4))[0]
                        name = self._receive(connection, length).decode()
                        with self.lock:
                            self.names.append(name)
                    elif command == 3:
                        row = struct.unpack(">I", self._receive(connection, 4))[0]
                        with self.lock:
                            self.rows.append(row)
                    else:
                        raise EOFError
            except (EOFError, OSError):
                pass
            connection.close()
            with self.lock:
                if self.connection is connection:
                    self.connection = None
                self.closed += 1

    def send(self, data):
        with self.lock:
            connection = self.connection
        if connection is None:
            raise Failure("no demo is connected to send to")
        connection.sendall(data)

    def track(self, name):
        with self.lock:
            return self.names.index(name)

    def set_key(self, name, row, value, interpolation=1):
        track = name if isinstance(name, int) else self.track(name)
        self.send(struct.pack(">BIIfB", 0, track, row, value, interpolation))

    def delete_key(self, name, row):
        self.send(struct.pack(">BII", 1, self.track(name), row))

    def set_row(self, row):
        self.send(struct.pack(">BI", 3, row))

    def pause(self, paused):
        self.send(struct.pack(">BB", 4, 1 if paused else 0))

    def save(self):
        self.send(b"\x05")

    def until(self, what, condition):
        def check():
            with self.lock:
                return condition(self)
        return wait_for(what, check)

    def close(self):
        """Goes away: the demo's connection ends and nothing listens on the port."""
        self.stopped = True
        with self.lock:
            if self.connection is not None:
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:  # the demo has just gone
                    pass
        self.thread.join()
        self.server.close()


# --- the cases --------------------------------------------------------------

def case_frame_matches_fxplay(args, display, studios):
    """The frame shown at --seek T --paused is fxplay --frame at T, pixel for pixel, the camera
    noise included: both pin the timeline's noise over the user's FX_NOISE_SEED. A reload that
    changes the noise key shakes the camera otherwise."""
    os.environ["FX_NOISE_SEED"] = "99"  # the user's, for the studio and fxplay alike
    frame = 100  # 4 s: the noise shakes the camera from 2 s
    timeline = os.path.join(args.work, "demo.toml")  # names its files from the repository, as the demo
    shutil.copy(os.path.join(args.repo, "demo", "demo.toml"), timeline)
    # 8 beats at the demo's 120 a minute: 4 s, frame 100.
    studio = studios(display, timeline, "--seek", "8b", "--paused", "--warmup", "all")
    shaken = studio.until("frame %d on screen" % frame, lambda s: s["frame"] == frame)["camera"]
    studio.key("F12")
    shot = studio.until("the screenshot", lambda s: s["screenshots"])["screenshots"][0]
    reference = os.path.join(args.work, "fxplay_frame.png")
    fxplay(args, "demo/demo.toml", "--frame", str(frame), "-o", reference)
    check(same_bytes(os.path.join(args.repo, shot), reference),
          "%s differs from fxplay --frame %d (%s)" % (shot, frame, reference))
    with open(timeline) as file:
        text = file.read()
    with open(timeline + ".new", "w") as out:
        out.write(text.replace("[timeline]\n", "[timeline]\nnoise = 2\n", 1))
    os.replace(timeline + ".new", timeline)
    reloaded = studio.until("the reload", lambda s: s["reloads"] == 1 and s["frame"] == frame)["camera"]
    studio.quit()
    check(reloaded != shaken, "noise 2 shakes the camera as noise 1 did: %s" % reloaded)


def case_debug_keys_change_detail(args, display, studios):
    """Z held lowers the sphere's face count one collapse per frame; X raises it."""
    studio = studios(display, data(args, "fly.toml"), "--paused")
    check(studio.until("the first frame", lambda s: s["frame"] == 0)["faces"] == [550], "the sphere has 550 faces")
    studio.step(5, held=["z"])
    check(studio.read()["faces"] == [540], "5 frames with Z held: %s" % studio.read()["faces"])
    studio.step(3, held=["x"])
    check(studio.read()["faces"] == [546], "3 frames with X held: %s" % studio.read()["faces"])
    studio.step(2)
    check(studio.quit()["faces"] == [546], "no key held: the detail stays")


def case_flight_records_and_plays_back(args, display, studios):
    """Arrow keys fly the camera; F9 records it; the file plays back as the same cameras."""
    studio = studios(display, data(args, "fly.toml"), "--paused")
    start = studio.until("the first frame", lambda s: s["frame"] == 0)["camera"]
    studio.key("F9")
    studio.step(3, held=["Up"])
    studio.step(2, held=["Left"])
    studio.step(1, held=["Next"])  # Page Down
    flown = studio.read()["camera"]
    check(abs(flown[11] - start[11]) > 20, "Up moves the camera along z: %s" % flown)
    check(abs(flown[2]) > 1e-3, "Left turns the camera: %s" % flown)
    studio.key("F9")
    recorded = studio.until("the recording", lambda s: s["recordings"])
    recording = recorded["recordings"][0]
    check(len(recorded["keyFiles"]) == 1 and recorded["keyFiles"][0].endswith(".toml"), recorded)
    studio.quit()
    # The keys made from the flight make a path again.
    made = os.path.join(args.work, "made.cam")
    subprocess.run([os.path.join(args.bin, "fxcam"), "make", recorded["keyFiles"][0], made], cwd=args.repo,
                   check=True, capture_output=True)
    check(os.path.getsize(made) > 0, "fxcam make of the flight's keys")

    info = subprocess.run([os.path.join(args.bin, "fxcam"), "info", recording, "--hz", "25", "--json"],
                          cwd=args.repo, check=True, capture_output=True, text=True)
    check(len(json.loads(info.stdout)["frames"]) == 7, "7 frames (0 to 6) recorded: " + info.stdout[:300])

    with open(data(args, "fly.toml")) as source:
        playback = source.read().replace('Client = ["visor"]', 'Client = ["visor"]\nFile = "%s"\nHz = 25'
                                         % os.path.abspath(os.path.join(args.repo, recording)))
    timeline = os.path.join(args.work, "playback.toml")
    with open(timeline, "w") as out:
        out.write(playback)
    replay = studios(display, timeline, "--seek", str(6 / 25), "--paused")
    played = replay.until("frame 6", lambda s: s["frame"] == 6)["camera"]
    replay.quit()
    worst = max(abs(a - b) for a, b in zip(played, flown))
    check(worst < 1e-3, "played back %s, flown %s" % (played, flown))


def case_reload(args, display, studios):
    """Refused at start, mended, edited, broken: the window stays, reloads follow the file."""
    timeline = os.path.join(args.work, "live.toml")
    shutil.copy(data(args, "broken.toml"), timeline)
    studio = studios(display, timeline)
    refused = studio.until("the refusal", lambda s: s["errors"])["errors"][0]
    check(re.match(r".*live\.toml:5: effect Clear has no parameter 'Colour'", refused), refused)

    def write(text):
        # Replaced whole, as editors do: never read half written.
        with open(timeline + ".new", "w") as out:
            out.write(text)
        os.replace(timeline + ".new", timeline)

    with open(data(args, "fly.toml")) as source:
        good = source.read()
    write(good)
    first = studio.until("the mended file running", lambda s: s["frames"] > 0 and s["shapes"] == 1)
    check("dat/cara.imh" in first["watched"], "the mesh file the run reads is watched: %s" % first["watched"])
    write(good.replace("Red = 0.1", "Red = 0.7"))
    reloaded = studio.until("a reload", lambda s: s["reloads"] == 2)
    check(reloaded["textures"] == first["textures"] and reloaded["shapes"] == 1,
          "a reload frees what the old run left: %s then %s" % (first, reloaded))
    write(good.replace("[[effect]]", "[[effect]\n", 1))
    broken = studio.until("the second refusal", lambda s: len(s["errors"]) == 2)
    check(re.match(r".*live\.toml:\d+: ", broken["errors"][1]), broken["errors"][1])
    frames = broken["frames"]
    studio.until("the old run playing on", lambda s: s["frames"] > frames + 5)
    studio.quit()


def case_edit_and_save(args, display, studios):
    """A value edited as the panel does changes the picture; Ctrl+S rewrites only that value."""
    timeline = os.path.join(args.work, "edit.toml")
    shutil.copy(data(args, "edit.toml"), timeline)
    with open(timeline) as file:
        original = file.read()
    studio = studios(display, timeline, "--paused", "--edit", "clear.Red=0.9")
    studio.until("the edit", lambda s: s["edits"] == 1 and s["frame"] == 0)
    studio.key("F12")
    shot = studio.until("the screenshot", lambda s: s["screenshots"])["screenshots"][0]
    studio.key("ctrl+s")
    studio.until("the save", lambda s: s["edits"] == 0)
    studio.quit()
    before = os.path.join(args.work, "before.png")
    after = os.path.join(args.work, "after.png")
    fxplay(args, data(args, "edit.toml"), "--frame", "0", "-o", before)
    fxplay(args, timeline, "--frame", "0", "-o", after)
    check(not same_bytes(before, after), "the edit changed the picture")
    check(same_bytes(os.path.join(args.repo, shot), after), "the studio showed what the saved file draws")
    with open(timeline) as file:
        saved = file.read()
    expected = original.replace("Red = 0.1     # a dark red", "Red = 0.9     # a dark red")
    check(saved == expected, "saved file:\n%s\nexpected:\n%s" % (saved, expected))


def case_track_key(args, display, studios):
    """Ctrl+K keys the value last edited at the play head; Ctrl+S adds the new track to the file."""
    timeline = os.path.join(args.work, "edit.toml")
    shutil.copy(data(args, "edit.toml"), timeline)
    with open(timeline) as file:
        original = file.read()
    studio = studios(display, timeline, "--paused", "--seek", "2", "--edit", "clear.Red=0.9")
    studio.until("the edit at 2 s", lambda s: s["edits"] == 1 and s["frame"] == 50)
    studio.key("ctrl+k")
    studio.until("the key", lambda s: s["trackEdits"] == 1 and s["frame"] == 50)
    studio.key("ctrl+s")
    studio.until("the save", lambda s: s["edits"] == 0 and s["trackEdits"] == 0)
    studio.quit()
    with open(timeline) as file:
        saved = file.read()
    expected = (original.replace("Red = 0.1     # a dark red", "Red = 0.9     # a dark red")
                + '\n[[track]]\ntarget = "clear.Red"\nkeys = [\n  { time = 2, value = 0.9 },\n]\n')
    check(saved == expected, "saved file:\n%s\nexpected:\n%s" % (saved, expected))
    fxplay(args, timeline, "--backend", "trace", "--range", "0:1")  # a timeline fxplay accepts


def case_long_seek(args, display, studios):
    """A seek deep into a piece passes the frames before its warm-up: exact where nothing carries
    pixels over (the viewer), "warm-up" where a Blur does, until Shift+F5 draws every frame."""
    studio = studios(display, data(args, "fly.toml"), "--seek", "50", "--paused")
    seeked = studio.until("frame 1250", lambda s: s["frame"] == 1250)
    check(seeked["exact"] and seeked["picture"] == "exact" and seeked["passed"] == 1200,
          "frames 0-1199 passed, 1200-1250 drawn, exact: %s" % seeked)
    studio.key("F12")
    shot = studio.until("the screenshot", lambda s: s["screenshots"])["screenshots"][0]
    studio.quit()
    reference = os.path.join(args.work, "fly_1250.png")
    fxplay(args, data(args, "fly.toml"), "--frame", "1250", "-o", reference)
    check(same_bytes(os.path.join(args.repo, shot), reference), "%s differs from fxplay --frame 1250" % shot)

    trails = os.path.join(args.work, "trails.toml")
    with open(data(args, "fly.toml")) as source, open(trails, "w") as out:
        out.write(source.read() + '\n[[effect]]\nid = "blur"\neffect = "Blur"\nPriority = 3\nZoom = 10\nAlpha = 0.8\n')
    studio = studios(display, trails, "--seek", "50", "--paused")
    seeked = studio.until("frame 1250", lambda s: s["frame"] == 1250)
    check(not seeked["exact"] and seeked["picture"] == "warm-up 2 s" and seeked["passed"] == 1200,
          "the blur's trails are drawn again for 2 s only: %s" % seeked)
    studio.key("shift+F5")
    redrawn = studio.until("the exact frame", lambda s: s["exact"] and s["frame"] == 1250)
    check(redrawn["passed"] == 1200, "Shift+F5 passes nothing: %s" % redrawn)
    studio.key("F12")
    shot = studio.until("the screenshot", lambda s: s["screenshots"])["screenshots"][0]
    studio.quit()
    reference = os.path.join(args.work, "trails_1250.png")
    fxplay(args, trails, "--frame", "1250", "-o", reference)
    check(same_bytes(os.path.join(args.repo, shot), reference), "%s differs from fxplay --frame 1250" % shot)


def case_music_clock(args, display, studios):
    """With the music playing (SDL's dummy driver), each frame shown is the frame at the music's
    clock; pausing holds both. Music that does not decode leaves the real-time clock, and says why."""
    frame = 1 / 25
    studio = studios(display, "demo/demo.toml", "--seek", "3")
    playing = studio.until("the music", lambda s: s["clock"] == "music" and s["time"] > 3.5)
    check(playing["audio"] == "dummy", "played through the dummy driver: %s" % playing["audio"])
    began, wall = playing["time"], time.monotonic()
    worst = 0.0
    while time.monotonic() - wall < 3:
        status = studio.read()
        if status and status["playing"]:
            worst = max(worst, abs(status["musicTime"] - status["time"]))
        time.sleep(0.05)
    later = studio.read()
    check(worst <= frame + 1e-4, "the frame shown is within a frame of the music: %.4f s apart" % worst)
    check(later["time"] - began > 1.5, "the music's clock runs: %.2f s in 3 s" % (later["time"] - began))
    studio.key("space")
    paused = studio.until("the pause", lambda s: not s["playing"])
    time.sleep(0.3)
    still = studio.read()
    check(still["musicTime"] == paused["musicTime"] and still["frame"] == paused["frame"],
          "paused: %s then %s" % (paused, still))
    studio.quit()

    timeline = os.path.join(args.work, "noise.toml")
    noise = os.path.join(args.work, "noise.ogg")
    with open(noise, "w") as out:
        out.write("not music\n")
    with open(os.path.join(args.repo, "demo", "demo.toml")) as source:
        text = source.read().replace('music = "demo/music.ogg"', 'music = "%s"' % noise)
    with open(timeline, "w") as out:
        out.write(text)
    studio = studios(display, timeline)
    refused = studio.until("the music refused", lambda s: s["errors"])
    check(refused["errors"][0].startswith(noise + ": ") and refused["clock"] == "real time"
          and "musicTime" not in refused, "undecodable music: %s" % refused)
    studio.until("playing on", lambda s: s["frame"] > 10)
    studio.quit()


def case_edits_survive_reload(args, display, studios):
    """Unsaved edits are kept over a reload while their parameter exists, else said dropped; a typo
    in --edit is refused with the name meant, a value of the wrong kind is made with a warning."""
    timeline = os.path.join(args.work, "edit.toml")
    shutil.copy(data(args, "edit.toml"), timeline)
    studio = studios(display, timeline, "--paused", "--edit", "clear.Red=0.9", "--edit", "clear.Gren=0.5",
                     "--edit", "clear.Blue=lots")
    first = studio.until("the edits", lambda s: s["edits"] == 2 and s["frame"] == 0)
    check(any('clear.Blue = "lots" is not a number' in w for w in first["warnings"]), first["warnings"])
    check("did you mean 'Green'" in studio.output(), "the typo is said: " + studio.output())

    def write(text):
        with open(timeline + ".new", "w") as out:
            out.write(text)
        os.replace(timeline + ".new", timeline)

    with open(timeline) as file:
        original = file.read()
    write(original.replace("Green = 0.2", "Green = 0.4"))
    kept = studio.until("the reload", lambda s: s["reloads"] == 1)
    check(kept["edits"] == 2 and not kept["dropped"] and "unsaved edits kept" in kept["notice"], kept)
    write(original.replace('id = "clear"', 'id = "back"'))  # the instance edited is gone
    gone = studio.until("the second reload", lambda s: s["reloads"] == 2)
    check(gone["edits"] == 0 and len(gone["dropped"]) == 2 and "clear.Red = 0.9 was dropped" in gone["dropped"][0],
          gone)
    studio.quit()


def case_window_shot(args, display, studios):
    """The README's picture of the studio: the demo playing, panel and overlay shown."""
    shot = os.path.join(args.work, "studio.png")
    studio = studios(display, "demo/demo.toml", "--seek", "6", "--quit-after", "2", "--window-shot", shot,
                     focus=False)
    code = studio.process.wait(timeout=TIMEOUT)
    check(code == 0 and os.path.getsize(shot) > 0, "no window picture (exit %d)" % code)


SYNC_NAMES = ["clear:Screen", "clear:ZBuffer", "clear:Red", "clear:Green", "clear:Blue"]


def case_sync_editor(args, display, studios):
    """A sync editor drives the parameters: tracks asked for by name, keys set and deleted change
    what the module receives (a deleted key gives the timeline's own track back), set row seeks,
    pause plays and pauses (rows reported while playing), save tracks writes the keys in beats."""
    timeline = os.path.join(args.work, "sync.toml")
    shutil.copy(data(args, "sync.toml"), timeline)
    editor = Editor()
    try:
        studio = studios(display, timeline, "--paused", "--sync", "127.0.0.1:%d" % editor.port)
        editor.until("the tracks asked for", lambda e: len(e.names) == len(SYNC_NAMES))
        check(editor.names == SYNC_NAMES, "asked for %s" % editor.names)
        studio.until("connected", lambda s: s["sync"] == "connected" and s["frame"] == 0)

        editor.set_key("clear:Blue", 0, 0.9, 0)  # replaces the timeline's own track of Blue
        studio.until("the key", lambda s: s["syncKeys"] == 1 and s["syncValues"]["clear:Blue"] == "0.900000")
        editor.delete_key("clear:Blue", 0)
        studio.until("the timeline's track back", lambda s: s["syncKeys"] == 0
                     and s["syncValues"]["clear:Blue"] == "0.300000")

        editor.set_key("clear:Green", 0, 0.5, 1)  # linear to row 32 (beat 4, 2 s)
        editor.set_key("clear:Green", 32, 1.0, 2)
        editor.set_row(16)  # 1 s: halfway
        studio.until("the seek", lambda s: s["frame"] == 25 and s["syncValues"]["clear:Green"] == "0.750000")

        editor.pause(False)
        studio.until("playing", lambda s: s["playing"])
        rows = editor.until("rows reported while playing", lambda e: len(e.rows) >= 3 and e.rows[:]).copy()
        check(rows == sorted(rows) and rows[0] >= 16, "rows reported: %s" % rows)
        editor.pause(True)
        studio.until("paused", lambda s: not s["playing"])

        editor.save()
        studio.until("the save", lambda s: s["trackEdits"] == 0 and "saved" in s["notice"])
        studio.quit()
    finally:
        editor.close()
    with open(timeline) as file:
        saved = file.read()
    check(re.search(r'\[\[track\]\]\ntarget = "clear\.Green"\nkeys = \[\n  \{ beat = 0, value = 0\.5 \},\n'
                    r'  \{ beat = 4, value = 1, interpolation = "smooth" \},\n\]', saved)
          and saved.count("[[track]]") == 2, "saved:\n" + saved)
    fxplay(args, timeline, "--backend", "trace", "--range", "0:1")


def case_sync_editor_returns(args, display, studios):
    """The editor going away leaves the studio playing with its tracks, waiting; an editor coming
    back on the same port is asked again, and its keys replace the earlier ones (a parameter it
    holds no key for now goes back to the timeline's value)."""
    editor = Editor()
    timeline = os.path.join(args.work, "sync.toml")
    with open(data(args, "sync.toml")) as source:
        text = source.read().replace("bpm = 120\n", 'bpm = 120\nsync = "127.0.0.1:%d"\n' % editor.port)
    with open(timeline, "w") as out:
        out.write(text)
    try:
        studio = studios(display, timeline)
        editor.until("the tracks asked for", lambda e: len(e.names) == len(SYNC_NAMES))
        editor.set_key("clear:Red", 0, 0.6, 0)
        studio.until("the key", lambda s: s["syncValues"]["clear:Red"] == "0.600000")
    finally:
        editor.close()
    gone = studio.until("the editor gone", lambda s: s["sync"] == "waiting")
    check(any("is gone" in line for line in gone["syncLog"]), gone["syncLog"])
    later = studio.until("playing on", lambda s: s["frames"] > gone["frames"] + 10)
    check(later["syncValues"]["clear:Red"] == "0.600000", "the editor's key kept: %s" % later["syncValues"])

    editor = Editor(editor.port)
    try:
        editor.until("the tracks asked again", lambda e: len(e.names) == len(SYNC_NAMES))
        editor.set_key("clear:Green", 0, 0.8, 0)
        back = studio.until("the returned editor's keys", lambda s: s["sync"] == "connected" and s["syncKeys"] == 1
                            and s["syncValues"]["clear:Green"] == "0.800000")
        check(back["syncValues"]["clear:Red"] == "0.100000", "Red goes back: %s" % back["syncValues"])
        studio.quit()
    finally:
        editor.close()


def case_sync_editor_hostile(args, display, studios):
    """Messages the studio cannot use are ignored with a warning each; an unknown command, a huge
    name length and interpolation 7 end the connection; the studio plays on and reconnects."""
    editor = Editor()
    try:
        studio = studios(display, data(args, "sync.toml"), "--sync", str(editor.port))
        editor.until("the tracks asked for", lambda e: len(e.names) == len(SYNC_NAMES))
        red = editor.track("clear:Red")
        editor.set_key(99, 0, 1.0)                 # a track never asked for
        editor.set_key(red, 100000, 1.0)          # after the end (row 320)
        editor.delete_key("clear:Red", 5)         # no key there
        editor.set_key(red, 0, float("nan"))      # not a number
        editor.set_row(100000)
        ignored = studio.until("five warnings", lambda s: len([l for l in s["syncLog"] if "ignored" in l]) == 5)
        check(editor.connections == 1 and editor.closed == 0, "ignored messages keep the connection")
        check(ignored["syncKeys"] == 0, ignored)
        # A flood is said in part and counted, never line for line.
        editor.send(struct.pack(">BII", 1, red, 7) * 200)

        def flood_said():
            output = studio.output()
            said = output.count("no key of clear:Red at row 7 to delete")
            counted = sum(int(n) for n in re.findall(r"ignored: (\d+) more messages", output))
            return said + counted == 200 and said < 200
        wait_for("the flood counted", flood_said)
        hostile = [(b"\x09", "unknown command 9"),
                   (struct.pack(">BI", 2, 0xFFFFFFF0), "a track name of 4294967280 bytes"),
                   (struct.pack(">BIIfB", 0, red, 0, 1.0, 7), "interpolation 7")]
        for count, (message, said) in enumerate(hostile, 1):
            frames = studio.read()["frames"]
            editor.send(message)
            editor.until("the connection closed", lambda e: e.closed == count)
            status = studio.until("the reconnection", lambda s: editor.connections == count + 1
                                  and s["sync"] == "connected" and s["frames"] > frames)
            check(any(said in line for line in status["syncLog"]), "%s: %s" % (said, status["syncLog"]))
        studio.quit()
    finally:
        editor.close()


def lane_point(studio, seconds, span):
    """Where `seconds` lies on the track editor's lane of a one-track timeline, the whole piece of `span`
    seconds shown: the panel takes the window's right 400 px, its lanes 384 px wide from 8 px inside it,
    and that lane, the last thing in the panel, has its middle 60 px above the window's foot."""
    geometry = subprocess.run(["xdotool", "getwindowgeometry", studio.window], env=studio.env, check=True,
                              capture_output=True, text=True).stdout
    width, height = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
    return str(round(width - 392 + seconds / span * 384)), str(height - 60)


def mouse(studio, *steps):
    """xdotool mouse steps on the studio's window. The UI reads the mouse once per pass, so each step is
    given a pass of its own: a pause between steps, not a wait for a result."""
    for step in steps:
        if step[0] == "mousemove":
            step = ["mousemove", "--window", studio.window, *step[1:]]
        studio.xdotool(*step)
        time.sleep(0.3)


def case_track_editor(args, display, studios):
    """The track editor on the beat: a key dragged by about a beat lands on the beat, is copied and pasted
    at the play head, and the pasted key deleted with Delete; Ctrl+Z takes each step back, Ctrl+Shift+Z
    makes one again, and Ctrl+S writes the keys shown."""
    timeline = os.path.join(args.work, "beat.toml")
    with open(data(args, "edit.toml")) as source, open(timeline, "w") as out:
        out.write(source.read().replace("end = 10.0\n", "end = 10.0\nbpm = 120\n"))  # a beat is 0.5 s
    studio = studios(display, timeline, "--paused", "--seek", "2", "--edit", "clear.Red=0.9")
    studio.until("the edit at 2 s", lambda s: s["edits"] == 1 and s["frame"] == 50)

    def edit(what, action, said):
        """An edit of the track: the run restarts with it, and the notice says it."""
        before = studio.read()["frames"]
        action()
        return studio.until(what, lambda s: s["frames"] > before and said in s["notice"])

    def saved_times():
        studio.key("ctrl+s")
        studio.until("the save", lambda s: s["trackEdits"] == 0 and s["edits"] == 0)
        with open(timeline) as file:
            track = file.read().split("[[track]]")[1]
        return [float(t) for t in re.findall(r"\{ time = ([0-9.]+), value = 0\.9 \}", track)]

    edit("the key at 2 s", lambda: studio.key("ctrl+k"), "clear.Red")
    key = lane_point(studio, 2, 10)
    beat_on = lane_point(studio, 2.49, 10)  # a pixel short of the beat: the grid takes it there
    edit("the drag", lambda: mouse(studio, ["mousemove", *key], ["mousedown", "1"], ["mousemove", *beat_on],
                                   ["mouseup", "1"]), "moved")
    mouse(studio, ["mousemove", *lane_point(studio, 2.5, 10)], ["click", "1"])
    studio.key("ctrl+c")
    studio.until("the copy", lambda s: s["notice"] == "copied 1 key of clear.Red")
    edit("the paste at the play head", lambda: studio.key("ctrl+v"), "pasted at 2.000 s")
    check(saved_times() == [2, 2.5], "dragged a beat on and pasted at 2 s: %s" % saved_times())
    edit("the pasted key deleted", lambda: studio.key("Delete"), "removed")
    for step in ("the delete", "the paste", "the drag"):
        edit("%s undone" % step, lambda: studio.key("ctrl+z"), "undone")
    check(saved_times() == [2], "all undone: %s" % saved_times())
    edit("the drag redone", lambda: studio.key("ctrl+shift+z"), "redone")
    check(saved_times() == [2.5], "the drag made again: %s" % saved_times())
    studio.quit()


def case_track_editor_shot(args, display, studios):
    """The README's picture of the track editor: the demo's tracks over its music's waveform, bars and
    beats, the trails' first key made bezier so that its handles show."""
    timeline = os.path.join(args.work, "demo.toml")  # names its files from the repository, as the demo
    with open(os.path.join(args.repo, "demo", "demo.toml")) as source, open(timeline, "w") as out:
        out.write(source.read().replace('{ time = 0, value = 0.3, interpolation = "smooth" }',
                                        '{ time = 0, value = 0.3, interpolation = "bezier", out_slope = 0.4 }'))
    shot = os.path.join(args.work, "track-editor.png")
    studio = studios(display, timeline, "--seek", "9", "--paused", "--quit-after", "3", "--window-shot", shot,
                     focus=False)
    code = studio.process.wait(timeout=TIMEOUT)
    check(code == 0 and os.path.getsize(shot) > 0, "no window picture (exit %d): %s" % (code, studio.output()))


WINDOWED = {name[5:]: function for name, function in globals().items() if name.startswith("case_")}


def no_display(args):
    """Without any display the studio says so, names fxplay, and exits 1."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([os.path.join(args.bin, "fxstudio"), "demo/demo.toml"], cwd=args.repo, env=env,
                         capture_output=True, text=True, timeout=TIMEOUT)
    check(run.returncode == 1 and "no display" in run.stderr and "fxplay" in run.stderr,
          "exit %d: %s" % (run.returncode, run.stderr))
    missing = subprocess.run([os.path.join(args.bin, "fxstudio"), "nothing-here.toml"], cwd=args.repo,
                             capture_output=True, text=True, timeout=TIMEOUT)
    check(missing.returncode == 1 and "nothing-here.toml: cannot open" in missing.stderr, missing.stderr)


def bad_command_lines(args):
    """A bad option or value exits 2 with a short message before any window opens."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    cases = [
        (["--bogus"], "--bogus"),
        (["--seek", "-1"], "--seek: -1 is negative; it must be 0 or more"),
        (["--seek", "soonb"], "--seek: 'soon' is not a number"),
        (["--quit-after", "soon"], "--quit-after: 'soon' is not a number"),
        (["--warmup", "-1"], "--warmup: '-1' is negative"),
        (["--window-shot", "shot.png"], "--window-shot requires --quit-after"),
        (["--quit-after", "1", "--window-shot", "shot.jpg"], "--window-shot: shot.jpg: only PNG is written"),
        (["--edit", "blur"], "--edit: blur: expected ID.KEY=VALUE"),
        (["--sync", "editor:0"], "--sync: editor:0: expected [HOST:]PORT, a port from 1 to 65535"),
    ]
    for extra, message in cases:
        run = subprocess.run([os.path.join(args.bin, "fxstudio"), "demo/demo.toml"] + extra, cwd=args.repo, env=env,
                             capture_output=True, text=True, timeout=TIMEOUT)
        check(run.returncode == 2 and message in run.stderr and len(run.stderr) < 200,
              "%s: exit %d: %s" % (" ".join(extra), run.returncode, run.stderr))
    # A seek in beats on a timeline without bpm: refused once the timeline is read.
    run = subprocess.run([os.path.join(args.bin, "fxstudio"), data(args, "fly.toml"), "--seek", "4b"], cwd=args.repo,
                         env=env, capture_output=True, text=True, timeout=TIMEOUT)
    check(run.returncode == 2 and "--seek 4b: beats need bpm in [timeline]" in run.stderr,
          "--seek 4b without bpm: exit %d: %s" % (run.returncode, run.stderr))
    # So is following a sync editor, whose rows are beats.
    run = subprocess.run([os.path.join(args.bin, "fxstudio"), data(args, "fly.toml"), "--sync", "1338"], cwd=args.repo,
                         env=env, capture_output=True, text=True, timeout=TIMEOUT)
    check(run.returncode == 2 and "--sync: a sync editor's rows are beats: give bpm in [timeline]" in run.stderr,
          "--sync without bpm: exit %d: %s" % (run.returncode, run.stderr))


def readme_keys(args):
    """The README's table of the studio's keys is the one the studio prints."""
    table = subprocess.run([os.path.join(args.bin, "fxstudio"), "--keys"], check=True, capture_output=True,
                           text=True).stdout
    with open(os.path.join(args.repo, "README.md")) as readme:
        check(table in readme.read(), "README.md lacks the key table of fxstudio --keys:\n" + table)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--repo", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("case")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    try:
        if args.case == "no_display":
            no_display(args)
        elif args.case == "readme_keys":
            readme_keys(args)
        elif args.case == "bad_command_lines":
            bad_command_lines(args)
        else:
            try:
                server = Xvfb()
            except OSError as error:
                print("SKIPPED: no X server for the window tests: %s" % error)
                return SKIP
            started = []

            def studios(display, timeline, *extra, **options):
                started.append(Studio(args, display, timeline, *extra, **options))
                return started[-1]
            try:
                WINDOWED[args.case](args, server.display, studios)
            finally:
                for studio in started:
                    studio.kill()
                server.close()
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
