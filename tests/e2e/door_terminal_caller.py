"""A telnet caller in a terminal emulator (pyte), for the door's test of the
callers' terminals: the terminal reads the door's bytes as UTF-8 or as
CP437 and answers a cursor position request as such a terminal does, late,
or not at all. It waits for the Enter prompt on its screen, checks what the
door sent and what the screen shows, presses Enter and reads to the end.

Usage: door_terminal_caller.py --port N --terminal utf8|cp437
           [--answer now|late|never] --expect utf8|cp437 [--asked yes|no]
           [--save FILE]
Exit code 0 when every check holds; the reasons on standard error otherwise.
"""

import argparse
import socket
import sys
import time

import pyte

IAC, SB, SE = 255, 250, 240
PROBE = b"\r\xc3\xa4\x1b[6n"
LATE_S = 1.5  # a terminal that answers after the second the door waits


class TelnetText:
    """Takes telnet's commands out of the stream, across reads."""

    def __init__(self):
        self.state = "data"

    def feed(self, data):
        out = bytearray()
        for b in data:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    out.append(b)
            elif self.state == "iac":
                if b == IAC:
                    out.append(b)
                    self.state = "data"
                elif b == SB:
                    self.state = "sb"
                elif 251 <= b <= 254:
                    self.state = "option"
                else:
                    self.state = "data"
            elif self.state == "option":
                self.state = "data"
            elif self.state == "sb":
                if b == IAC:
                    self.state = "sb-iac"
            elif self.state == "sb-iac":
                self.state = "data" if b == SE else "sb"
        return bytes(out)


class Terminal(pyte.Screen):
    """An 80 x 25 terminal whose answers to the door go back on the line."""

    def __init__(self, answer):
        super().__init__(80, 25)
        self.answer = answer
        self.answers = []  # (when due, bytes)

    def write_process_input(self, data):
        if self.answer == "never":
            return
        due = time.monotonic() + (LATE_S if self.answer == "late" else 0)
        self.answers.append((due, data.encode("ascii")))


def fail(why, screen, raw):
    sys.stderr.write("door_terminal_caller: %s\n--- screen ---\n" % why)
    sys.stderr.write("\n".join(line.rstrip() for line in screen.display) + "\n")
    sys.stderr.write("--- received (%d bytes) ---\n%r\n" % (len(raw), raw[:600]))
    return 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--terminal", choices=["utf8", "cp437"], required=True)
    ap.add_argument("--answer", choices=["now", "late", "never"], default="now")
    ap.add_argument("--expect", choices=["utf8", "cp437"], required=True)
    ap.add_argument("--asked", choices=["yes", "no"], default="yes")
    ap.add_argument("--save")
    args = ap.parse_args()

    screen = Terminal(args.answer)
    if args.terminal == "utf8":
        stream = pyte.ByteStream(screen)
        show = stream.feed
    else:
        stream = pyte.Stream(screen)
        show = lambda data: stream.feed(data.decode("cp437"))

    sock = socket.create_connection(("127.0.0.1", args.port), timeout=10)
    sock.setblocking(False)
    telnet = TelnetText()
    raw = b""
    closed = False
    asked_at = banner_at = None

    def text():
        return "\n".join(screen.display)

    def pump(until, seconds):
        """Reads and shows the door's bytes, sends the terminal's due answers."""
        nonlocal raw, closed, asked_at, banner_at
        end = time.monotonic() + seconds
        while time.monotonic() < end and not closed and not until():
            now = time.monotonic()
            while screen.answers and screen.answers[0][0] <= now:
                sock.sendall(screen.answers.pop(0)[1])
            try:
                data = sock.recv(4096)
                if not data:
                    closed = True
                    break
                data = telnet.feed(data)
                raw += data
                if asked_at is None and PROBE in raw:
                    asked_at = time.monotonic()
                if banner_at is None and b"VEK_DOOR" in raw:
                    banner_at = time.monotonic()
                show(data)
            except BlockingIOError:
                time.sleep(0.01)

    prompt = "Press [Enter] to continue:"
    pump(lambda: prompt in text(), 20)
    if prompt not in text():
        return fail("no Enter prompt", screen, raw)

    # Asked or not, as the endpoint says; the answer's wait is a second at most.
    if (PROBE in raw) != (args.asked == "yes"):
        return fail("asked the terminal: %s, expected %s" % (PROBE in raw, args.asked), screen, raw)
    if banner_at is None:
        return fail("no banner", screen, raw)
    if args.asked == "yes" and args.answer != "now":
        waited = banner_at - asked_at
        if not 0.8 <= waited <= 3.0:  # the second, and a busy machine's slowness
            return fail("the door waited %.1f s for the answer, not a second" % waited, screen, raw)

    # The door's box characters as the terminal takes them.
    utf8_box, cp437_box = "┌─".encode("utf-8"), b"\xda\xc4"
    if args.expect == "utf8" and (utf8_box not in raw or cp437_box in raw):
        return fail("not UTF-8 box characters", screen, raw)
    if args.expect == "cp437" and (cp437_box not in raw or b"\xe2\x94" in raw):
        return fail("not CP437 box characters", screen, raw)
    if args.terminal == args.expect:
        for piece in ("┌", "┐", "│", "└", "┘", "VEK_DOOR"):
            if piece not in text():
                return fail("the screen has no %s" % piece, screen, raw)
    # Nothing of the question stays on the screen.
    for trace in ("ä", "├ñ", "[6n"):
        if trace in text():
            return fail("the question is still on the screen: %s" % trace, screen, raw)

    # A late answer has gone out by now; the door still waits for Enter.
    pump(lambda: not screen.answers, 3)
    sock.sendall(b"\r\0")
    pump(lambda: False, 20)
    if not closed:
        return fail("the door did not hang up", screen, raw)
    if "Now returning to" not in text():
        return fail("no closing line", screen, raw)
    if args.save:
        with open(args.save, "wb") as f:
            f.write(raw)
    return 0


if __name__ == "__main__":
    sys.exit(main())
