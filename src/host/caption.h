#pragma once
// The window caption as the emulator's status line.
#include <string>

namespace vexo {

struct port_state; // hw/ports.h
struct sio_state;  // hw/sio.h

struct caption_state {
    std::string last_caption_suffix = "*"; // differs from every real suffix: the first refresh sets
    std::string text;                      // what the caption shows
    int set_count = 0;                     // captions handed to SDL
};

extern caption_state caption;

// The model name and the progress of the given serial lines' transfer; touches SDL only when the
// progress changed.
void caption_refresh(const sio_state& sio);
// The 11-pin lines of the given ports, when serial_test is on.
void pin_caption(const port_state& p);
void set_caption(const std::string& text);

} // namespace vexo
