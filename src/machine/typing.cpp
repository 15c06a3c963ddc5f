// The typer: a prepared text, typed one key at a time at the pace the machine reads its keyboard.
#include "machine/typing.h"

#include <algorithm>
#include <cstdio>

#include "machine/frame.h"
#include "base/input_file.h"
#include "machine/machine.h"
#include "iocs/services.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

namespace {

constexpr bool typing_keys_cover_ascii() {
    int typed = 0;
    for (unsigned c = 0x20; c < 0x7F; ++c)
        if (typing_keys[c].code != 0) ++typed;
    // Every printable character but the back quote, which no key gives.
    return typed == 0x7F - 0x20 - 1 && typing_keys['`'].code == 0;
}
static_assert(typing_keys_cover_ascii());
static_assert(typing_keys['!'].code == key_q && typing_keys['!'].shift);
static_assert(typing_keys['='].code == key_equals && !typing_keys['='].shift);
static_assert(typing_keys['E'].code == key_e && typing_keys['E'].letter);
static_assert(typing_keys['^'].code == key_caret && typing_keys['>'].code == key_o);

// One character of the bytes: a UTF-8 sequence as one, any byte that begins none as itself.
struct decoded {
    uint32_t value = 0;
    std::size_t length = 1;
    bool unicode = false; // a sequence of two or more bytes, value its code point
};

bool continuation(std::string_view bytes, std::size_t at) {
    return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
}

decoded decode(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    decoded d{lead, 1, false};
    std::size_t length = 0;
    uint32_t value = 0, lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, lowest = 0x10000;
    } else {
        return d;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(bytes, at + i)) return d;
        value = value << 6 | (static_cast<unsigned char>(bytes[at + i]) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are no characters.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return d;
    return {value, length, true};
}

std::string describe(const decoded& d) {
    char text[16];
    if (d.unicode)
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(d.value));
    else if (d.value >= 0x20 && d.value < 0x7F)
        std::snprintf(text, sizeof text, "\"%c\"", static_cast<char>(d.value));
    else
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(d.value));
    return text;
}

// A bounded wait: a second of frames.
int wait_limit(const machine& m) { return std::max(m.config.refresh, 1); }

// A message box or the system menu (the pop-up's file chooser among its screens) has the keys.
bool tools_have_keys(const machine& m) { return !m.tools.messages.empty() || system_menu_is_open(m); }

void press(typing_state& t, frame_input& in, int code, bool shift, const machine& m) {
    // SHIFT goes down with the key, in the same frame, so the machine never reads the key alone.
    if (shift) in.press(key_shift);
    in.press(code);
    t.held = code;
    t.held_shift = shift;
    t.phase = typing_state::phase::down;
    t.frames = 0;
    t.reads = m.ports.key_reads;
}

void release(typing_state& t, frame_input& in, const machine& m) {
    in.release(t.held);
    if (t.held_shift) in.release(key_shift);
    t.held = 0;
    t.held_shift = false;
    t.phase = typing_state::phase::up;
    t.frames = 0;
    t.reads = m.ports.key_reads;
}

// The PC-G850's wait for a character (BCC4) gives its key's character from the table with the
// capitals, whatever the caps state: CAPS would reach it as a character of its own (14h). While
// the machine waits there the typer presses no CAPS, types a letter as its capital, and leaves
// out what no key gives it.
bool table_reader(const machine& m) { return m.service_wait.kind == service_kind::character; }

bool table_reader_gets(char c) {
    const typing_key key = typing_key_of(c);
    const auto value = static_cast<std::size_t>(key.code) | (key.shift ? 0x80u : 0u);
    return key.code != 0 && key_char_table[value] == static_cast<uint8_t>(c);
}

void note_left_out(typing_state& t, char c) {
    if (++t.left_out <= typing_note_limit) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "typing: line %d: \"%c\" left out: the program reads characters through BCC4, "
                      "where no key types it",
                      t.line, c);
        t.notes.emplace_back(text);
    }
}

// The next character's key goes down, or CAPS before a letter whose case the machine's state
// does not give; the case is read from the machine now, when the letter's turn has come.
void type_next(machine& m, typing_state& t, frame_input& in) {
    const bool table = table_reader(m);
    while (t.next < t.text.size() && table && !table_reader_gets(t.text[t.next]))
        note_left_out(t, t.text[t.next++]);
    if (t.next >= t.text.size()) {
        typing_state done;
        done.gap = t.gap;
        done.notes = std::move(t.notes);
        if (t.left_out > typing_note_limit)
            done.notes.push_back("typing: " + std::to_string(t.left_out - typing_note_limit) +
                                 " more characters left out that BCC4 cannot receive (" +
                                 std::to_string(t.left_out) + " in all)");
        t = std::move(done);
        return;
    }
    const char c = t.text[t.next];
    const typing_key key = typing_key_of(c);
    if (key.letter && !table && !t.caps_pressed && !t.caps_ignored &&
        (c >= 'A' && c <= 'Z') != tool_caps_on(m)) {
        t.caps_before = tool_caps_on(m);
        t.caps_held = true;
        t.caps_pressed = true;
        press(t, in, key_capslock, false, m);
        return;
    }
    t.caps_pressed = false;
    // What reads the keys may be another after a line (a program ends, a prompt takes over):
    // CAPS is tried again.
    if (c == typing_return) {
        t.caps_ignored = false;
        ++t.line;
    }
    ++t.next;
    if (key.code != 0) press(t, in, key.code, key.shift, m);
}

} // namespace

