#pragma once
// The window caption as the emulator's status line.
#include <cstdint>
#include <string>

namespace vexo {

struct machine;    // machine/machine.h
struct port_state; // hw/ports.h

struct caption_state {
    std::string last_caption_suffix = "*"; // differs from every real suffix: the first refresh sets
    std::string last_pin_lines;            // the 11-pin lines at the last refresh, when watched
    std::string text;                      // what the caption shows
    int set_count = 0;                     // captions handed to SDL
    std::string notice;                    // a short message after the title, for a while
    uint32_t notice_since = 0;             // SDL ticks when it was shown
    uint32_t notice_ms = 0;
};

extern caption_state caption;

// The caption for the machine as it is now: the window title, then the progress of its serial
// transfer (or the live stream's name and the bytes it carried each way) when that changed
// since the last refresh, else its 11-pin lines when serial_test is on and they changed, else
// what it was. Touches SDL only when the text changed.
void caption_refresh(const machine& m);
// "vexo - " and the model's name: the caption's start, whatever follows it.
std::string window_title(const char* model_name);
// The text as the window manager is given it: ASCII, each other character (a file name's)
// a "?".
std::string caption_ascii(const std::string& text);
// The 11-pin lines of the given ports as the caption shows them.
std::string pin_lines_text(const port_state& p);
void set_caption(const std::string& text);
// Shows "title - text" at once and keeps it for ms milliseconds; the next refresh after that
// brings back what the caption would show.
void caption_notice(const std::string& text, uint32_t ms = 1000);

} // namespace vexo
