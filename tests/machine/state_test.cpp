// The state file's field lists against the machine's structs, and what the reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/frame.h"
#include "machine/machine.h"
#include "machine/state.h"
#include "machine/state_fields.h"
#include "hw/sio.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/state_slots.h"
#include "base/keys.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"

namespace vexo {
namespace {

// The number of fields of an aggregate: the most initialisers it takes in braces.
struct any_field {
    // Declared without a body, since it is named only inside a requires expression, which checks
    // types and never runs the conversion. Being a template, it can stand as the initialiser of a
    // field of nearly any type.
    template <class T> operator T() const;
};
// Tries T with one more initialiser than the pack A holds, and recurses while that is well formed.
// For a struct of three ints, one, two and three initialisers pass, a fourth does not, and the
// answer is 3. The count is made wholly at compile time.
template <class T, class... A> constexpr std::size_t field_count_of() {
    if constexpr (requires { T{std::declval<A>()..., std::declval<any_field>()}; })
        return field_count_of<T, A..., any_field>();
    else
        return sizeof...(A);
}

// Runs the field list over a value-initialised T with a visitor that counts, so the result is the
// number of fields the list names, whatever they hold.
template <class T> int listed() {
    state_field_counter counter;
    const T value{};
    visit_fields(counter, value);
    return counter.fields;
}

// Every field of every section is saved or skipped by name: a field added to a struct but to
// no list fails here.
TEST(StateFields, EveryListNamesEveryFieldOfItsStruct) {
    struct section {
        const char* name;
        int listed;
        std::size_t fields;
    };
// The type's name is turned into text for the failure trace, and both counts come from the same
// type, so a row cannot compare the list of one struct with the fields of another.
#define SECTION(type)                                                                                        \
    section { #type, listed < type>(), field_count_of < type>() }
    const section sections[] = {
        SECTION(z80_state),         SECTION(port_state),         SECTION(lcd_lit_time),
        SECTION(lcd_state),         SECTION(sio_native_state),   SECTION(sio_link_state),
        SECTION(sio_state),         SECTION(rom_state),          SECTION(console_state),
        SECTION(run_seed_state),    SECTION(key_wait_state),     SECTION(hex_prompt_state),
        SECTION(serial_wait_state), SECTION(service_wait_state), SECTION(tool_input_state),
        SECTION(line_edit_state),   SECTION(hex_field_state),    SECTION(message_box_state),
        SECTION(file_screen_state), SECTION(sio_screen_state),   SECTION(chooser_state),
        SECTION(menu_state),        SECTION(monitor_state),      SECTION(tools_state),
        SECTION(menu_saved_state),  SECTION(boot_state),         SECTION(frame_loop_state),
        SECTION(typing_state),      SECTION(machine_config),
    };
#undef SECTION
    for (const section& s : sections) {
        SCOPED_TRACE(s.name);
        // Without this, a struct counted as having no fields and a list naming none would agree at
        // 0 and pass.
        EXPECT_GT(s.fields, 0u);
        EXPECT_EQ(static_cast<std::size_t>(s.listed), s.fields);
    }
    machine m;
    state_field_counter counter;
    visit_machine(counter, std::as_const(m));
    // Each layer of the machine begins with the one below it, which takes one initialiser.
    const std::size_t machine_fields = field_count_of<hw_machine>() + field_count_of<iocs_machine>() - 1 +
                                 field_count_of<tools_machine>() - 1 + field_count_of<machine>() - 1;
    // The sum counts each layer's own members once. With 5, 4, 3 and 2 initialisers from the
    // lowest layer up, it is 5 + 3 + 2 + 1 = 11. A member that visit_machine leaves out makes its
    // count fall short.
    EXPECT_EQ(static_cast<std::size_t>(counter.fields), machine_fields) << "a section in no part";
    EXPECT_EQ(static_cast<std::size_t>(input_state_field_count()), field_count_of<input_state>());
}

// Gives the tests a machine with some history, so that the saved state is not just that of a fresh
// start. Each of the two keys goes down in one frame and up in the next, four frames in all.
machine busy_machine() {
    machine m;
    m.cpu.iocs_on = 1;
    machine_init(m);
    run_seed_apply(m, 77);
    machine_reset(m);
    power_on_ports(m);
    machine_start(m, run_mode::monitor);
    for (const int key : {key_d, key_1}) {
        frame_input in;
        in.press(key);
        machine_frame(m, in);
        frame_input out;
        out.release(key);
        machine_frame(m, out);
    }
    return m;
}

// The file with its checksum made good again after a change, as a forger would.
std::string resealed(std::string bytes) {
    // The checksum covers all but the last four bytes, which hold it with the lowest byte first:
    // 0x11223344 is stored as 44 33 22 11. The text must be at least four bytes long, or the
    // subtraction wraps. Its length stays the same, so whatever stood in the last four bytes is
    // overwritten.
    const uint32_t crc = state_crc32(std::string_view(bytes).substr(0, bytes.size() - 4));
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
    return bytes;
}

TEST(StateFile, ReadsBackToTheSameBytesAndRunsOn) {
    machine a = busy_machine();
    const std::string saved = state_write(a);
    machine b;
    machine_init(b);
    ASSERT_EQ(state_read(b, saved), "");
    // Compared before any frame runs, so a field lost in reading shows here by itself and not as a
    // later difference in behaviour.
    EXPECT_EQ(state_write(b), saved);
    for (const int key : {key_0, key_0, key_return}) {
        // Both machines get the same presses and releases frame by frame, so a difference
        // afterwards comes from the state they started with.
        for (machine* m : {&a, &b}) {
            frame_input in;
            in.press(key);
            machine_frame(*m, in);
            frame_input out;
            out.release(key);
            machine_frame(*m, out);
        }
    }
    EXPECT_EQ(b.memory, a.memory);
    EXPECT_EQ(b.lcd.lcd_vram, a.lcd.lcd_vram);
    // Equal contents would not tell whose buffer the processor uses, so the pointer itself is
    // checked. It must not come over from the machine that was saved.
    EXPECT_EQ(b.cpu.mem, b.memory.data()) << "bound to its own memory";
}

// A machine whose serial port is a live stream (the pseudo-terminal) is saved with the bytes on
// their way both ways, and read back so.
TEST(StateFile, KeepsTheLiveSerialStream) {
    machine a = busy_machine();
    sio_attach_link(a.sio, "/dev/pts/9");
    const uint8_t line[] = {'h', 'i', '\r'};
    sio_link_give(a.sio, line, sizeof line);
    sio_link_send(a.sio, 'o');
    machine b;
    machine_init(b);
    ASSERT_EQ(state_read(b, state_write(a)), "");
    EXPECT_TRUE(sio_link_on(b.sio));
    EXPECT_EQ(b.sio.link.incoming, a.sio.link.incoming);
    EXPECT_EQ(b.sio.link.outgoing, a.sio.link.outgoing);
}

// Every refusal leaves the machine as it was.
TEST(StateFile, RefusesWhatIsNotWholeSoundAndForThisRun) {
    const machine source = busy_machine();
    const std::string good = state_write(source);
    std::string other_version = good;
    // Only the byte at offset 8 changes. The copy is resealed below, so that the version is what
    // gets it refused and not the checksum.
    other_version[8] = static_cast<char>(state_version + 1);
    machine with_rom = source;
    with_rom.rom.rom_bank_store.assign(rom_bank_size, 0x55);
    with_rom.rom.rom_bank_count = 1;
    // The length is one past the limit, and state_write itself makes the file, so its checksum
    // matches and only a check of the value can refuse it.
    std::string long_stream = state_write([&] {
        machine m = source;
        m.sio.sio_length = sio_buffer_size + 1;
        return m;
    }());
    struct refusal {
        const char* name;
        std::string bytes;
        std::string said;
    };
    // The plain cuts must stop at the checksum. The resealed texts get past it and reach the
    // checks behind it. Resealing the text with one byte more writes the checksum over its new
    // last four bytes, so the old checksum's first byte is left as the surplus.
    const std::vector<refusal> refusals = {
        {"empty", "", "not a vexo state file"},
        {"the header alone", good.substr(0, 16), "checksum"},
        {"cut by one byte", good.substr(0, good.size() - 1), "checksum"},
        {"cut and resealed", resealed(good.substr(0, good.size() / 2)), "damaged: the part ends"},
        {"a byte more", resealed(good + "x"), "damaged: bytes after its last part"},
        {"another version", resealed(other_version), "version " + std::to_string(state_version + 1)},
        {"other ROM images", state_write(with_rom), "made with other ROM images"},
        {"a serial stream past its buffer", long_stream, "the serial stream stands outside its buffer"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        machine m = source;
        machine_init(m);
        const std::string why = state_read(m, r.bytes);
        // Only a part of the message is looked for, so the wording around it may change.
        EXPECT_NE(why.find(r.said), std::string::npos) << why;
        EXPECT_EQ(state_write(m), good);
    }
    // A bit flipped anywhere, header to checksum.
    for (std::size_t at = 0; at < good.size(); at += good.size() / 61) {
        // The step spreads about 61 flips over the file: for 6150 bytes it is 100, giving offsets
        // 0 to 6100. The file must have at least 61 bytes, or the step is 0 and the loop never
        // ends.
        SCOPED_TRACE(at);
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        machine m = source;
        // Any message will do here, since which check answers first may depend on the byte that
        // was hit.
        EXPECT_NE(state_read(m, flipped), "");
        EXPECT_EQ(state_write(m), good);
    }
}

} // namespace
} // namespace vexo
