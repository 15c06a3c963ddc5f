#!/usr/bin/env python3
"""A host program on the far end of vexo's serial pseudo-terminal, for the end-to-end tests.

    pty_client.py SCENARIO LINK

opens LINK (the sio_link vexo makes) as any terminal program would, without changing its
settings, plays the scenario against the test program vexo runs and exits 0 when every byte
was what it should be; otherwise it says what went wrong and exits 1. Every wait has a
deadline, so a fault fails the test instead of holding it.

native  The program has sent HELLO CR LF, then takes 256 bytes (all the values, written in two
        halves with a close and a reopen between) and answers DONE CR LF; after that it echoes
        every byte. The client floods it without reading for a while, hangs up in the middle,
        comes back, drains what was kept and checks one byte still comes back. Prints the
        number of flood bytes written.
bits    The program echoes every byte over the lines. The client sends all the values in two
        halves, reading each echo and closing and reopening between them.
"""
import os
import select
import sys
import time

DEADLINE = 30.0  # seconds for any one step


def fail(message):
    print("pty_client: " + message, file=sys.stderr)
    sys.exit(1)


def open_link(link):
    until = time.monotonic() + DEADLINE
    while not os.path.islink(link):
        if time.monotonic() > until:
            fail("no link " + link)
        time.sleep(0.01)
    return os.open(link, os.O_RDWR | os.O_NOCTTY)


def read_exactly(fd, count):
    got = b""
    until = time.monotonic() + DEADLINE
    while len(got) < count:
        left = until - time.monotonic()
        if left <= 0:
            fail("expected %d bytes, got %d: %r" % (count, len(got), got[-64:]))
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            got += os.read(fd, count - len(got))
    return got


def expect(fd, wanted, what):
    got = read_exactly(fd, len(wanted))
    if got != wanted:
        fail("%s: expected %r, got %r" % (what, wanted, got))


def write_all(fd, data):
    until = time.monotonic() + DEADLINE
    while data:
        if time.monotonic() > until:
            fail("the pseudo-terminal took no more bytes")
        _, ready, _ = select.select([], [fd], [], 0.5)
        if ready:
            data = data[os.write(fd, data):]


def drain(fd, quiet=0.5):
    """Reads until nothing has come for `quiet` seconds; the bytes read."""
    got = b""
    until = time.monotonic() + DEADLINE
    while time.monotonic() < until:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return got
        got += os.read(fd, 65536)
    fail("the bytes never stopped coming")


def flood(fd, seconds):
    """Writes the byte values over and over, never reading, for a while; the count written."""
    os.set_blocking(fd, False)
    pattern = bytes(range(256)) * 256
    written = 0
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        _, ready, _ = select.select([], [fd], [], 0.05)
        if not ready:
            continue
        try:
            # Each write starts where the last one stopped in the pattern.
            offset = written % 256
            written += os.write(fd, pattern[offset:offset + 65536])
        except BlockingIOError:
            pass
    return written


def native(link):
    fd = open_link(link)
    # A terminal that echoed or translated would show here: HELLO CR LF exactly, then the
    # DONE line and nothing else before it.
    expect(fd, b"HELLO\r\n", "the line sent")
    write_all(fd, bytes(range(128)))
    os.close(fd)
    fd = open_link(link)
    write_all(fd, bytes(range(128, 256)))
    expect(fd, b"DONE\r\n", "the answer to 256 bytes")
    written = flood(fd, 2.0)
    os.close(fd)  # in the middle of it all
    fd = open_link(link)
    drain(fd)
    write_all(fd, b"Z")
    expect(fd, b"Z", "an echo after the flood")
    os.close(fd)
    print(written)


def bits(link):
    for half in (range(128), range(128, 256)):
        fd = open_link(link)
        sent = bytes(half)
        write_all(fd, sent)
        expect(fd, sent, "the echo")
        os.close(fd)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("native", "bits"):
        fail("usage: pty_client.py native|bits LINK")
    {"native": native, "bits": bits}[sys.argv[1]](sys.argv[2])
