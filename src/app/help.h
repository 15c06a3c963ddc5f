#pragma once
// --help and --version: what the program prints instead of running.
#include <array>
#include <string>

namespace vexo {

struct setting_doc {
    const char* name;
    const char* fallback; // the default as a user writes it; "" for empty
    const char* meaning;
};

// Every setting, in the order the usage lists them.
// clang-format off
inline constexpr auto setting_docs = std::to_array<setting_doc>({
    {"machine",      "g850", "the model: e200, g815 or g850"},
    {"rom_dir",      "",     "directory of the ROM images; empty runs the monitor"},
    {"ram_path",     "",     "RAM image (Intel HEX), read at start, written at the end"},
    {"clock",        "0",    "CPU clock in kHz; 0 uses the model's"},
    {"emulate_iocs", "yes/no", "perform the ROM's services natively: yes without rom_dir, no with it"},
    {"debug",        "no",   "trace every instruction on the standard output"},
    {"zoom",         "3",    "host pixels per LCD dot"},
    {"refresh",      "60",   "frames per second, 1 to 360"},
    {"lcd_scales",   "2",    "2: dots on or off; other values: dots fade"},
    {"lcd_back",     "CCEEBB", "LCD background colour, RRGGBB"},
    {"lcd_off",      "AADDBB", "colour of a dot that is off"},
    {"lcd_on",       "002211", "colour of a dot that is on"},
    {"software_key", "no",   "on-screen keys beside the LCD"},
    {"close_as_off", "no",   "closing the window switches the machine off (RAM saved)"},
    {"sio_in",       "",     "file sent into the serial input"},
    {"sio_out",      "",     "file receiving the serial output"},
    {"serial_test",  "no",   "the caption shows the 11-pin lines"},
    {"file_filter",  "no",   "the file chooser lists only Intel HEX files"},
    {"jiskey",       "no",   "five host keys rearranged for a Japanese keyboard"},
    {"headless",     "no",   "no window: draw off-screen (SDL's dummy video driver)"},
    {"pace",         "yes",  "no: frames do not wait for real time"},
    {"frames",       "",     "end the run after this many frames, as a power-off does"},
    {"keys",         "",     "key script typed into the machine, one key event per frame"},
    {"keys_file",    "",     "file holding a key script, typed after keys"},
    {"key_gap",      "3",    "frames a scripted key stays down, 0 to 1000"},
    {"screenshot",   "",     "PNG file of the window written when the run ends; -: stdout"},
    {"lcd_text",     "",     "text file of the LCD written when the run ends; -: stdout"},
});
// clang-format on

// The usage: command line, every setting with its default, key scripts, key bindings and where
// the configuration file is looked for.
std::string usage_text();
std::string version_text();

// For --help, -h and --version anywhere on the command line: prints the text on the standard
// output, sets *status to 0 and returns true. SDL is not touched.
bool info_argument(int argc, const char* const* argv, int* status);

} // namespace vexo
