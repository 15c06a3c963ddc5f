"""The Python module: machines made, run, read, copied, saved and refused through vexo."""
import copy
import os
import pathlib
import subprocess
import zlib

import pytest

import vexo

SOURCE = os.environ.get("VEXO_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")


def example(name):
    return os.path.join(EXAMPLES, name + ".hex")


def started(model, program, seed=1, frames=0):
    m = vexo.Machine(model, seed=seed)
    m.load_hex(example(program))
    m.start(0x100)
    m.run_frames(frames)
    return m


def rows(m):
    return m.lcd_text().split("\n")


GREETING = ["HELLO FROM VEXO!", "", "PRESS ANY KEY", ""]


@pytest.mark.parametrize("model,height", [("e200", 4), ("g815", 4), ("g850", 6)])
def test_greeting_shows_its_lines_and_ends_at_a_key(model, height):
    m = started(model, "greeting", frames=30)
    assert rows(m)[:height] == GREETING + [""] * (height - 4)
    assert m.running
    m.tap("return")
    m.run_frames(60)
    assert not m.running
    assert m.ended == "program_returned"
    # A run that has ended runs no more frames.
    assert m.run_frames(10) == 0


def test_charset_fills_the_screen_as_the_command_line_shows_it():
    m = started("g850", "charset", frames=40)
    assert rows(m)[:2] == ["█▒□▶◀▲▼▫▪◇✓↵→←↑↓ !\"#$%&'", "()*+,-./0123456789:;<=>?"]


# Cells holding dots of a drawing read as no character ("?"), except those that match a glyph.
@pytest.mark.parametrize("model,program,screen", [
    ("e200", "shapes", ["??????▔▔▔▔▔▔▔▔▔▔▔▔??????", "▏     ????????????     ▕", "▏     ????????????     ▕",
                        "??????____________??????"]),
    ("g815", "shapes", ["????????????????????????", "?     ?????????????    ?", "?     ?????????????    ?",
                        "????????????????????????"]),
    ("g850", "shapes", ["????????????????????????", "?   ????        ?????  ?", "?       ?????????      ?",
                        "?       ?????????      ?", "?   ????        ?????  ?", "????????????????????????"]),
    ("g850", "picture", ["", "         ??  ???", "        ????????", "        ?????", "        ????????", ""]),
    ("g850", "title", ["   ??????????????????", "", "DRAWN, READ, INVERTED", "", "", ""]),
])
def test_the_drawing_examples_leave_their_screens(model, program, screen):
    m = started(model, program, frames=60)
    assert rows(m)[:len(screen)] == screen
    assert m.running  # each waits for a key


def test_keys_and_text_reach_the_program():
    m = started("e200", "echo", frames=10)
    assert m.type_text("hi 42") == []
    assert m.run_until(lambda m: not m.typing, max_frames=600)
    m.run_frames(5)
    assert rows(m)[0] == "hi 42"
    m.press("x")
    m.run_frames(4)
    m.release("x")
    m.run_frames(4)
    assert rows(m)[0] == "hi 42x"
    m.tap("return")
    m.run_frames(10)
    assert m.ended == "program_returned"


def test_a_character_no_key_types_is_left_out_and_said():
    m = started("g850", "echo", frames=10)
    notes = m.type_text("a\x01b")
    assert notes == ["type_text: line 1, column 2: no key types 0x01, left out"]
    m.run_until(lambda m: not m.typing)
    m.run_frames(5)
    assert rows(m)[0] == "ab"


def test_run_until_says_whether_the_condition_held():
    m = started("g850", "greeting")
    assert m.run_until(lambda m: "PRESS ANY KEY" in m.lcd_text(), max_frames=100)
    held_at = m.frames
    assert not m.run_until(lambda m: "NEVER" in m.lcd_text(), max_frames=20)
    assert m.frames == held_at + 20
    with pytest.raises(ZeroDivisionError):
        m.run_until(lambda m: 1 / 0)


def test_a_state_saved_and_loaded_runs_on_alike():
    m = started("g850", "echo", frames=10)
    m.type_text("state")
    m.run_frames(20)  # halfway through the typing: the typer's place is saved too
    state = m.save_state()
    m.run_frames(200)
    memory, screen, text = m.read(0, 0x8000), m.screen(), m.lcd_text()
    m.load_state(state)
    m.run_frames(200)
    assert m.read(0, 0x8000) == memory
    assert m.screen() == screen
    assert m.lcd_text() == text
    assert rows(m)[0] == "state"


