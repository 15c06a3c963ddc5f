#pragma once
// The PC-G850's serial routines, performed natively: bytes and lines received from the serial
// input file and bytes sent to the serial output file, the files the SIO screen chooses and
// the machine's own transfers stream over the 11-pin lines. Each takes its arguments from the
// registers, leaves its results there (what the routine leaves undefined comes from the
// generator in iocs/random.h, in the order given) and returns its cost in T-states. With a ROM
// present they decline (-1): the ROM's own routines work the lines, which the files stream.
//
// The routines use the two files as a serial port with both directions at once, whichever
// direction the line stream is switched to: an input file named is received from, an output
// file named is sent to. Their positions live in the machine's serial state (hw/sio.h).
//
// Sessions. Receiving reads the input file's bytes in order, then its end-of-file byte 0x1A
// (appended unless the file ends in one, as the line stream does); the file is read afresh
// when a session opens: at the first receive after power-on, an initialise, an open or a close,
// or after the SIO screen names an input file. Sending adds to the output session, whose bytes
// replace the output file at the next frame's flush, so the file holds everything sent even
// when the program never closes; an open starts a new session (the file keeps what it has until
// a byte is sent in it), and so does the first send after an initialise or a close.
//
// The live stream (sio_mode 3, hw/sio.h) takes the files' place in both directions while it is
// in force: bytes sent go to the host as they are sent, and a receive takes the bytes as they
// come, waiting frame by frame while none is there (BCDF a tenth of a second at most); nothing
// is ever the end of the input, and the sessions have nothing to open or close. A line read on
// it ends at the first CR, LF or end-of-file byte that has come (the LF of a CR LF pair that comes
// after its CR is skipped by the next line read); an end-of-file byte met at the start of a
// line is taken, so that the lines after it are read.
#include <cstdint>

#include "cpu/z80.h"

namespace vexo {

struct iocs_machine;

// 871A: both sessions end; the next receive reads the input file afresh, the next send
// starts a new output session. Carry clear; AF (other flags), BC, HL from the generator; 1000.
int serial_initialise(iocs_machine& m, z80_state* cpu);
// BCE8: new sessions in both directions. Results as 871A.
int serial_open(iocs_machine& m, z80_state* cpu);
// BCEB: both sessions end, as 871A. Results as 871A.
int serial_close(iocs_machine& m, z80_state* cpu);
// BFAF: sends A. A, BC, DE, HL kept; F = generator with carry clear; 1000.
int serial_send_byte(iocs_machine& m, z80_state* cpu);
// BFB2: sends the bytes at (HL) up to the 0 that ends them (not sent; at most the whole
// address space, HL wrapping after FFFF). HL = the address of the 0; A, F (carry clear), BC
// from the generator; 500 + 1000 a byte.
int serial_send_text(iocs_machine& m, z80_state* cpu);
// BCE5 and BCE2: A = the next byte received, carry clear. Past the end of the input A is 0x1A
// again. With no input file it waits, frame by frame, until the SIO screen names one; the ON
// key ends that wait with A = 0 and carry set. BC, DE, HL kept; F's other bits from the
// generator; 1000.
int serial_receive(iocs_machine& m, z80_state* cpu);
// BCDF: as BCE5, with a time-out: past the end of the input nothing more can come, and carry
// is set at once (A = 0); with no input file carry is set after a tenth of a second of frames
// unless a file is named (or ON pressed) before.
int serial_receive_timed(iocs_machine& m, z80_state* cpu);
// BD15: receives a line into (HL), HL wrapping after FFFF: its bytes without the line end, then
// a 0; never more than serial_line_limit bytes and the 0. The line ends at CR, at LF, at a CR LF
// pair (taken as one), or before the end-of-file byte, which stays to be read again. Bytes
// that fall in the ROM windows are not stored, as the CPU's own writes there are not. HL kept;
// B = the bytes stored; A = what ended the line: 0x0D (CR or CR LF), 0x0A (LF), 0x1A (the end
// of the input) or 0x00 (the line filled the limit; the rest of it comes with the next call).
// Carry set only when nothing came: at the end of the input (A = 0x1A, B = 0) or when ON ended
// the wait for an input file (A = 0, B = 0). F's other bits, C from the generator; 500 + 1000
// a byte taken from the input.
int serial_receive_line(iocs_machine& m, z80_state* cpu);

inline constexpr int serial_line_limit = 255;

// What a receive waits for, frame by frame, when there is no input file yet.
enum class serial_wait_kind : uint8_t { byte, byte_timed, line };
struct serial_wait_state {
    serial_wait_kind routine = serial_wait_kind::byte;
    int frames_left = 0; // byte_timed: frames until the time-out
};
// One frame of the waiting receive: -1 while it waits; then its cost, with its results in cpu.
int serial_wait_step(iocs_machine& m, z80_state* cpu);

} // namespace vexo
