"""Tests of a pocket program, as you would write them for your own: run the program on the
machines it is for, press its keys, and check what the LCD shows.

    PYTHONPATH=build/python python3 -m pytest examples/python

The program here is examples/greeting.hex; point PROGRAM at your own HEX file.
"""
import os

import pytest

import vexo

PROGRAM = os.path.join(os.path.dirname(__file__), "..", "greeting.hex")


@pytest.fixture(params=["e200", "g815", "g850"])
def machine(request):
    m = vexo.Machine(request.param, seed=1)  # a seed: every run goes alike
    m.load_hex(PROGRAM)
    m.start(0x100)
    return m


def screen_lines(m):
    return m.lcd_text().splitlines()


def test_it_greets(machine):
    assert machine.run_until(lambda m: "PRESS ANY KEY" in m.lcd_text(), max_frames=120)
    assert screen_lines(machine)[0] == "HELLO FROM VEXO!"


def test_it_waits_for_a_key_and_ends(machine):
    machine.run_frames(60)
    assert machine.running  # still waiting
    machine.tap("space")
    machine.run_frames(30)
    assert not machine.running
    assert machine.ended == "program_returned"


def test_it_returns_the_key_it_read(machine):
    # The key wait leaves the key's value in A, and the program returns with it.
    machine.run_frames(30)
    machine.tap("space")
    machine.run_frames(30)
    assert machine.registers["a"] == 30  # SPACE