def test_a_tapped_key_waiting_in_a_state_goes_on_after_it():
    m = started("g850", "echo", frames=10)
    m.tap("q")
    m.tap("w")
    state = m.save_state()
    other = vexo.Machine("g850", seed=1)
    other.load_state(state)
    other.run_frames(30)
    assert rows(other)[0] == "qw"


def test_a_copy_goes_on_exactly_as_the_original():
    m = started("g850", "echo", frames=10)
    m.type_text("copy")
    m.run_frames(15)
    twin = copy.copy(m)
    for machine in (m, twin):
        machine.run_frames(200)
    assert twin.read(0, 0x10000) == m.read(0, 0x10000)
    assert twin.registers.items() == m.registers.items()
    assert twin.screen() == m.screen()
    # And each is its own machine from then on.
    twin.tap("z")
    twin.run_frames(20)
    m.run_frames(20)
    assert rows(twin)[0] == "copyz"
    assert rows(m)[0] == "copy"


def test_two_machines_side_by_side_keep_to_themselves():
    a = started("g850", "greeting", frames=30)
    b = started("e200", "echo", frames=10)
    b.type_text("bb")
    b.run_until(lambda m: not m.typing)
    b.run_frames(5)
    a.run_frames(30)
    assert rows(a)[:4] == GREETING
    assert rows(b)[0] == "bb"
    assert a.screen_size == (144, 48)
    assert b.screen_size == (144, 32)


def test_the_serial_port_is_a_peer():
    m = started("g850", "serial_echo", frames=10)
    m.serial_send(b"over the cable\r\n")
    got = b""
    for _ in range(300):
        m.run_frames(1)
        got += m.serial_received()
        if got.endswith(b"\n"):
            break
    assert got == b"ECHO: over the cable\r\n"
    assert rows(m)[0] == "over the cable"


def test_memory_and_registers_as_the_cpu_sees_them():
    m = vexo.Machine("g850", seed=1)
    first, last = m.load_hex(text=":0370000001020387\n:00000001FF\n")
    assert (first, last) == (0x7000, 0x7002)
    assert m.read(0x7000, 4) == b"\x01\x02\x03\x00"
    m.write(0x7001, b"\xAA\xBB")
    assert m.read(0x7000, 3) == b"\x01\xAA\xBB"
    m.registers["hl"] = 0x1234
    assert (m.registers["h"], m.registers["l"]) == (0x12, 0x34)
    m.registers["a"] = 5
    assert m.registers["af"] >> 8 == 5
    assert "pc" in m.registers and len(m.registers) == len(list(m.registers))


def test_a_program_from_text_loads_as_from_its_file():
    with open(example("greeting")) as f:
        text = f.read()
    a, b, c = vexo.Machine(seed=3), vexo.Machine(seed=3), vexo.Machine(seed=3)
    assert a.load_hex(example("greeting")) == b.load_hex(text=text) == c.load_hex(pathlib.Path(example("greeting")))
    for m in (a, b, c):
        m.start(0x100)
        m.run_frames(30)
    assert a.screen() == b.screen() == c.screen()


def test_the_screen_is_the_lcd_dot_for_dot(tmp_path):
    m = started("g850", "greeting", frames=30)
    width, height = m.screen_size
    screen = m.screen()
    assert len(screen) == width * height
    assert set(screen) <= {0, 255}
    lit_rows = [y for y in range(height) if any(screen[y * width:(y + 1) * width])]
    # "HELLO FROM VEXO!" in text row 0 and "PRESS ANY KEY" in row 2, seven lines each.
    assert lit_rows == list(range(0, 7)) + list(range(16, 23))
    # H: its left column lit from top to bottom.
    assert [screen[y * width] for y in range(7)] == [255] * 7
    path = tmp_path / "shot.png"
    m.screenshot(str(path), zoom=2)
    png = path.read_bytes()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    assert png[16:24] == (2 * width).to_bytes(4, "big") + (2 * height).to_bytes(4, "big")
    assert zlib.crc32(png[12:29]) == int.from_bytes(png[29:33], "big")


def hex_text(address, code):
    record = bytes([len(code), address >> 8, address & 0xFF, 0]) + code
    return ":%s%02X\n:00000001FF\n" % (record.hex().upper(), -sum(record) & 0xFF)


