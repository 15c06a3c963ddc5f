#pragma once
// Typing a text on the emulated keyboard, as a person would: every character with the key that
// makes it, SHIFT where that key needs it, CAPS first where a letter's case differs from the
// machine's caps state, one key at a time, and no faster than the machine reads its keyboard.
//
// A text is prepared first (typing_prepare): its line ends become RETURN, a tab a blank, and a
// character no key makes is left out with a note for the user. The typer then lives in the
// machine (m.typing) and is stepped once a frame by machine_frame, ahead of the frame's own
// input, adding the key changes of its keys to it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"
#include "iocs/key_chars.h"

namespace vexo {

struct machine;
struct frame_input;

// The key that types a character. A letter's key types its capital or its small letter as the
// machine's caps state says.
struct typing_key {
    int code = 0; // a matrix key; 0: no key types the character
    bool shift = false;
    bool letter = false;
};

// RETURN in a prepared text: every kind of line end becomes this one character.
inline constexpr char typing_return = '\r';

namespace typing_detail {

// Each character the keyboard makes, read backwards out of the key catalogue: a key's own
// character before any key's shifted one ('=' is its own key, not SHIFT and L; 'E' is the letter,
// not SHIFT and =), the first key in the catalogue where two give the same. The characters are
// those the keys give with caps lock off, as the key services and the tools give them ('^' is
// its key's).
constexpr std::array<typing_key, 128> build_keys() {
    std::array<typing_key, 128> keys{};
    auto printable = [](unsigned c) { return c >= 0x20 && c < 0x7F; };
    for (const emulated_key& key : key_catalogue) {
        if (!is_matrix_key(key.code)) continue;
        const auto value = static_cast<std::size_t>(key.code);
        const unsigned plain = value < key_char_lower_size ? key_char_lower[value] : key.character;
        if (plain >= 'a' && plain <= 'z') {
            keys[plain] = keys[plain - 'a' + 'A'] = {key.code, false, true};
        } else if (printable(plain) && keys[plain].code == 0) {
            keys[plain] = {key.code, false, false};
        }
    }
    for (const emulated_key& key : key_catalogue)
        if (is_matrix_key(key.code) && printable(key.shifted) && keys[key.shifted].code == 0)
            keys[key.shifted] = {key.code, true, false};
    keys[static_cast<unsigned char>(typing_return)] = {key_return, false, false};
    return keys;
}

} // namespace typing_detail

// Indexed by a character of a prepared text (printable ASCII and typing_return).
inline constexpr std::array<typing_key, 128> typing_keys = typing_detail::build_keys();

inline typing_key typing_key_of(char c) {
    const auto index = static_cast<unsigned char>(c);
    return index < typing_keys.size() ? typing_keys[index] : typing_key{};
}

// A prepared text: only characters of typing_keys, and what the user is told about the rest.
struct typing_text {
    std::string text;
    std::vector<std::string> notes; // each a line without "vexo: "
    std::size_t left_out = 0;       // characters no key types
};
// Notes name at most this many characters no key types, one a line; one more line counts the
// rest, so that a binary file does not fill the terminal.
inline constexpr std::size_t typing_note_limit = 5;
// Lines and columns count from 1; a column is a character (a UTF-8 sequence counts as one).
// Every note begins with source ("type_file \"notes.txt\"").
typing_text typing_prepare(std::string_view bytes, std::string_view source);

// A file longer than this is typed only as far as this.
inline constexpr std::size_t typing_file_limit = 1 << 20;
// Reads the file, at most typing_file_limit bytes of it; *cut tells whether there was more.
// Empty when it could be read, else why not. A FIFO or a directory is refused, not waited on.
std::string typing_read_file(const std::string& path, std::string* out, bool* cut);

struct typing_state {
    enum class phase : uint8_t {
        idle,
        ready,     // the next key may go down
        down,      // a key is down
        up,        // the key has gone up; the machine has yet to read the keyboard without it
        caps_wait, // CAPS has been typed; the machine's caps state has yet to change
    } phase = phase::idle;
    std::string text; // prepared: see typing_prepare
    std::size_t next = 0;
    int gap = 3;  // frames a key stays down at least, as key scripts hold their keys
    int held = 0; // the key down now
    bool held_shift = false;
    int frames = 0;            // frames in this phase
    uint32_t reads = 0;        // the machine's keyboard reads when the phase began
    bool caps_before = false;  // the caps state when CAPS went down
    bool caps_held = false;    // the key down (or just up) is CAPS, for the letter after it
    bool caps_pressed = false; // the next letter has had its CAPS: it goes down whatever the state
    bool caps_ignored = false; // a CAPS changed nothing: no more CAPS on this line
    int line = 1;              // of the text, for the notes
    std::size_t left_out = 0;  // characters the machine's character wait could not receive
    // What the user is told about a text the machine took up itself (the pop-up's file): the
    // host says each line on the standard error and empties the list.
    std::vector<std::string> notes;
};

// Types the prepared text from the next frame on, after the key the typer may still hold.
void typing_begin(machine& m, std::string text, int gap);
// A text is being typed, or its last key has yet to be let go and read.
bool typing_busy(const machine& m);
// The rest of the text is not typed; a key down goes up in the next frame.
void typing_cancel(machine& m);
// One frame: the key changes of the typer into in.
void typing_step(machine& m, frame_input& in);
// The file read, prepared and typed with the typer's last gap; the notes go to m.typing.notes.
// A file that cannot be read is said in a message box too; false then.
bool typing_begin_file(machine& m, const std::string& path);

} // namespace vexo
