#pragma once
// Runs without a person at the keyboard: no window, no pacing, a frame limit, a key script, and
// the picture and text of the LCD written when the run ends. Every default leaves an ordinary
// interactive run exactly as it is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/setting_catalogue.h"
#include "base/keys.h" // key_screenshot and key_turbo, the emulated keys of our own

namespace vexo {

struct configuration; // config/config.h

inline constexpr int default_key_gap = setting_of(setting::key_gap).fallback; // frames a typed key stays down
inline constexpr int max_key_gap = setting_of(setting::key_gap).high;
// A key script file larger than this is refused rather than read into memory.
inline constexpr std::size_t max_key_script_bytes = 1 << 20;

struct run_options_state {
    bool headless = false;
    uint64_t frame_limit = 0; // 0: no limit
    int key_gap = default_key_gap;
    std::string screenshot_path;
    std::string lcd_text_path;
    int gdb_port = -1; // the debugger server's port; -1: no server
    int binary_at = -1;  // the program file is raw bytes, loaded from this address; -1: Intel HEX
    bool seeded = false; // seed given: the run's random values come from seed
    uint64_t seed = 0;
    std::string state_save_path;
    std::string state_load_path;

    uint64_t frames_counted = 0;
    bool turbo_held = false;
};

// Reads headless, frames, key_gap, keys, keys_file, type_file, screenshot, lcd_text and gdb_port
// from the collected configuration entries (a -keys= argument is taken whole from argv, not cut
// to the entry's length) into c.run_options, and adds the key scripts' keys and the text file to
// c.script; what the text file holds that no key types goes to c.warnings. Returns the messages
// for the user, one for each unusable setting; nothing is kept then.
std::vector<std::string> read_run_options(configuration& c, int argc, const char* const* argv);

// Why the run's outputs cannot be written as the settings name them (after read_run_options and
// the settings are read): an output that is one of the files the run reads (the program file,
// the configuration file, the RAM image, a state, key or text file, the serial input, a ROM
// file), links followed, would destroy it; two outputs on one file (or both on the standard
// output) would lose one of them. Empty when every output has a place of its own.
std::string outputs_problem(configuration& c, const std::string& program_path);

// The parts of read_run_options, for tests: the frame limit of a setting value, and whether a
// file could be written at the path: "-" (the standard output), an existing device or FIFO open
// to writing, or a regular file, links followed, whose directory exists and takes new files.
bool parse_frame_limit(std::string_view text, uint64_t* out);
bool parse_seed(std::string_view text, uint64_t* out);
bool path_is_writable(const std::string& path);


} // namespace vexo