# Lights the first dot column of the PC-G850 for half of each turn of its loop, and puts it out
# for the other half.
FLICKER = bytes.fromhex(
    "3EB0" "D340"              # 0100        LD A,0B0h / OUT (40h),A   page 0
    "3E10" "D340" "AF" "D340"  # 0104 loop:  LD A,10h / OUT (40h),A / XOR A / OUT (40h),A   column 0
    "3EFF" "D341"              # 010B        LD A,0FFh / OUT (41h),A   all eight dots on
    "0600" "10FE"              # 010F        LD B,0 / DJNZ $
    "3E10" "D340" "AF" "D340"  # 0113        column 0 again
    "D341"                     # 011A        OUT (41h),A   (A = 0) all eight off
    "0600" "10FE"              # 011C        LD B,0 / DJNZ $
    "18E2")                    # 0120        JR loop


@pytest.mark.parametrize("lcd_scales,shade", [(2, 0), (1, 0), (8, 126), (0, 126)])
def test_a_dot_lit_half_the_time_is_grey_unless_dots_are_on_or_off(lcd_scales, shade):
    m = vexo.Machine("g850", seed=1, lcd_scales=lcd_scales)
    m.load_hex(text=hex_text(0x100, FLICKER))
    m.start(0x100)
    m.run_frames(10)
    width, _ = m.screen_size
    screen = m.screen()
    # Two-level shows the memory as the frame left it (the dots just put out).
    assert [screen[y * width] for y in range(9)] == [shade] * 8 + [0]
    assert screen[1] == 0


# Lights the first dot column, gives the LCD controller one command and returns.
def lit_then(command):
    return bytes.fromhex("3EB0D340" "3E10D340AFD340" "3EFFD341") + bytes([0x3E, command, 0xD3, 0x40, 0xC9])
    #                    page 0     column 0          dots on          LD A,command / OUT (40h),A / RET


@pytest.mark.parametrize("command,lit,unlit", [(0xA6, 255, 0), (0xA7, 0, 255), (0xAE, 0, 0), (0x24, 0, 0),
                                               (0xA5, 255, 255)])
def test_the_display_switches_show_in_the_screen(command, lit, unlit):
    # Normal video, reverse video, display off, blanked, every dot switched on.
    m = vexo.Machine("g850", seed=1)
    m.load_hex(text=hex_text(0x100, lit_then(command)))
    m.start(0x100)
    m.run_frames(5)
    assert m.ended == "program_returned"
    width, _ = m.screen_size
    screen = m.screen()
    assert (screen[0], screen[1], screen[width * 47 + 143]) == (lit, unlit, unlit)


def test_the_status_symbols_are_read_off_the_lcd():
    m = vexo.Machine("g850", seed=1)
    m.start()  # the monitor, whose CAPS key lights its symbol
    m.run_frames(10)
    assert "CAPS" not in m.symbols()
    m.tap("capslock")
    m.run_frames(20)
    assert "CAPS" in m.symbols()
    assert m.lcd_text().rstrip("\n").split("\n")[-1] == " ".join(m.symbols())


def test_a_state_of_the_command_line_goes_on_in_the_module(tmp_path):
    program = os.environ.get("VEXO_BIN")
    if not program:
        pytest.skip("VEXO_BIN names no vexo program")
    state = tmp_path / "run.state"
    subprocess.run([program, "-headless=yes", "-pace=no", "-frames=20", "-seed=1", "-state_save=" + str(state),
                    example("greeting"), "100"], check=True, capture_output=True)
    m = vexo.Machine("g850")
    m.load_state(state.read_bytes())
    assert m.running
    assert rows(m)[:4] == GREETING
    m.tap("return")
    m.run_frames(30)
    assert m.ended == "program_returned"


