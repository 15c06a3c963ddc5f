/*
 * Holds one constexpr table row for each setting and the small functions that pull a value into
 * range. A setting's enumerator is its index in the table: setting_of casts the id and indexes,
 * which works only while both lists keep the same order, and entries_in_place checks that at
 * compile time. The entries are pure data; nothing here parses or applies a value.
 * base/machine_config.h also takes its defaults from the fallback members. To add a setting, put
 * an enumerator and an entry at the same place in both lists.
 */
#pragma once
// Every setting, written once: its name, the kind of value it takes, its default, the values it
// takes, the line --help gives it and the comment the sample configuration file
// (data/vexoconfig.txt) gives it. The configuration step reads each setting through its entry,
// --help lists them in the catalogue's order, and a test holds the sample file to the comments.
// The order in which the settings are read is the configuration step's own: some defaults
// depend on settings read before them.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "base/model.h"

namespace vexo {

// Tells how the written value is to be read, and with it which members of setting_entry mean
// something: fallback counts for yes_no, integer, hex and machine, while a path or text setting
// has its default in shown.
enum class setting_kind : uint8_t {
    yes_no,  // y, yes, 1 or n, no, 0
    integer, // a whole number in decimal
    // The colour is kept as one number with red in the high bits: CCEEBB becomes 0xCCEEBB.
    // Addresses written in hexadecimal, such as start and binary_at, are of kind text.
    hex,     // a colour: six hexadecimal digits RRGGBB
    // As a number this is the index machine_model_get takes, which is why the machine entry has
    // model_g850 as its fallback.
    machine, // e200, g815 or g850
    path,    // a file or directory; "~" at the start is the configuration file's directory
    // Used also for numbers where empty must stay apart from 0, or that an int cannot hold: an
    // empty gdb_port means no debugger but 0 means any free port, and seed runs up to 2^64 - 1.
    text,    // taken as written
};

// In the order --help lists them.
enum class setting : uint8_t {
    // Stands first, so its value is 0 and it is entry 0 of the catalogue. None of the enumerators
    // has a number of its own; inserting one shifts the later ones, and their entries have to
    // shift with them.
    machine,
    rom_dir,
    ram_path,
    // Given in kHz, while machine_config::clock_hz is in Hz; clock_hz_for converts, so 4000
    // becomes 4000000 and 0 becomes the model's own clock.
    clock,
    // The fallback of 1 fits a run without ROM images, which is also what a default machine_config
    // describes with rom_present false.
    emulate_iocs,
    debug,
    gdb_port,
    // Scales the tenths of a host pixel in model_rect: the PC-G850's window of 1820 is 182 host
    // pixels wide at zoom 1 and 546 at the default of 3.
    zoom,
    refresh,
    // Unlike zoom and refresh it has no low or high, and its adjust function changes only the
    // value 1.
    lcd_scales,
    lcd_back,
    lcd_off,
    lcd_on,
    software_key,
    close_as_off,
    sio_in,
    sio_out,
    sio_pty,
    sio_link,
    link,
    serial_test,
    file_filter,
    jiskey,
    headless,
    // Separate from headless: a run without a window still waits for real time unless this is set
    // to no.
    pace,
    frames,
    keys,
    keys_file,
    type_file,
    // A value outside 0 to 1000 is refused, not moved to the nearest limit as refresh does:
    // refresh 500 becomes 360, key_gap 1001 is an error. The entry therefore sets
    // checked_when_read and has no adjust.
    key_gap,
    screenshot,
    lcd_text,
    // The largest seed, 18446744073709551615, is 2^64 - 1, far beyond an int, so the entry is of
    // kind text and its range is not in low and high.
    seed,
    state_save,
    state_load,
    program,
    start,
    // Must stay last, because setting_count is computed from it. A setting appended after it needs
    // setting_count moved to the new name.
    binary_at,
};
// binary_at has the value 37, so there are 38 settings. The array size comes from this: an
// enumerator without an entry leaves ids and positions out of step, which entries_in_place
// reports, and an entry too many does not compile.
inline constexpr std::size_t setting_count = static_cast<std::size_t>(setting::binary_at) + 1;

// An aggregate filled by designated initialisers, which C++ requires in declaration order, so
// moving a member here means reordering it in the entries that name it. Members left out take the
// defaults below. Everything in it can be a constant expression, string literals and plain
// function pointers included, so the whole table can be constexpr.
struct setting_entry {
    setting id;
    const char* name;
    setting_kind kind;
    // For a path or text setting it stays 0 and says nothing. A yes/no setting has 1 for yes; a
    // machine setting has the model index.
    int fallback = 0;            // the default of a yes/no, integer, hex or machine setting
    // Kept in step with fallback by hand: 60 beside "60", 0xCCEEBB beside "CCEEBB", 1 beside
    // "yes". The one entry whose default varies shows "yes/no" instead.
    const char* shown = "";      // the default as a user writes it; "" for an empty one
    // Set only for emulate_iocs. Its fallback is then just one of the two answers, and the reader
    // has to supply the other when rom_dir is set.
    bool default_varies = false; // the default depends on another setting: the sample shows none
    // The full range of int means no limit. clock sets high but leaves low open, because zero and
    // negative values are meaningful there and select the model's clock.
    int low = INT_MIN;           // the values an integer setting takes
    int high = INT_MAX;
    // Null means the value is kept, so it has to be tested before the call. clock, zoom, refresh
    // and lcd_scales set it. Their functions accept any int, so a value may be passed in without a
    // range check first.
    int (*adjust)(int) = nullptr;   // what a value read becomes, when not kept as it is
    // Set for gdb_port, key_gap, start and binary_at. A wrong value is an error there instead of
    // being adjusted, and none of these four has an adjust function.
    bool checked_when_read = false; // the run settings check the value, and refuse it from anywhere
    const char* help;               // --help's line
    // Adjacent string literals are joined without anything between them, so each line of the
    // comment carries its own "\n", the last one included.
    const char* sample;             // the sample file's comment, one line per "\n"
};

// The frame rate is kept within what the pacing can wait for; the frame length divides by it.
inline constexpr int refresh_low = 1;
inline constexpr int refresh_high = 360;
// Returns 1 at the least, so a division by the result cannot hit zero: 0 and -5 both give 1, 361
// gives 360, and 45 stays 45.
constexpr int refresh_value(int value) {
    return value > refresh_high ? refresh_high : value < refresh_low ? refresh_low : value;
}
// A negative zoom is taken as 2, none as 1; the window is at most 16 host pixels a dot.
inline constexpr int zoom_high = 16;
// The negative test has to come first. After value < 1 it would never be reached, and -3 would
// give 1 instead of 2. Values from 1 to 16 pass unchanged, and 17 gives 16.
constexpr int zoom_value(int value) {
    return value < 0 ? 2 : value < 1 ? 1 : value > zoom_high ? zoom_high : value;
}
// The clock in Hz must fit an int.
inline constexpr int clock_high_khz = INT_MAX / 1000;
// With a 32-bit int the limit is 2147483 kHz, or 2147483000 Hz; one kHz more would be 2147484000,
// past INT_MAX, 2147483647. Only the top is cut. Zero and negative values pass through, since
// clock_hz_for reads them as the model's own clock and applies the same upper limit itself.
constexpr int clock_value(int value) { return value > clock_high_khz ? clock_high_khz : value; }
// One grey level is two: dots on or off.
constexpr int lcd_scales_value(int value) { return value == 1 ? 2 : value; }

// clang-format off
inline constexpr std::array<setting_entry, setting_count> setting_catalogue = {{
    {.id = setting::machine,
     .name = "machine",
     .kind = setting_kind::machine,
     .fallback = model_g850,
     .shown = "g850",
     .help = "the model: e200, g815 or g850",
     .sample = "The emulated model: e200 (PC-E200), g815 (PC-G815) or g850 (PC-G850).\n"},
    {.id = setting::rom_dir,
     .name = "rom_dir",
     .kind = setting_kind::path,
     .shown = "",
     .help = "directory of the ROM images; empty runs the monitor",
     .sample = "Directory holding the ROM images of the machine (empty: no ROM). With no ROM, vexo runs\n"
               "its own machine language monitor and emulates the ROM's services natively. The directory\n"
               "holds base.bin (the first 64 bytes of the address space) and rom00.bin, rom01.bin, ...\n"
               "(16384 bytes each, numbered in two lower-case hex digits: ..., rom09.bin, rom0a.bin, ...).\n"
               "Each file may instead be Intel HEX text named base.txt, rom00.txt, ... at any address.\n"
               "Example: rom_dir ~/roms\n"},
    {.id = setting::ram_path,
     .name = "ram_path",
     .kind = setting_kind::path,
     .shown = "",
     .help = "RAM image (Intel HEX); empty: a window's is ~/.local/share/vexo/ram-MODEL.hex",
     .sample = "File holding the machine's RAM between runs, as Intel HEX text. Empty: a run with a\n"
               "window keeps it in $XDG_DATA_HOME/vexo/ram-MODEL.hex (ram-g850.hex ...; without\n"
               "XDG_DATA_HOME in ~/.local/share/vexo/), and a headless run keeps nothing.\n"
               "Read at start-up, written back when the emulated machine is switched off.\n"
               "Example: ram_path ~/ram.txt\n"},
    {.id = setting::clock,
     .name = "clock",
     .kind = setting_kind::integer,
     .fallback = 0,
     .shown = "0",
     .high = clock_high_khz,
     .adjust = clock_value,
     .help = "CPU clock in kHz; 0 uses the model's",
     .sample = "CPU clock in kHz; 0 (or less) uses the model's own: 4000 for the PC-E200 and the\n"
               "PC-G815, 9000 for the PC-G850.\n"},
    {.id = setting::emulate_iocs,
     .name = "emulate_iocs",
     .kind = setting_kind::yes_no,
     .fallback = 1,
     .shown = "yes/no",
     .default_varies = true, // no when rom_dir is set
     .help = "perform the ROM's services natively: yes without rom_dir, no with it",
     .sample = "yes: calls into the ROM's services are performed natively by vexo. The default is yes\n"
               "when no rom_dir is set and no when it is.\n"},
    {.id = setting::debug,
     .name = "debug",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "trace every instruction on the standard output",
     .sample = "yes: print a trace line with the registers before every instruction (to the standard\n"
               "output). The \"trace\" key switches it on and off while running.\n"},
    {.id = setting::gdb_port,
     .name = "gdb_port",
     .kind = setting_kind::text,
     .shown = "",
     .checked_when_read = true,
     .help = "wait for a debugger (GDB remote protocol) on this port of 127.0.0.1; 0: any free port",
     .sample = "A TCP port of 127.0.0.1 (only) on which vexo waits for a debugger speaking the GDB remote\n"
               "protocol (DeZog's \"mame\" remote, or a Z80 gdb); 0 takes any free port. vexo says the port\n"
               "on the standard error and holds the machine before its first instruction until the\n"
               "debugger lets it run. Empty: no debugger. Example: gdb_port 12000\n"},
    {.id = setting::zoom,
     .name = "zoom",
     .kind = setting_kind::integer,
     .fallback = 3,
     .shown = "3",
     .low = 1,
     .high = zoom_high,
     .adjust = zoom_value,
     .help = "host pixels per LCD dot, 1 to 16",
     .sample = "Host pixels per LCD dot, 1 to 16. 0 is taken as 1; a negative value as 2.\n"},
    {.id = setting::refresh,
     .name = "refresh",
     .kind = setting_kind::integer,
     .fallback = 60,
     .shown = "60",
     .low = refresh_low,
     .high = refresh_high,
     .adjust = refresh_value,
     .help = "frames per second, 1 to 360",
     .sample = "Frames per second, 1 to 360.\n"},
    {.id = setting::lcd_scales,
     .name = "lcd_scales",
     .kind = setting_kind::integer,
     .fallback = 2,
     .shown = "2",
     .adjust = lcd_scales_value,
     .help = "2: dots on or off; other values: dots fade",
     .sample = "2: dots are either on or off. Any other value: dots fade in and out over half a\n"
               "second, like the real LCD, in that many shades (1 counts as 2).\n"},
    {.id = setting::lcd_back,
     .name = "lcd_back",
     .kind = setting_kind::hex,
     .fallback = 0xCCEEBB,
     .shown = "CCEEBB",
     .help = "LCD background colour, RRGGBB: six hex digits, no \"#\"",
     .sample = "Colour of the LCD background: six hexadecimal digits RRGGBB, without \"#\" (which starts\n"
               "a comment).\n"},
    {.id = setting::lcd_off,
     .name = "lcd_off",
     .kind = setting_kind::hex,
     .fallback = 0xAADDBB,
     .shown = "AADDBB",
     .help = "colour of a dot that is off, RRGGBB",
     .sample = "Colour of a dot that is off, RRGGBB.\n"},
    {.id = setting::lcd_on,
     .name = "lcd_on",
     .kind = setting_kind::hex,
     .fallback = 0x002211,
     .shown = "002211",
     .help = "colour of a dot that is on, RRGGBB",
     .sample = "Colour of a dot that is on, RRGGBB.\n"},
    {.id = setting::software_key,
     .name = "software_key",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "on-screen keys beside the LCD",
     .sample = "yes: show a panel of on-screen keys right of the LCD, for the keys a PC keyboard lacks.\n"},
    {.id = setting::close_as_off,
     .name = "close_as_off",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "closing the window presses OFF first (a second later it ends the run)",
     .sample = "yes: closing the window presses the machine's OFF key, so that it switches itself off;\n"
               "a machine still running a second later, or at a second close, is not waited for. no:\n"
               "closing the window ends the run at once. Either way the run ends as a power-off does:\n"
               "the RAM image is saved.\n"},
    {.id = setting::sio_in,
     .name = "sio_in",
     .kind = setting_kind::path,
     .shown = "",
     .help = "file sent into the serial input",
     .sample = "File whose bytes are sent into the machine's serial input (empty: none).\n"},
    {.id = setting::sio_out,
     .name = "sio_out",
     .kind = setting_kind::path,
     .shown = "",
     .help = "file receiving the serial output",
     .sample = "File that receives what the machine sends through its serial output (empty: none).\n"},
    {.id = setting::sio_pty,
     .name = "sio_pty",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "the serial port is a pseudo-terminal; its name is printed on stderr",
     .sample = "yes: the machine's serial port is a pseudo-terminal that any program can open (a terminal,\n"
               "a script, cat): vexo prints \"sio: /dev/pts/N\" on the standard error at start-up. Bytes\n"
               "written to it reach the machine as they come; bytes the machine sends can be read from\n"
               "it. It stays open while vexo runs, so a program may close it and open it again. With\n"
               "sio_in or sio_out as well, the pseudo-terminal is used first; the SIO screen switches.\n"},
    {.id = setting::sio_link,
     .name = "sio_link",
     .kind = setting_kind::path,
     .shown = "",
     .help = "with sio_pty: a symbolic link made to the pseudo-terminal, removed at exit",
     .sample = "With sio_pty yes: a symbolic link of this name is made to the pseudo-terminal, so that\n"
               "scripts can open it by a name they know; removed at exit. It must not exist yet.\n"
               "Example: sio_link /tmp/vexo-serial\n"},
    {.id = setting::link,
     .name = "link",
     .kind = setting_kind::path,
     .shown = "",
     .help = "configuration file of a second machine, its 11-pin port on a cable to this one's",
     .sample = "A configuration file for a second machine, run beside this one with its 11-pin port on a\n"
               "cable to this machine's: what one sends (the monitor's W, the SIO screen's In with the\n"
               "cable chosen, the serial routines) the other receives. The file holds the second\n"
               "machine's own settings (machine, rom_dir, ram_path, program, start, keys, lcd_text,\n"
               "state_save ...) and no link of its own. The window shows both LCDs; switch_machine\n"
               "moves the keyboard between them. Example: link ~/second.txt\n"},
    {.id = setting::serial_test,
     .name = "serial_test",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "the caption shows the 11-pin lines",
     .sample = "yes: the window caption shows the state of the 11-pin lines.\n"},
    {.id = setting::file_filter,
     .name = "file_filter",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "the file chooser lists only Intel HEX files",
     .sample = "yes: the file chooser of the system menu lists only files that look like Intel HEX text.\n"},
    {.id = setting::jiskey,
     .name = "jiskey",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "five host keys rearranged for a Japanese keyboard",
     .sample = "yes: rearrange five host keys for a Japanese keyboard layout.\n"},
    {.id = setting::headless,
     .name = "headless",
     .kind = setting_kind::yes_no,
     .fallback = 0,
     .shown = "no",
     .help = "no window: draw off-screen (SDL's dummy video driver)",
     .sample = "yes: no window; everything runs as usual and draws into an off-screen picture (for\n"
               "screenshot and lcd_text below).\n"},
    {.id = setting::pace,
     .name = "pace",
     .kind = setting_kind::yes_no,
     .fallback = 1,
     .shown = "yes",
     .help = "no: frames do not wait for real time",
     .sample = "no: frames do not wait for real time; the run goes as fast as the computer allows.\n"},
    {.id = setting::frames,
     .name = "frames",
     .kind = setting_kind::text,
     .shown = "",
     .help = "end the run after this many frames, as a power-off does",
     .sample = "After this many frames (1 or more) the run ends as when the machine switches itself off:\n"
               "the RAM image is written, then the screenshot and the LCD text, and vexo exits with 0.\n"
               "Every screen counts its frames: the machine, the monitor, the menus, a wait for a key.\n"
               "Empty: no limit.\n"},
    {.id = setting::keys,
     .name = "keys",
     .kind = setting_kind::text,
     .shown = "",
     .help = "key script typed into the machine, one key event per frame",
     .sample = "A key script typed into the machine, one key event per frame. A character types the\n"
               "emulated key of that name (a blank is space), {name} types any emulated key ({return},\n"
               "{shift}, {2ndf}, {menu}...), {+name} holds a key down and {-name} lets it go, {wait N}\n"
               "lets N frames pass. Example: keys D100{return}{wait 30}{cls}\n"
               "A script that names an unknown key is refused at start-up.\n"},
    {.id = setting::keys_file,
     .name = "keys_file",
     .kind = setting_kind::path,
     .shown = "",
     .help = "file holding a key script, typed after keys",
     .sample = "A file holding a key script (line breaks in it are ignored), typed after keys.\n"},
    {.id = setting::type_file,
     .name = "type_file",
     .kind = setting_kind::path,
     .shown = "",
     .help = "text file typed on the machine's keyboard, after the key scripts",
     .sample = "A text file (a BASIC listing, assembler text) typed on the machine's keyboard after keys\n"
               "and keys_file: each character with the key that makes it, SHIFT and CAPS as needed, a\n"
               "line end as RETURN, a tab as a blank, no faster than the machine reads its keys.\n"
               "Characters no key makes are left out and said; only the first 1 MB of a file is typed.\n"
               "Escape or Pause stops the typing. A file that cannot be read is refused at start-up.\n"},
    {.id = setting::key_gap,
     .name = "key_gap",
     .kind = setting_kind::integer,
     .fallback = 3,
     .shown = "3",
     .low = 0,
     .high = 1000, // a value outside is refused
     .checked_when_read = true,
     .help = "frames a scripted key stays down, 0 to 1000",
     .sample = "Frames a typed key stays down before it is let go (0 to 1000).\n"},
    {.id = setting::screenshot,
     .name = "screenshot",
     .kind = setting_kind::path,
     .shown = "",
     .help = "PNG file of the window at the end (-: stdout), or a host key to bind",
     .sample = "PNG file that receives a picture of the window when the run ends (\"-\": the standard\n"
               "output). The name of a host key instead (print, f11, ...) binds the screenshot key, as\n"
               "the key bindings below do.\n"},
    {.id = setting::lcd_text,
     .name = "lcd_text",
     .kind = setting_kind::path,
     .shown = "",
     .help = "text file of the LCD written when the run ends; -: stdout",
     .sample = "Text file that receives what the LCD shows when the run ends: one line per text row\n"
               "(UTF-8, trailing blanks removed, \"?\" for a cell that is no character of the font), then\n"
               "one line with the names of the lit status symbols.\n"},
    {.id = setting::seed,
     .name = "seed",
     .kind = setting_kind::text,
     .shown = "",
     .help = "the run's random seeds from this number: the same seed runs alike",
     .sample = "A number (0 to 18446744073709551615) the run's random values come from: the LD A,R\n"
               "values after every reset and the native services' generator. Two runs with the same\n"
               "seed, program, settings and keys go alike to the byte. Empty: a fresh seed each run.\n"},
    {.id = setting::state_save,
     .name = "state_save",
     .kind = setting_kind::path,
     .shown = "",
     .help = "file the whole machine is written to when the run ends",
     .sample = "File that receives the whole machine when the run ends (frames reached, power-off, a\n"
               "signal, the window closed), for state_load to go on from.\n"},
    {.id = setting::state_load,
     .name = "state_load",
     .kind = setting_kind::path,
     .shown = "",
     .help = "state file the run starts from instead of a reset",
     .sample = "State file the run starts from, instead of a reset: the machine goes on exactly where\n"
               "the run that saved it ended, the rest of its key script included. It must be of the\n"
               "same model and ROM images; a program file and a start address are refused with it.\n"},
    {.id = setting::program,
     .name = "program",
     .kind = setting_kind::path,
     .shown = "",
     .help = "program file loaded into RAM at start-up, as the command line's first argument",
     .sample = "Program file (Intel HEX, or raw bytes with binary_at) loaded into RAM at start-up, as\n"
               "the command line's program file; one named on the command line is taken first.\n"
               "Example: program ~/game.hex\n"},
    {.id = setting::start,
     .name = "start",
     .kind = setting_kind::text,
     .shown = "",
     .checked_when_read = true,
     .help = "hexadecimal address the program is started at, as the command line's start address",
     .sample = "Hexadecimal address the program is started at after the reset, as the command line's\n"
               "start address; one given on the command line is taken first. Empty: the ROM's or\n"
               "the monitor's run. Example: start 100\n"},
    {.id = setting::binary_at,
     .name = "binary_at",
     .kind = setting_kind::text,
     .shown = "",
     .checked_when_read = true,
     .help = "the program file is raw bytes (not Intel HEX), loaded at this hexadecimal address",
     .sample = "The program file named on the command line is raw machine code (as an assembler writes\n"
               "it without --hex), loaded from this hexadecimal address on; the bytes past 7FFF are\n"
               "left out. Empty: the program file is Intel HEX. Example: binary_at 100\n"},
}};
// clang-format on

constexpr const setting_entry& setting_of(setting id) {
    // The index is not checked at run time; entries_in_place is what ties each id to its entry. A
    // scoped enum does not convert to a number by itself, hence the cast. The reference goes into
    // the inline constexpr array, so it stays valid, and the call may stand in constant
    // expressions.
    return setting_catalogue[static_cast<std::size_t>(id)];
}

namespace setting_catalogue_detail {
// Walks the table once and compares each id with its index. Swapping the zoom and refresh entries
// would make setting_of(setting::zoom) return a default of 60, and this turns such a slip into a
// build error.
constexpr bool entries_in_place() {
    for (std::size_t i = 0; i < setting_catalogue.size(); ++i)
        if (static_cast<std::size_t>(setting_catalogue[i].id) != i) return false;
    return true;
}
static_assert(entries_in_place(), "each entry stands at the place of its id");
static_assert(refresh_value(500) == 360 && refresh_value(45) == 45 && refresh_value(0) == 1);
// Covers the four outcomes of zoom_value: the negative case, the raise to 1, a value kept and the
// cut to 16.
static_assert(zoom_value(-1) == 2 && zoom_value(0) == 1 && zoom_value(4) == 4 && zoom_value(40) == 16);
// The 0 shows that the function does not clamp: only 1 is replaced.
static_assert(lcd_scales_value(1) == 2 && lcd_scales_value(0) == 0);
} // namespace setting_catalogue_detail

} // namespace vexo
