"""Frames per second of a program run through the Python module, beside the program's own
headless run of the same program with the same settings (unpaced). Prints figures only.

    /usr/bin/python3 bench/python_bench.py [BUILD-DIRECTORY] [FRAMES]

The headless run's figure leaves its start-up out: a run of one frame is timed as well and taken
from it. Each figure is the best of three runs, since the machine is shared.
"""
import os
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
frames = int(sys.argv[2]) if len(sys.argv) > 2 else 6000
sys.path.insert(0, os.path.join(build, "python"))
import vexo  # noqa: E402

source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
program_bin = os.path.join(build, "vexo")


def hex_record(address, data):
    body = bytes([len(data), address >> 8, address & 0xFF, 0]) + bytes(data)
    return ":" + body.hex().upper() + "%02X" % (-sum(body) & 0xFF) + "\n"


# A busy loop: every frame all CPU.
#   0100  21 00 70   loop: LD HL,7000h
#   0103  34               INC (HL)
#   0104  06 00            LD B,0
#   0106  10 FE      wait: DJNZ wait
#   0108  18 F6            JR loop
busy = hex_record(0x100, [0x21, 0x00, 0x70, 0x34, 0x06, 0x00, 0x10, 0xFE, 0x18, 0xF6]) + ":00000001FF\n"

workloads = [("busy loop", None, busy), ("echo waiting for a key", os.path.join(source, "examples", "echo.hex"), None)]


def best(run):
    return min(run() for _ in range(3))


def module_seconds(path, count):
    def run():
        m = vexo.Machine("g850", seed=1)
        m.load_hex(path)
        m.start(0x100)
        started = time.perf_counter()
        m.run_frames(count)
        elapsed = time.perf_counter() - started
        assert m.frames == count, "the program ended early"
        return elapsed
    return best(run)


def headless_seconds(path, count):
    def run(n):
        started = time.perf_counter()
        subprocess.run([program_bin, "-headless=yes", "-pace=no", "-seed=1", "-frames=%d" % n, path, "100"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.perf_counter() - started
    return best(lambda: run(count)) - best(lambda: run(1))


with tempfile.TemporaryDirectory() as scratch:
    print("PC-G850, %d frames a run, unpaced" % frames)
    print("%-24s %14s %14s %8s" % ("workload", "module fps", "headless fps", "ratio"))
    for name, path, text in workloads:
        if path is None:
            path = os.path.join(scratch, "program.hex")
            with open(path, "w") as f:
                f.write(text)
        module = frames / module_seconds(path, frames)
        headless = (frames - 1) / headless_seconds(path, frames)
        print("%-24s %14.0f %14.0f %8.3f" % (name, module, headless, module / headless))
    print("ratio: the module's frames per second over the headless run's")