def test_a_state_of_the_module_goes_on_at_the_command_line(tmp_path):
    program = os.environ.get("VEXO_BIN")
    if not program:
        pytest.skip("VEXO_BIN names no vexo program")
    m = started("g850", "greeting", frames=20)
    state, text = tmp_path / "run.state", tmp_path / "screen.txt"
    state.write_bytes(m.save_state())
    run = subprocess.run([program, "-headless=yes", "-pace=no", "-frames=5", "-state_load=" + str(state),
                          "-lcd_text=" + str(text)], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert text.read_text() == m.lcd_text()


def test_a_rom_of_our_own_runs_until_it_switches_the_machine_off(tmp_path):
    # The base image jumps into bank 0, which clears the power port and halts with interrupts off.
    (tmp_path / "base.bin").write_bytes(bytes([0xC3, 0x00, 0x80]) + bytes(61))       # JP 8000h
    (tmp_path / "rom00.bin").write_bytes(bytes([0xAF, 0xD3, 0x1C, 0xF3, 0x76]) + bytes(16379))
    #                                              XOR A / OUT (1Ch),A / DI / HALT
    m = vexo.Machine("g850", rom_dir=str(tmp_path), seed=1)
    assert m.read(0x8000, 5) == bytes([0xAF, 0xD3, 0x1C, 0xF3, 0x76])
    m.start()
    assert m.run_frames(100) == 1
    assert not m.running
    assert m.ended == "power_off"
    (tmp_path / "rom00.bin").write_bytes(bytes(100))
    with pytest.raises(vexo.Error, match="cannot open the ROM files in .*: .*rom00.bin: 100 bytes, a bank is 16384"):
        vexo.Machine("g850", rom_dir=str(tmp_path))


def test_the_monitor_runs_without_a_start_address():
    m = vexo.Machine("g850", seed=1)
    m.start()
    m.run_frames(10)
    m.tap("capslock")
    m.type_text("USER7000\n")
    assert m.run_until(lambda m: not m.typing)
    m.run_frames(10)
    assert rows(m)[1:3] == ["*USER7000", "FREE:0100-7000"]


@pytest.mark.parametrize("make,message", [
    (lambda: vexo.Machine("g580"), 'machine "g580": give e200, g815 or g850'),
    (lambda: vexo.Machine(rom_dir="/nonexistent/roms"),
     "cannot open the ROM files in /nonexistent/roms: no such directory"),
    (lambda: vexo.Machine().load_hex("/nonexistent/prog.hex"),
     "cannot load the program /nonexistent/prog.hex: cannot open: No such file or directory"),
    (lambda: vexo.Machine().load_hex(text=":0300000001020\n"),
     "cannot load the program text: line 1: record shorter than its length"),
    (lambda: vexo.Machine().load_hex(text=":00000001FF\n"), "cannot load the program text: holds no data"),
    (lambda: vexo.Machine().load_hex(text=":0370000001020387\n"),
     "cannot load the program text: no end record: the file is cut short"),
    (lambda: vexo.Machine().load_hex(text=":01900000AAC5\n:00000001FF\n"),
     "cannot load the program text: holds no data below address 8000"),
    (lambda: vexo.Machine().load_state(b"not a state"), "the state is refused: not a vexo state file"),
    (lambda: vexo.Machine("e200").load_state(vexo.Machine("g850").save_state()),
     "the state is refused: made for the PC-G850, this run is a PC-E200"),
    (lambda: vexo.Machine().load_state(vexo.Machine().save_state()[:-1] + b"\0"),
     "the state is refused: damaged (its checksum does not match)"),
    (lambda: vexo.Machine().read(0xFFFF, 2), "address FFFF and 2 bytes run past FFFF"),
    (lambda: vexo.Machine().read(0x10000, 1), "address 10000 is outside 0000-FFFF"),
    (lambda: vexo.Machine().write(0x7FFF, b"ab"),
     "address 7FFF and 2 bytes reach the ROM at 8000, which the CPU cannot write"),
    (lambda: vexo.Machine().tap("enter"), "unknown key {enter}"),
    (lambda: vexo.Machine().load_hex(), "load_hex takes a path or text=..., one of them"),
    (lambda: vexo.Machine().load_hex("a.hex", text=""), "load_hex takes a path or text=..., one of them"),
    (lambda: vexo.Machine().press("shfit"), "unknown key {shfit}"),
    (lambda: vexo.Machine().start(-1), "start address -0001 is outside 0000-FFFF"),
    (lambda: vexo.Machine().run_frames(1), "the machine has not been started: call start() first"),
    (lambda: vexo.Machine().screenshot("/nonexistent/dir/shot.png"), "cannot write the screenshot /nonexistent/dir/shot.png"),
])
def test_bad_input_is_a_vexo_error_with_the_command_line_words(make, message):
    with pytest.raises(vexo.Error) as caught:
        make()
    assert str(caught.value).startswith(message)


def test_a_refused_load_leaves_the_machine_as_it_was():
    m = started("g850", "greeting", frames=30)
    memory, screen = m.read(0, 0x10000), m.screen()
    with pytest.raises(vexo.Error):
        m.load_hex(text=":0370000001020387\nhello\n")
    with pytest.raises(vexo.Error):
        m.load_state(m.save_state()[:100])
    assert m.read(0, 0x10000) == memory and m.screen() == screen
    assert m.running


def test_a_machine_runs_once_started():
    m = vexo.Machine()
    assert (m.running, m.ended) == (False, "not_started")
    m.start()
    assert (m.running, m.ended) == (True, "running")


def test_registers_refuse_what_they_cannot_hold():
    m = vexo.Machine()
    with pytest.raises(KeyError):
        m.registers["q"]
    with pytest.raises(vexo.Error):
        m.registers["a"] = 256
    with pytest.raises(vexo.Error):
        m.registers["im"] = 3
