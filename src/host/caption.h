#pragma once
// The window caption as the emulator's status line.
#include <string>

namespace vexo {

struct machine;    // app/machine.h
struct port_state; // hw/ports.h

struct caption_state {
    std::string last_caption_suffix = "*"; // differs from every real suffix: the first refresh sets
    std::string text;                      // what the caption shows
    int set_count = 0;                     // captions handed to SDL
};

extern caption_state caption;

// The model name (the window's, else the machine's) and the progress of the machine's serial
// transfer; touches SDL only when the progress changed.
void caption_refresh(const machine& m);
// The machine's 11-pin lines, when its configuration watches them (serial_test).
void pin_caption(const machine& m);
// The same for ports whose machine is not at hand, watched as the program's settings say; until
// the front-end's key actions pass their machine.
void pin_caption(const port_state& p);
void set_caption(const std::string& text);

} // namespace vexo
