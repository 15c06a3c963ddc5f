#pragma once
// The core: everything a front-end needs of the emulated machine, behind one class. A front-end
// (a script binding, a test harness, a second window) includes this header and nothing else of
// the machine: it makes a machine from a description, loads a program, starts it, and drives it
// one frame at a time with key changes, reading back the decoded screen, the LCD text, memory,
// registers, the serial port and the machine's whole state.
//
// Nothing here throws on the emulation path. A call that can be refused returns a message, the
// same words the command line says for the same mistake, empty when the call went through.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexo {

struct machine;

// What machine to make, in the settings' own terms.
struct core_desc {
    std::string model = "g850"; // e200, g815 or g850, ignoring case
    int clock_khz = 0;          // 0 or less: the model's own clock
    int refresh = 60;           // frames per emulated second, 1 to 360
    std::optional<uint64_t> seed;
    std::string rom_dir;              // empty: no ROM, the native services and the monitor
    std::optional<bool> emulate_iocs; // unset: yes without a ROM directory, no with one
    int lcd_scales = 2; // 2 (and 1): dots on or off; other values: dots shaded by their lit time
    // The 11-pin port is the core's serial peer (serial_give, serial_take) rather than the
    // serial files.
    bool serial_peer = true;
};

// The tag of the core's own part of a state file (the run begun or ended, its frames, the keys
// queued), which a front-end of its own may pass over.
inline constexpr std::array<char, 4> core_state_tag = {'C', 'O', 'R', 'E'};

// How a run ended, or that it goes on.
enum class core_end : uint8_t { running, power_off, program_returned, reset_without_rom, monitor_closed };

// The screen as the LCD shows it: one shade per dot (0 dark, 255 lit all through the last
// frame), row by row, cells six dots apart as the glass has them, and the status symbols.
struct core_screen {
    int width = 0, height = 0;
    std::vector<uint8_t> dots;                 // width * height
    std::array<uint8_t, 18> symbols{};         // each symbol's shade, in panel order
    static const char* symbol_name(int index); // "RUN", "PRO", ... "E"; nullptr past the last
};

// A register's name ("a", "hl", "af'", "pc", "iff", "im" ...) and its width.
struct core_register {
    const char* name;
    int bits; // 8 or 16 (iff and im: 8)
};
// Every register the core reads and writes, in the order a debugger lists them.
std::span<const core_register> core_registers();

class core {
  public:
    // A PC-G850 without ROM; init makes it what a description says.
    core();
    ~core();
    // A copy goes on exactly as the original does, as a machine of its own.
    core(const core& other);
    core& operator=(const core& other);
    // A core moved from holds no machine: it is only assigned to or destroyed.
    core(core&&) noexcept;
    core& operator=(core&&) noexcept;

    // The machine made anew as desc says: a wrong model, an unusable ROM directory or a value out
    // of range is refused with its message, and the machine is then left as it was.
    std::string init(const core_desc& desc);

    // An Intel HEX program into RAM, from a file or from its text: first and last are the
    // addresses it covers. Refused, with the file's fault, when it is missing or no Intel HEX;
    // the memory is then as it was.
    std::string load_hex_file(const std::string& path, uint16_t* first, uint16_t* last);
    std::string load_hex_text(std::string_view text, uint16_t* first, uint16_t* last);

    // Resets the machine and starts its run: at a start address as the command line's (the run
    // ends at the program's final RET), else the ROM's run, or the monitor's without ROM.
    void start(std::optional<uint16_t> address);
    bool started() const;

    // One frame with the key changes queued since the last; the run's end, or running. A run
    // that has ended runs no more frames.
    core_end frame();
    core_end ended() const;
    bool running() const; // started, and not ended
    uint64_t frames() const;

    // Key changes for the next frames, by key code or by the key scripts' names. A tap holds the
    // key for gap frames, as a key script types it. Unknown names are refused.
    static int key_code(std::string_view name);  // -1 for no key of that name
    static std::vector<std::string> key_names(); // every name, in the key catalogue's order
    std::string press(std::string_view name);
    std::string release(std::string_view name);
    std::string tap(std::string_view name, int gap = 3);
    void press(int code);
    void release(int code);
    void tap(int code, int gap = 3);
    bool keys_pending() const;

    // A text typed on the keyboard as type_file types a file, paced by the machine's keyboard
    // reads. What no key types is left out; the notes say what (each without "vexo: ").
    std::vector<std::string> type_text(std::string_view text, int gap = 3);
    bool typing() const;

    core_screen screen() const;
    int screen_width() const;
    int screen_height() const;
    std::string lcd_text() const;

    // Memory as the CPU sees it. Refused past 0xFFFF, and a write into the ROM windows
    // (0x8000 on), which the CPU cannot write.
    std::string read(int address, int length, std::vector<uint8_t>* out) const;
    std::string write(int address, std::span<const uint8_t> bytes);

    // Registers by name (core_registers): get is false for a name that is none; set refuses
    // that and a value the register cannot hold.
    bool get_register(std::string_view name, int* value) const;
    std::string set_register(std::string_view name, int value);

    // The state file's bytes, and the machine read back from them: refused, with the reason,
    // and the machine then untouched, for bytes of another model, other ROM images or damaged.
    // A state the window's run saved (state_save) is read too, and its run goes on.
    std::string save_state() const;
    std::string load_state(std::string_view bytes);

    // The serial peer on the 11-pin port (desc.serial_peer): bytes into the machine's serial
    // input, and the bytes it has sent. give takes as many as the port keeps room for and says
    // how many; take hands over what was sent since the last take, at most `most` bytes.
    std::size_t serial_room() const;
    std::size_t serial_give(std::span<const uint8_t> bytes);
    std::vector<uint8_t> serial_take(std::size_t most = SIZE_MAX);

  private:
    struct timed_key {
        uint64_t frame;
        int code;
        bool down;
    };
    std::unique_ptr<machine> m_;
    core_desc desc_;
    bool started_ = false;
    core_end ended_ = core_end::running;
    uint64_t frames_ = 0;
    std::vector<timed_key> keys_; // key changes due at a frame, in order
    uint64_t keys_free_ = 0;      // the first frame after the keys queued
};

// The LCD's colours by default (0xRRGGBB): the glass, a dot that is off, a dot that is on.
struct core_colours {
    uint32_t back, off, on;
};
core_colours core_default_colours();

// A file the user asked for (a screenshot, a text), written as the program writes its files:
// complete or not at all. Empty on success, else "cannot write the screenshot shot.png: why".
std::string core_write_file(const std::string& what, const std::string& path, std::string_view bytes);

// Moves what each machine's serial port sent to the other's input: two machines on one cable.
void core_serial_exchange(core& a, core& b);

} // namespace vexo