typing_text typing_prepare(std::string_view bytes, std::string_view source) {
    typing_text out;
    out.text.reserve(bytes.size());
    int line = 1, column = 1;
    std::size_t at = 0;
    // A byte-order mark is no text.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c == '\n' || c == '\r') {
            // LF, CR and CR LF each end one line.
            at += c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
            out.text.push_back(typing_return);
            ++line;
            column = 1;
            continue;
        }
        const decoded d = decode(bytes, at);
        at += d.length;
        const char typed = c == '\t' ? ' ' : c;
        if (!d.unicode && typing_key_of(typed).code != 0) {
            out.text.push_back(typed);
        } else if (++out.left_out <= typing_note_limit) {
            out.notes.push_back(std::string(source) + ": line " + std::to_string(line) + ", column " +
                                std::to_string(column) + ": no key types " + describe(d) + ", left out");
        }
        ++column;
    }
    if (out.left_out > typing_note_limit)
        out.notes.push_back(std::string(source) + ": " + std::to_string(out.left_out - typing_note_limit) +
                            " more characters that no key types, left out (" + std::to_string(out.left_out) +
                            " in all)");
    return out;
}

std::string typing_read_file(const std::string& path, std::string* out, bool* cut) {
    std::string problem;
    const input_stream in = open_input_stream(path.c_str(), &problem, input_kinds::files_only);
    if (!in) return problem;
    std::string text;
    if (!read_stream(in.get(), typing_file_limit, &text, cut)) return "cannot read it";
    *out = std::move(text);
    return {};
}

void typing_begin(machine& m, std::string text, int gap) {
    typing_state& t = m.typing;
    t.text = std::move(text);
    t.next = 0;
    t.gap = gap;
    t.caps_pressed = false;
    t.caps_ignored = false;
    // A key still down goes up first, at its own pace; CAPS that was typed for the old text
    // needs no wait for its state.
    t.caps_held = false;
    t.line = 1;
    t.left_out = 0;
    if (t.phase == typing_state::phase::idle || t.phase == typing_state::phase::caps_wait) {
        t.phase = typing_state::phase::ready;
        t.frames = 0;
        t.reads = m.ports.key_reads;
    }
}

bool typing_busy(const machine& m) { return m.typing.phase != typing_state::phase::idle; }

void typing_cancel(machine& m) {
    typing_state& t = m.typing;
    t.text.clear();
    t.next = 0;
    t.caps_held = false;
    if (t.phase == typing_state::phase::down)
        t.frames = t.gap + wait_limit(m); // up at the next step
    else
        t.phase = typing_state::phase::idle;
}

// Each wait for the machine to read the keyboard is bounded by a second: a program that stops
// reading it (a long calculation, a loop that never looks at the keys) has the key let go, and
// the next one pressed, a second later all the same. Such a program misses the keys it did not
// read, but the typer never stalls for ever and the key script behind the text goes on.
void typing_step(machine& m, frame_input& in) {
    typing_state& t = m.typing;
    const bool read = m.ports.key_reads != t.reads;
    switch (t.phase) {
    case typing_state::phase::idle: return;
    case typing_state::phase::down:
        // Down for gap frames after the one it went down in, as a key script holds a key, and
        // until the machine has read the keyboard with it down.
        if (++t.frames <= t.gap || (!read && t.frames < t.gap + wait_limit(m))) return;
        release(t, in, m);
        return;
    case typing_state::phase::up:
        // The next key goes down once the machine has read the keyboard with this one up.
        ++t.frames;
        if (!read && t.frames < wait_limit(m)) return;
        t.phase = t.caps_held ? typing_state::phase::caps_wait : typing_state::phase::ready;
        t.frames = 0;
        if (t.phase == typing_state::phase::ready) break;
        [[fallthrough]];
    case typing_state::phase::caps_wait:
        if (tool_caps_on(m) == t.caps_before && t.frames++ < wait_limit(m)) return;
        // A machine that took no notice of CAPS gets the letters as they come for the rest of
        // the line, rather than a CAPS before each one.
        if (tool_caps_on(m) == t.caps_before) t.caps_ignored = true;
        t.caps_held = false;
        t.phase = typing_state::phase::ready;
        break;
    case typing_state::phase::ready:
        // A text's first key waits for the machine to read its keyboard once: what reads it (the
        // character wait or anything else) decides whether a capital needs CAPS.
        if (t.next == 0 && !read && t.frames++ < wait_limit(m)) return;
        break;
    }
    // A tool screen over the machine takes the user's keys; the text waits for it to close.
    if (tools_have_keys(m)) return;
    type_next(m, t, in);
}

bool typing_begin_file(machine& m, const std::string& path) {
    std::string bytes;
    bool cut = false;
    if (const std::string why = typing_read_file(path, &bytes, &cut); !why.empty()) {
        m.typing.notes.push_back(path + ": " + why + "; nothing is typed");
        show_message(m, "!", "CANNOT READ %s", path.c_str());
        return false;
    }
    if (cut) m.typing.notes.push_back(path + ": larger than 1 MB; only its first 1 MB is typed");
    typing_text prepared = typing_prepare(bytes, path);
    for (std::string& note : prepared.notes) m.typing.notes.push_back(std::move(note));
    typing_begin(m, std::move(prepared.text), m.typing.gap);
    return true;
}

} // namespace vexo
