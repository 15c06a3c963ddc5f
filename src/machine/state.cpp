// State files: the machine written section by section, and read back only when every byte of
// the file is sound and fits this run.
#include "machine/state.h"

#include <algorithm>
#include <cstring>

#include "base/file_write.h"
#include "base/input_file.h"
#include "machine/state_fields.h"

namespace vexo {

namespace {

// Each entry is a byte value taken through eight steps of the reflected polynomial, worked out at
// compile time. Value 0x80 shifts down to 1 in seven steps, and the eighth makes it 0xEDB88320.
constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

constexpr std::size_t header_size = 8 + 4; // magic, version

// Text fields the tools read as C strings end within their buffer.
template <std::size_t N> bool terminated(const std::array<char, N>& text) {
    // A zero must stand somewhere within the N characters; a completely full buffer without one
    // fails.
    return std::find(text.begin(), text.end(), '\0') != text.end();
}

// The counts are tested before the entries, since the searches below run from begin() to begin()
// plus the count and a bad count would lead them out of the array. Entries past the count are not
// looked at.
std::string check_lit(const lcd_lit_time& lit) {
    const auto in_vram = [](uint16_t i) { return i < lcd_vram_size; };
    if (lit.changed_count < 0 || lit.changed_count > lcd_vram_size || lit.partial_count < 0 ||
        lit.partial_count > lcd_vram_size)
        return "the LCD's record counts more bytes than the LCD has";
    if (!std::all_of(lit.changed.begin(), lit.changed.begin() + lit.changed_count, in_vram) ||
        !std::all_of(lit.partial.begin(), lit.partial.begin() + lit.partial_count, in_vram))
        return "the LCD's record names a byte past the LCD";
    return {};
}

std::string check_editor(const line_edit_state& e) {
    if (e.capacity == 0 && e.length == 0 && e.limit == 0) return {}; // never begun
    // Length and limit must stay below the capacity, not merely reach it: a capacity of 16 allows
    // a length of 15 at most.
    if (e.capacity < 1 || e.capacity > line_edit_capacity || e.length >= e.capacity ||
        e.limit >= e.capacity || !terminated(e.text))
        return "a line being typed is longer than its room";
    return {};
}

// The numbers the frame loop and the CPU count with, within what a run makes of them: the loop
// adds a budget to the carry and takes interrupts' costs off the CPU's, so a carry or a budget
// near the ends of its type would overflow (a run never owes a billion T-states), and the
// timer's countdown runs from its period, at most 162 frames (360 frames a second), down to 0.
std::string check_run(const machine& m) {
    // This is half the way to the lowest int32_t, so another 1 << 30 can still be taken off
    // without overflow.
    constexpr int32_t least_cycles = -(1 << 30);
    // The product comes first because 45 / 100 alone is 0 in whole numbers.
    constexpr int longest_timer = 360 * 45 / 100;
    const frame_loop_state& loop = m.loop;
    if (loop.carry < least_cycles || m.cpu.cycles_left < least_cycles)
        return "the CPU owes more T-states than a run can";
    if (loop.timer_period < 0 || loop.timer_period > longest_timer || loop.countdown < 0 ||
        loop.countdown > longest_timer)
        return "the timer counts frames outside its period";
    if (loop.causes < 0 || loop.causes > 0xFF) return "the interrupt causes are not a set of causes";
    const z80_state& cpu = m.cpu;
    if (cpu.im > 2 || cpu.iff > 3 || cpu.halted > 1) return "the CPU's interrupt state is none a Z80 has";
    if (cpu.trace_clock_hz < 0) return "the trace's clock is negative";
    // With no banks loaded the bank number is not judged. A negative count has been refused by
    // check_machine before it calls this.
    if (m.rom.rom_bank_count > 0 && m.rom.rom_bank >= m.rom.rom_bank_count)
        return "the ROM bank shown is past the banks loaded";
    return {};
}

// What the fields cannot say for themselves: counts and places within the buffers they count
// in. A state that passes leaves every index the machine takes from it inside its buffer.
std::string check_machine(const machine& m) {
    if (std::string why = check_lit(m.lcd.lit); !why.empty()) return why;
    // The menu keeps an LCD state of its own, whose record needs the same limits as the live one.
    if (std::string why = check_lit(m.menu_saved.lcd.lit); !why.empty()) return why;
    const sio_state& sio = m.sio;
    if (sio.sio_length < 0 || sio.sio_length > sio_buffer_size || sio.sio_counter < 0 || sio.sio_mode < 0 ||
        sio.sio_mode > sio_mode_link || sio.link.in_step < 0 || sio.link.in_step > 13 || sio.link.out_step < 0 ||
        sio.link.out_step > 9)
        return "the serial stream stands outside its buffer";
    // A position equal to the size is sound: it means every byte has been dealt with.
    if (sio.native.read_at > sio.native.input.size() || sio.native.output_written > sio.native.output.size())
        return "a serial session stands past its bytes";
    if (m.service_wait.prompt.count < 0 || m.service_wait.prompt.count > 4)
        return "a hexadecimal prompt holds more than four digits";
    if (m.rom.rom_bank_count < 0) return "the ROM's bank count is negative";
    const tools_state& t = m.tools;
    for (const line_edit_state* e : {&t.monitor.editor, &t.menu.chooser.editor, &t.menu.file.field.editor})
        if (std::string why = check_editor(*e); !why.empty()) return why;
    if (t.monitor.nibble < 0 || t.monitor.nibble > 31) return "the monitor's cursor is off its lines";
    const chooser_state& c = t.menu.chooser;
    if (!terminated(c.text) || !terminated(t.menu.file.status)) return "a path has no end";
    // The names are offsets into one list of characters. As the list must end in a zero, a C
    // string begun at any offset inside it ends inside it too. An empty list passes only when
    // there are no offsets.
    if (c.top < 0 || c.cur < 0 || (!c.list.empty() && c.list.back() != '\0') ||
        !std::all_of(c.names.begin(), c.names.end(),
                     [&c](int at) { return at >= 0 && static_cast<std::size_t>(at) < c.list.size(); }))
        return "the file list names a place past its names";
    if (m.typing.next > m.typing.text.size()) return "the text being typed is past its end";
    if (std::string why = check_run(m); !why.empty()) return why;
    return {};
}

} // namespace

const char* model_name(int index) {
    // The range is tested first, so machine_model_get is called only with a number from 0 to
    // model_g850.
    return index >= 0 && index <= model_g850 ? machine_model_get(index).name : "another model";
}

// The value is inverted on the way in and again on the way out, so an earlier result can be passed
// as crc to carry on: the CRC of a, passed along with b, gives the CRC of a followed by b.
uint32_t state_crc32(std::string_view bytes, uint32_t crc) {
    crc = ~crc;
    for (const char c : bytes) crc = crc_table[(crc ^ static_cast<uint8_t>(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The order written here is the order state_read expects: header, machine sections, host parts,
// checksum. No table of contents lets a part be found elsewhere.
std::string state_write(const machine& m, const std::vector<state_part>& host_parts) {
    state_writer w;
    w.out.append(state_magic);
    w.number(state_version, 4);
    visit_machine(w, m);
    for (const state_part& part : host_parts) {
        // A host part has the same layout as a machine section, four tag characters and a 32-bit
        // length before its bytes.
        w.out.append(part.tag.data(), 4);
        w.count(part.bytes.size());
        w.out.append(part.bytes);
    }
    // The checksum is worked out before number() appends it, so it covers the header and all the
    // parts but not itself.
    w.number(state_crc32(w.out), 4);
    // w.out is a member, not a local variable, so a plain return would copy the whole text.
    return std::move(w.out);
}

// The tests run from the outside in: magic, version, checksum, fields, then the limits in
// check_machine. The version comes before the checksum so that a file of another version is named
// as such.
std::string state_read(machine& m, std::string_view bytes, std::vector<state_part>* host_parts,
                       const std::vector<state_tag>& host_tags) {
    // The least size is 16 bytes, header and checksum, which keeps the cuts below within the file.
    if (bytes.size() < header_size + 4 || bytes.substr(0, state_magic.size()) != state_magic)
        return "not a vexo state file";
    state_reader head(bytes.substr(state_magic.size(), 4));
    if (const uint64_t version = head.number(4); version != state_version)
        return "a state file of version " + std::to_string(version) + ", this vexo reads version " +
               std::to_string(state_version);
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    state_reader tail(bytes.substr(bytes.size() - 4));
    if (tail.number(4) != state_crc32(body)) return "damaged (its checksum does not match)";

    // Read into a copy, so that a refusal anywhere leaves the machine as it was.
    machine loaded = m;
    state_reader r(body.substr(header_size));
    // Because the copy starts as this run's machine, the model and ROM images in the file are
    // compared with this run's, and fields the lists skip keep their present values.
    visit_machine(r, loaded);
    std::vector<state_part> parts;
    // The host's parts must come in the order of host_tags, each exactly once per tag listed. A
    // failure only leaves the loop; the tests after it turn it into the answer.
    for (const state_tag& tag : host_tags) {
        if (r.failed()) break;
        const std::string_view t = r.bytes(4);
        const std::size_t length = static_cast<std::size_t>(r.number(4));
        if (r.failed()) break;
        if (t != std::string_view(tag.data(), 4)) {
            r.fail("part \"" + std::string(tag.data(), 4) + "\" expected, \"" + state_reader::printable(t) +
                   "\" found");
            break;
        }
        // A length past the end of the file makes bytes() fail and return nothing, and the empty
        // part pushed here is dropped with the rest.
        parts.push_back({tag, std::string(r.bytes(length))});
    }
    // A refusal also counts as failed(), so it must be asked about first, or a sound file for
    // another model would be called damaged.
    if (r.refused()) return r.fault();
    if (r.failed()) return "damaged: " + r.fault();
    // This also catches a host part the caller did not list, which is still unread at this point.
    if (!r.at_end()) return "damaged: bytes after its last part";
    if (const std::string why = check_machine(loaded); !why.empty()) return "damaged: " + why;
    // Nothing below can refuse the file, so m and host_parts change only once everything has
    // passed.
    m = std::move(loaded);
    machine_init(m);
    if (host_parts) *host_parts = std::move(parts);
    return {};
}

std::string state_save_file(const machine& m, const std::string& path,
                            const std::vector<state_part>& host_parts) {
    if (const std::string why = write_file(path.c_str(), state_write(m, host_parts)); !why.empty())
        return "cannot write the state " + path + ": " + why;
    return {};
}

std::string state_load_file(machine& m, const std::string& path, std::vector<state_part>* host_parts,
                            const std::vector<state_tag>& host_tags) {
    std::string problem;
    const input_stream in = open_input_stream(path.c_str(), &problem);
    // An empty problem with no stream is reported as a missing file.
    if (!in) return "cannot read the state " + path + ": " + (problem.empty() ? "no such file" : problem);
    std::string bytes;
    bool over = false;
    const bool read = read_stream(in.get(), state_file_limit, &bytes, &over);
    // The size limit is asked about before the read's result, so an oversized file is named as
    // that whatever read_stream returned.
    if (over) return "the state " + path + " is too large to be one";
    if (!read) return "cannot read the state " + path;
    if (const std::string why = state_read(m, bytes, host_parts, host_tags); !why.empty())
        return "the state " + path + " is refused: " + why;
    return {};
}

} // namespace vexo
