#!/usr/bin/env python3
"""The sysop's console from elsewhere, end to end: a headless vek_door with a
caller on a loopback tcp-listen line waits at its Enter prompt; the real
vek_console, on a terminal of its own (a pseudo-terminal read here), is
attached to it. The sysop presses F2 and F1 in turn (the door draws the
status page each names); the time from the key to the page's text in what
vek_console writes to its terminal is the whole way there and back: the key
to the door, the door's write, the frame, vek_console's drawing.

Presses come after a quiet spell (100 to 300 ms) and in quick pairs (the
second 10 ms after the first), whose second change the pacing of about 30
frames a second may hold back; then again while the door shows a long
display file (the chat's STARTCHT, to a caller who reads about 2 MB/s), when
the screen changes all the time.

`cmake --build . --target bench_console_e2e` (with -DVEK_BENCH=ON), or
Usage: console_e2e.py VEK_DOOR VEK_CONSOLE VEK_MKBOARD [--presses N]
"""
import os
import pty
import random
import re
import select
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import fcntl
import termios

F1, F2 = b"\x1bOP", b"\x1bOQ"
PAGE_TEXT = {F1: b"Security:", F2: b"Voice#:"}


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    door, console, mkboard = (os.path.abspath(a) for a in sys.argv[1:4])
    presses = 100
    if "--presses" in sys.argv:
        presses = int(sys.argv[sys.argv.index("--presses") + 1])
    work = tempfile.mkdtemp(prefix="vek-console-e2e.")
    door_proc = None
    console_pid = None
    try:
        board = os.path.join(work, "board")
        node = os.path.join(board, "NODE1")
        subprocess.run([mkboard, "--port", "COM1", board], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(node, "STARTCHT.ASC"), "wb") as f:
            f.write(b"\x05")  # no page prompts
            for i in range(1000000):
                f.write(b"\x1b[1;3%dm\xdb\xdb\xb2\xb1\xb0 line %d\x1b[0;44m  \x1b[5;37m*\x1b[0m\r\n" % (i % 8, i))
        env = dict(os.environ, RA=board, VEK_COM1="tcp-listen:127.0.0.1:0")
        err = open(os.path.join(work, "door.err"), "w+")
        # setsid: no controlling terminal, the door is headless.
        door_proc = subprocess.Popen(["setsid", door], cwd=node, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=err)
        port = None
        for _ in range(100):
            err.seek(0)
            m = re.search(r"waiting for a caller on 127\.0\.0\.1:(\d+)", err.read())
            if m:
                port = int(m.group(1))
                break
            time.sleep(0.1)
        if port is None:
            sys.exit("console_e2e: the door did not listen")
        caller = socket.create_connection(("127.0.0.1", port))
        seen = b""
        while b"continue:" not in seen:
            seen += caller.recv(65536)
        # The caller keeps reading what the door sends, so that no line fills;
        # from slow_caller on at about 2 MB/s.
        slow_caller = threading.Event()

        def read_line():
            while caller.recv(65536):
                if slow_caller.is_set():
                    time.sleep(0.03)

        threading.Thread(target=read_line, daemon=True).start()

        console_pid, master = pty.fork()
        if console_pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 27, 80, 0, 0))
            os.chdir(node)
            os.execve(console, [console, "."], dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8"))
        out = Output(master)
        if not out.wait_for(b"F9]=Help", time.monotonic(), 10):
            sys.exit("console_e2e: vek_console never showed the status line")
        time.sleep(0.3)

        rng = random.Random(19)
        quiet, paired, busy = [], [], []
        key = F2

        def press(key, into, pair=False):
            t0 = time.monotonic()
            os.write(master, key)
            if pair:
                # the second key of a pair, 10 ms after the first
                time.sleep(0.01)
                key = F1 if key == F2 else F2
                t0 = time.monotonic()
                os.write(master, key)
            at = out.wait_for(PAGE_TEXT[key], t0, 2)
            if at is None:
                # For a pair: the door's two pages went in one frame, so the
                # screen vek_console shows never changed.
                why = " (the pair's pages came in one frame)" if pair else ""
                print(f"  {PAGE_TEXT[key].decode()} never shown{why}")
            else:
                into.append((at - t0) * 1000)
            return F1 if key == F2 else F2

        for i in range(presses):
            time.sleep(rng.uniform(0.1, 0.3))
            pair = i % 2 == 1
            key = press(key, paired if pair else quiet, pair)

        # The caller now reads slowly, and the sysop starts a chat, whose
        # STARTCHT file runs long.
        slow_caller.set()
        os.write(master, b"\x1bc")  # Alt-C
        time.sleep(0.5)
        for i in range(presses // 2):
            time.sleep(rng.uniform(0.1, 0.3))
            key = press(key, busy)

        for name, values in (("after a quiet spell", quiet), ("second of a quick pair", paired),
                             ("during a long display", busy)):
            if not values:
                continue
            values.sort()
            p99 = values[min(len(values) - 1, len(values) * 99 // 100)]
            print(f"{name:24} {len(values):4} presses: median {statistics.median(values):6.2f} ms, "
                  f"p99 {p99:6.2f} ms, max {values[-1]:6.2f} ms")
    finally:
        if console_pid:
            try:
                os.kill(console_pid, 15)
                os.waitpid(console_pid, 0)
            except OSError:
                pass
        if door_proc:
            door_proc.terminate()
            door_proc.wait()
        shutil.rmtree(work, ignore_errors=True)


class Output:
    """What vek_console writes to its terminal, with the moment each piece came."""

    def __init__(self, fd):
        self.fd = fd
        self.pieces = []  # (moment, bytes)
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            select.select([self.fd], [], [])
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.pieces.append((time.monotonic(), data))
                self.lock.notify_all()

    def wait_for(self, text, since, timeout):
        """The moment `text` was complete in what came after `since`."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                joined = b""
                for moment, data in self.pieces:
                    if moment < since:
                        continue
                    joined += data
                    if text in joined:
                        return moment
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)


if __name__ == "__main__":
    main()
