/*
 * Calls the built-in services by address through drive::dispatch and checks what they leave
 * behind: registers, returned cost, screen text, LCD bytes and memory. Most tests mark the
 * registers, copy them into an expected state, change only what the service should change, then
 * compare. Registers a service leaves undefined are still predictable, because reference_draws
 * follows the same generator as m.iocs_seed, so expected draws must be made in the service's own
 * order. Table-driven tests call restart() before each case so that seed, screen and memory do not
 * carry over. The key tests press keys or queue them with type_keys before the service runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/keys.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "iocs/key_chars.h"
#include "iocs/random.h"
#include "iocs/services.h"
#include "iocs_fixture.h"
#include "support/lcd_text.h"
#include "support/drive.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

// Registers with a recognisable value in each, so that any register a service touches shows.
z80_state marked_registers(machine& m) {
    // mem points into the machine's own memory, so a copied state still refers to the same bytes.
    // Comparing memory before and after a call therefore needs a separate copy of m.memory.
    z80_state cpu{.mem = m.memory.data()};
    cpu.set_af(0x1234);
    cpu.set_bc(0x5678);
    cpu.set_de(0x0000);
    cpu.set_hl(0x9ABC);
    cpu.IX = 0xDEF0;
    cpu.IY = 0x1357;
    cpu.AF_alt = 0x2468;
    cpu.BC_alt = 0x3579;
    cpu.DE_alt = 0x468A;
    cpu.HL_alt = 0x579B;
    cpu.SP = 0x7FF0;
    return cpu;
}

// Fixture for the services that need no queued keys. Its marked_registers() hides the free
// function of the same name, hence the qualified call inside.
class services_test : public iocs_test {
  protected:
    z80_state marked_registers() { return vexo::marked_registers(m); }
};

// The services reading or waiting for keys pressed through the host's input.
class services_key_test : public services_test {};

// Fills a row out to the 24 columns that lcd_text_row returns. The text must not exceed 24
// characters: the unsigned subtraction would wrap and ask for an enormous string.
std::string padded(const std::string& text) { return text + std::string(24 - text.size(), ' '); }

// Uses EXPECT rather than ASSERT so that one run lists each register that differs. iff and halted
// are not compared; a test that cares about them has to check them itself, as power_off does.
void expect_registers(const z80_state& got, const z80_state& want) {
    EXPECT_EQ(got.af(), want.af()) << "AF";
    EXPECT_EQ(got.bc(), want.bc()) << "BC";
    EXPECT_EQ(got.de(), want.de()) << "DE";
    EXPECT_EQ(got.hl(), want.hl()) << "HL";
    EXPECT_EQ(got.IX, want.IX) << "IX";
    EXPECT_EQ(got.IY, want.IY) << "IY";
    EXPECT_EQ(got.AF_alt, want.AF_alt) << "AF'";
    EXPECT_EQ(got.BC_alt, want.BC_alt) << "BC'";
    EXPECT_EQ(got.DE_alt, want.DE_alt) << "DE'";
    EXPECT_EQ(got.HL_alt, want.HL_alt) << "HL'";
    EXPECT_EQ(got.SP, want.SP) << "SP";
}

// Each call advances the 32-bit state once and returns its top bits, 16 or 8 of them. The second
// state 0xFFF6FFED thus gives the byte 0xFF, and the third, 0xFFBFFFA2, gives 0xFFBF. Mixing
// widths shows that a byte draw uses up a whole step too.
TEST_F(services_test, generator_starts_from_its_fixed_state) {
    const uint32_t states[] = {0xFFFEFFFC, 0xFFF6FFED, 0xFFBFFFA2, 0xFE61FE2B};
    EXPECT_EQ(iocs_random16(m), states[0] >> 16);
    EXPECT_EQ(iocs_random8(m), states[1] >> 24);
    EXPECT_EQ(iocs_random16(m), states[2] >> 16);
    EXPECT_EQ(iocs_random8(m), states[3] >> 24);
    EXPECT_EQ(m.iocs_seed, states[3]);
}

// The literal values are the first three draws from the start state: AF takes 0xFFFE, C takes 0xFF
// and HL takes 0xFFBF. Unlike the table below, this pins them without going through
// reference_draws. DE is 0 from marked_registers, so the character lands in the top left cell.
TEST_F(services_test, first_character_after_start_up_leaves_the_documented_registers) {
    z80_state cpu = marked_registers();
    cpu.A = 'A';
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBE5F), 1800);
    EXPECT_EQ(cpu.af(), 0xFFFE);
    EXPECT_EQ(cpu.B, 0);
    EXPECT_EQ(cpu.C, 0xFF);
    EXPECT_EQ(cpu.hl(), 0xFFBF);
    EXPECT_EQ(lcd_text_row(m, 0), padded("A"));
}

// The registers each service leaves, with the undefined ones in the order they are drawn.
TEST_F(services_test, exit_registers_and_costs) {
    // One call and its outcome. enter sets the inputs, and leave turns a copy of those entry
    // registers into the expected exit registers. The statements in leave are ordered: each r8()
    // or r16() takes the next value, so swapping two of them changes both expectations.
    struct service_case {
        const char* name;
        uint16_t address;
        std::function<void(z80_state&)> enter;                   // on top of marked_registers
        std::function<void(z80_state&, reference_draws&)> leave; // from the entry registers
        int cost;
        // An empty list checks no rows at all, while padded("") demands a blank row.
        std::vector<std::string> screen; // first rows expected, when given
    };
    // clang-format off
    const service_case cases[] = {
        {"BE5F character", 0xBE5F, [](z80_state& c) { c.A = 'Q'; c.set_de(0x0203); },
         [](z80_state& c, reference_draws& r) { c.set_af(r.r16()); c.B = 0; c.C = r.r8(); c.set_hl(r.r16()); },
         1800, {padded("X"), padded(""), padded("   Q")}},
        {"BE62 control code as a space", 0xBE62, [](z80_state& c) { c.A = 0x0D; c.set_de(0x0000); },
         [](z80_state& c, reference_draws& r) { c.set_af(r.r16()); c.B = 0; c.C = r.r8(); c.set_hl(r.r16()); },
         1800, {padded("")}},
        {"BE62 letter", 0xBE62, [](z80_state& c) { c.A = 'k'; c.set_de(0x0001); },
         [](z80_state& c, reference_draws& r) { c.set_af(r.r16()); c.B = 0; c.C = r.r8(); c.set_hl(r.r16()); },
         1800, {padded("Xk")}},
        {"BE65 rows down", 0xBE65, [](z80_state& c) { c.set_de(0x0004); },
         [](z80_state& c, reference_draws& r) { c.set_af(r.r16()); c.set_bc(0); c.set_de(r.r16()); c.set_hl(r.r16()); },
         5000, {}},
        {"BFD0 dot columns", 0xBFD0, [](z80_state& c) { c.B = 3; c.set_hl(0x7000); c.set_de(0x0105); },
         [](z80_state& c, reference_draws& r) { c.A = 0x11; c.E = 8; c.set_hl(0x7002); c.B = 0; c.F = r.r8(); },
         170 * 3 + 100, {}},
        {"BFEB scroll", 0xBFEB, [](z80_state&) {},
         [](z80_state& c, reference_draws& r) { c.set_af(r.r16()); c.B = 0; c.set_hl(r.r16()); },
         5000, {padded(""), padded("")}},
        {"BFEE repeated character", 0xBFEE, [](z80_state& c) { c.A = '*'; c.B = 4; c.set_de(0x0002); },
         [](z80_state& c, reference_draws& r) { c.E = 5; c.B = 0; c.C = 0; c.A = 0; c.F = r.r8(); c.set_hl(r.r16()); },
         1800 * 4 + 100, {padded("X ****")}},
        {"BFF1 text", 0xBFF1, [](z80_state& c) { c.B = 5; c.set_hl(0x7100); c.set_de(0x0013); },
         [](z80_state& c, reference_draws& r) { c.set_de(0x0017); c.set_hl(0x7104); c.B = 0; c.C = 0; c.set_af(r.r16()); },
         1800 * 5 + 100, {padded("X                  hello")}},
        {"BE53 no key", 0xBE53, [](z80_state& c) { c.F = 0xFF; },
         [](z80_state& c, reference_draws& r) {
             c.A = 0;
             // Carry is clear because no key is down. The other bits come out set whatever is
             // drawn, since 0xFE is ORed in, but the draw must still be made or the three
             // alternate pairs after it would each take the wrong value.
             c.F = static_cast<uint8_t>(0xFE | (r.r8() & 0xFE));
             c.BC_alt = r.r16(); c.DE_alt = r.r16(); c.HL_alt = r.r16();
         },
         30000, {}},
        {"BE56 key to character", 0xBE56, [](z80_state& c) { c.A = 9; },
         [](z80_state& c, reference_draws&) { c.A = 'a'; c.F = 0x44; }, 500, {}},
        {"8440 character as BE62", 0x8440, [](z80_state& c) { c.A = 0x0D; c.set_de(0x0000); },
         [](z80_state& c, reference_draws& r) { c.set_af(r.r16()); c.B = 0; c.C = r.r8(); c.set_hl(r.r16()); },
         1800, {padded("")}},
        {"89BE no key, as BE53", 0x89BE, [](z80_state& c) { c.F = 0xFF; },
         [](z80_state& c, reference_draws& r) {
             c.A = 0;
             // Same draw order as for BE53: one byte for F, then BC', DE' and HL'. B is left
             // alone, as it is drawn only when a key is found.
             c.F = static_cast<uint8_t>(0xFE | (r.r8() & 0xFE));
             c.BC_alt = r.r16(); c.DE_alt = r.r16(); c.HL_alt = r.r16();
         },
         30000, {}},
        {"BD00 dot columns read back", 0xBD00, [](z80_state& c) { c.B = 2; c.set_hl(0x7000); c.set_de(0x0000); },
         [](z80_state& c, reference_draws& r) { c.A = console_font['X' * 7]; c.E = 2; c.set_hl(0x7001); c.B = 0; c.F = r.r8(); },
         170 * 2 + 100, {padded("X")}},
        {"F9BD hexadecimal text", 0xF9BD, [](z80_state& c) { c.A = 0x3C; c.set_hl(0x7200); },
         [](z80_state& c, reference_draws& r) { c.F = r.r8(); },
         500, {}},
        {"C110 power off", 0xC110, [](z80_state&) {}, [](z80_state&, reference_draws&) {}, 0, {}},
    };
    // clang-format on
    for (const service_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The X in the corner shows whether a service spares or overwrites the cell: it survives a
        // character put in row 2, and disappears when a control code is written over it as a
        // space.
        console_put_glyph(m, 0, 0, 'X');
        // First byte of the dot copy at BFD0, which returns it in A; this is the 0x11 that case
        // expects.
        m.memory[0x7000] = 0x11;
        // Source for the BFF1 case: five characters from column 19 end in column 23, so E leaves
        // as 0x17 and HL as 0x7104, both naming the last character rather than the place after it.
        std::memcpy(&m.memory[0x7100], "hello", 5);
        z80_state cpu = marked_registers();
        c.enter(cpu);
        // Copied after enter and before the call, so any register that leave does not touch is
        // required to come back unchanged.
        z80_state want = cpu;
        reference_draws draws;
        c.leave(want, draws);
        EXPECT_EQ(drive::dispatch(m, &cpu, c.address), c.cost);
        expect_registers(cpu, want);
        // Catches a draw too many or too few even when the registers agree, for instance a service
        // that draws a value and then drops it.
        EXPECT_EQ(m.iocs_seed, draws.state) << "the service draws exactly the registers it leaves undefined";
        for (std::size_t row = 0; row < c.screen.size(); ++row)
            EXPECT_EQ(lcd_text_row(m, int(row)), c.screen[row]) << row;
    }
}

// A column of 24 or more, a row of 8 or more, or a zero count makes the call return at once for a
// cost of 100, with no draws and no writes. Both limits are tested at the first refused value;
// column 23 and row 7 are accepted in the tests further down.
TEST_F(services_test, out_of_range_character_calls_do_nothing) {
    struct range_case {
        uint16_t address;
        uint8_t e, d, b;
    };
    // Each entry breaks at least one limit. The last breaks both the column and the row limit with
    // the largest count, so a check made only after the copy began would show in memory.
    const range_case cases[] = {
        {0xBE5F, 24, 0, 1}, {0xBE5F, 0, 8, 1},  {0xBE62, 255, 0, 1}, {0xBE65, 24, 0, 1},
        {0xBE65, 0, 8, 1},  {0xBFD0, 24, 0, 1}, {0xBFD0, 0, 0, 0},   {0xBFEE, 0, 9, 1},
        {0xBFEE, 0, 0, 0},  {0xBFF1, 0, 0, 0},  {0xBFF1, 30, 0, 5},  {0x8440, 24, 0, 1},
        {0xBD00, 24, 0, 1}, {0xBD00, 0, 8, 1},  {0xBD00, 0, 0, 0},   {0xBD00, 200, 200, 255},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.address << " E=" << int(c.e) << " D=" << int(c.d) << " B=" << int(c.b));
        restart();
        m.lcd.lcd_vram.fill(0x5A); // what the reading routine would take
        z80_state cpu = marked_registers();
        cpu.A = 'Z';
        cpu.E = c.e;
        cpu.D = c.d;
        cpu.B = c.b;
        cpu.set_hl(0x7000);
        const z80_state before = cpu;
        // A full copy, so that a stray store at any address is noticed, not just one near HL.
        const auto memory = m.memory;
        EXPECT_EQ(drive::dispatch(m, &cpu, c.address), 100);
        expect_registers(cpu, before);
        // No register is left undefined on this path, so the generator must not have moved.
        EXPECT_EQ(m.iocs_seed, iocs_seed_start);
        EXPECT_TRUE(m.memory == memory) << "memory changed";
        for (int i = 0; i < lcd_vram_size; ++i)
            ASSERT_EQ(m.lcd.lcd_vram[std::size_t(i)], 0x5A) << i;
    }
}

// Rows 6 and 7 exist in lcd_vram but are not shown. The row is added to the top page modulo 8: 3 +
// 7 = 10, which is memory row 2. Each memory row takes 145 bytes, so the digit's second and third
// dot columns are at 2 * 145 + 1 and + 2, and the six visible rows stay blank.
TEST_F(services_test, rows_below_the_visible_six_are_accepted) {
    console_top_page(m) = 3;
    z80_state cpu = marked_registers();
    cpu.A = '1';
    cpu.set_de(0x0700); // row 7, column 0: lcd_vram row 2 with top page 3
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBE5F), 1800);
    EXPECT_EQ(m.lcd.lcd_vram[2 * 145 + 1], 0x42);
    EXPECT_EQ(m.lcd.lcd_vram[2 * 145 + 2], 0x7F);
    EXPECT_EQ(lcd_text_rows(m), std::vector<std::string>(6, padded("")));
}

// The first star fills column 23 of row 5. The second has no room, so the screen scrolls once, and
// the remaining two go to columns 0 and 1. The old bottom row with its star is then row 4, and
// "top" has left the screen. The cost is 1800 * 3 + 100 = 5500: the scroll adds nothing.
TEST_F(services_test, repeated_character_wraps_and_scrolls) {
    console_print_at(m, 0, 0, "top");
    console_print_at(m, 0, 5, "bottom");
    z80_state cpu = marked_registers();
    cpu.A = '*';
    cpu.B = 3;
    cpu.set_de(0x0517); // column 23 of the bottom row
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBFEE), 5500);
    // E is the column of the last star written, not of the next free cell.
    EXPECT_EQ(cpu.E, 1);
    EXPECT_EQ(cpu.D, 5);
    EXPECT_EQ(cpu.C, 1) << "the number of scrolls";
    EXPECT_EQ(lcd_text_row(m, 4), "bottom" + std::string(17, ' ') + "*");
    EXPECT_EQ(lcd_text_row(m, 5), padded("**"));
    EXPECT_EQ(lcd_text_row(m, 0), padded(""));
}

// Thirty characters from the start of the bottom row: 24 fill it, one scroll follows, and six more
// end in column 5. HL stops on the last character read, 0x6000 + 29.
TEST_F(services_test, text_counts_its_scrolls) {
    for (int i = 0; i < 30; ++i)
        m.memory[0x6000 + i] = static_cast<uint8_t>('A' + i % 26);
    z80_state cpu = marked_registers();
    cpu.B = 30;
    cpu.set_hl(0x6000);
    cpu.set_de(0x0500);
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBFF1), 1800 * 30 + 100);
    EXPECT_EQ(cpu.C, 1);
    EXPECT_EQ(cpu.E, 5);
    EXPECT_EQ(cpu.D, 5);
    EXPECT_EQ(cpu.hl(), 0x6000 + 29);
    EXPECT_EQ(lcd_text_row(m, 4), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(lcd_text_row(m, 5), padded("YZABCD"));
}

// The source address is 16 bits wide, so the character after 0xFFFF is read from 0x0000. HL leaves
// as 0x0000 because that is where the last character was.
TEST_F(services_test, text_source_wraps_after_ffff) {
    m.memory[0xFFFF] = 'x';
    m.memory[0x0000] = 'y';
    z80_state cpu = marked_registers();
    cpu.B = 2;
    cpu.set_hl(0xFFFF);
    cpu.set_de(0x0000);
    drive::dispatch(m, &cpu, 0xBFF1);
    EXPECT_EQ(cpu.hl(), 0x0000);
    EXPECT_EQ(lcd_text_row(m, 0), padded("xy"));
}

// With six dots to a cell, column 2 begins at dot 12, so six bytes fill dots 12 to 17 exactly and
// the rest of the row must stay 0. E grows by the number of bytes, 2 + 6 = 8, although only one
// cell was covered.
TEST_F(services_test, dot_columns_land_in_the_cells_of_each_model) {
    use_model(m, model_g815);
    for (int i = 0; i < 6; ++i)
        m.memory[0x7000 + i] = static_cast<uint8_t>(0x81 + i);
    z80_state cpu = marked_registers();
    cpu.B = 6;
    cpu.set_hl(0x7000);
    cpu.set_de(0x0002);
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBFD0), 6 * 170 + 100);
    EXPECT_EQ(cpu.E, 8);
    EXPECT_EQ(cpu.A, 0x81);
    EXPECT_EQ(cpu.hl(), 0x7005);
    for (int x = 0; x < 144; ++x)
        EXPECT_EQ(m.lcd.lcd_vram[std::size_t(x)], x >= 12 && x < 18 ? 0x81 + x - 12 : 0) << x;
}

// This model has five dots to a cell, so column 23 starts at 23 * 5 = 115. Bytes 1 to 5 fill the
// cell, byte 6 lands in the status byte at 120, and bytes 7 to 10 open the next row. Nothing is
// skipped or clipped at the row's end.
TEST_F(services_test, a_long_dot_copy_runs_on_through_the_status_byte_into_the_next_row) {
    use_model(m, model_e200);
    for (int i = 0; i < 10; ++i)
        m.memory[0x7000 + i] = static_cast<uint8_t>(i + 1);
    z80_state cpu = marked_registers();
    cpu.B = 10;
    cpu.set_hl(0x7000);
    cpu.set_de(0x0017); // last column of row 0: dots 115..119, then the status byte, then row 1
    drive::dispatch(m, &cpu, 0xBFD0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m.lcd.lcd_vram[std::size_t(115 + i)], i + 1) << i;
    // The column plus the byte count, 23 + 10, with no reduction to the 24 columns.
    EXPECT_EQ(cpu.E, 33);
}

// The reverse of the dot copy: the same cells, the same run past the row, into memory as the CPU
// stores (the ROM windows take nothing).
TEST_F(services_test, dot_columns_read_back_into_memory) {
    // One call of BD00. first is worked out by hand as memory row * 145 + column * 6, the memory
    // row being (top_page + d) modulo 8. Top page 3, row 2 and column 1 give 5 * 145 + 6.
    struct read_case {
        const char* name;
        uint8_t top_page;
        uint8_t e, d, b;
        uint16_t hl;
        int first; // the lcd_vram byte read first
        // e plus b in eight bits: 23 + 255 = 278 leaves 22.
        uint8_t exit_e;
        // Address of the last byte handled, wrapped to 16 bits. It also advances over addresses
        // that accept no store: four bytes from 0x7FFE end at 0x8001.
        uint16_t exit_hl;
    };
    const read_case cases[] = {
        {"row 0", 0, 2, 0, 6, 0x7000, 12, 8, 0x7005},
        {"a row through the top page", 3, 1, 2, 5, 0x7000, 5 * 145 + 6, 6, 0x7004},
        {"row 7 on from memory row 0", 1, 4, 7, 1, 0x7000, 24, 5, 0x7000},
        {"past the row: the status byte, then the next row", 0, 23, 0, 10, 0x7000, 138, 33, 0x7009},
        {"past the last row, E counting round", 0, 23, 7, 255, 0x6000, 7 * 145 + 138, 22, 0x60FE},
        {"into the ROM window", 0, 0, 0, 4, 0x7FFE, 0, 4, 0x8001},
        {"HL wraps after FFFF", 0, 0, 1, 4, 0xFFFE, 145, 4, 0x0001},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        console_top_page(m) = c.top_page;
        // Since 7 is odd, the pattern repeats only after 256 bytes, so a read that starts a few
        // bytes off or skips the status byte gives different values.
        for (int i = 0; i < lcd_vram_size; ++i)
            m.lcd.lcd_vram[std::size_t(i)] = static_cast<uint8_t>(i * 7 + 1);
        const lcd_state lcd = m.lcd;
        const auto memory = m.memory;
        z80_state cpu = marked_registers();
        cpu.E = c.e;
        cpu.D = c.d;
        cpu.B = c.b;
        cpu.set_hl(c.hl);
        z80_state want = cpu;
        reference_draws draws;
        // A returns the first byte read, not the last.
        want.A = lcd.lcd_vram[std::size_t(c.first)];
        want.E = c.exit_e;
        want.set_hl(c.exit_hl);
        want.B = 0;
        want.F = draws.r8();
        EXPECT_EQ(drive::dispatch(m, &cpu, 0xBD00), 170 * c.b + 100);
        expect_registers(cpu, want);
        EXPECT_EQ(m.iocs_seed, draws.state);
        EXPECT_TRUE(m.lcd.lcd_vram == lcd.lcd_vram) << "the LCD is only read";
        // Starts as the whole memory before the call, so the comparison below also covers the
        // addresses that must not change.
        auto expected = memory;
        for (int k = 0; k < c.b; ++k) {
            const auto at = static_cast<uint16_t>(c.hl + k);
            const int from = c.first + k;
            // Only addresses below 0x8000 take a store; from 0x7FFE, two of four bytes arrive.
            // Reading on past the end of lcd_vram yields 0, which the 255-byte case reaches.
            if (at < 0x8000) expected[at] = from < lcd_vram_size ? lcd.lcd_vram[std::size_t(from)] : 0;
        }
        for (std::size_t a = 0; a < expected.size(); ++a)
            ASSERT_EQ(m.memory[a], expected[a]) << std::hex << a;
    }
}

// Row 3, column 22 starts at dot 132, so the 40 bytes cross the status byte and run into the next
// row. The round trip must preserve all of them.
TEST_F(services_test, dot_columns_written_and_read_back_are_the_same) {
    for (int i = 0; i < 40; ++i)
        m.memory[0x7000 + i] = static_cast<uint8_t>(0xC3 ^ i * 5);
    z80_state cpu = marked_registers();
    cpu.B = 40;
    cpu.set_hl(0x7000);
    cpu.set_de(0x0316);
    drive::dispatch(m, &cpu, 0xBFD0);
    // The first call left B at 0 and moved E and HL, so all the inputs are set again. With B still
    // 0 the second call would read nothing.
    cpu.B = 40;
    cpu.set_hl(0x7100);
    cpu.set_de(0x0316);
    drive::dispatch(m, &cpu, 0xBD00);
    EXPECT_EQ(std::memcmp(&m.memory[0x7000], &m.memory[0x7100], 40), 0);
}

TEST_F(services_test, byte_as_hexadecimal_text) {
    struct hex_case {
        // The high digit goes to HL and the low one to HL + 1, in upper case. Each byte is stored
        // or dropped by its own address: 0x3C at 0x7FFF keeps the '3' and loses the 'C' at 0x8000,
        // while 0xE1 at 0xFFFF loses the 'E' and puts '1' at 0x0000.
        uint8_t a;
        uint16_t hl;
        const char* text; // at HL, HL + 1; '-' where nothing may be stored (a ROM window)
    };
    // Every register but F comes back as it went in.
    const hex_case cases[] = {
        {0x00, 0x7000, "00"}, {0x09, 0x7000, "09"}, {0x0A, 0x7000, "0A"}, {0x9F, 0x7000, "9F"},
        {0xA5, 0x7000, "A5"}, {0xFF, 0x0040, "FF"}, {0x3C, 0x7FFF, "3-"}, {0xE1, 0xFFFF, "-1"},
    };
    for (const hex_case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.a) << " at " << c.hl);
        restart();
        const auto memory = m.memory;
        z80_state cpu = marked_registers();
        cpu.A = c.a;
        cpu.set_hl(c.hl);
        z80_state want = cpu;
        reference_draws draws;
        want.F = draws.r8();
        EXPECT_EQ(drive::dispatch(m, &cpu, 0xF9BD), 500);
        expect_registers(cpu, want);
        auto expected = memory;
        // The cast wraps HL + 1 to 0 after 0xFFFF; without it the index would run past the end of
        // the expected memory.
        for (int k = 0; k < 2; ++k)
            if (c.text[k] != '-') expected[static_cast<uint16_t>(c.hl + k)] = static_cast<uint8_t>(c.text[k]);
        EXPECT_TRUE(m.memory == expected);
    }
}

TEST_F(services_test, moving_rows_down) {
    // Gives each visible row its own letter, a to f, so that a row's content after the move tells
    // where it came from.
    const auto fill_rows = [this] {
        for (int row = 0; row < 6; ++row)
            console_print_at(m, 0, static_cast<uint8_t>(row), "%s", std::string(24, char('a' + row)).c_str());
    };
    const auto cells = [](int n, char c) { return std::string(std::size_t(n), c); };
    fill_rows();
    z80_state cpu = marked_registers();
    // Row 2 is blanked and rows 2 to 4 each move down one, but only 24 - 2 = 22 cells of them. The
    // last two cells of rows 3 to 5 keep their old letters, which is why row 3 reads 22 times c
    // and then "dd".
    cpu.set_de(0x0002); // E = 2: from text row 2, and the moved part is two cells short of the row
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBE65), 5000);
    EXPECT_EQ(lcd_text_row(m, 1), cells(24, 'b'));
    EXPECT_EQ(lcd_text_row(m, 2), padded(""));
    EXPECT_EQ(lcd_text_row(m, 3), cells(22, 'c') + "dd");
    EXPECT_EQ(lcd_text_row(m, 4), cells(22, 'd') + "ee");
    EXPECT_EQ(lcd_text_row(m, 5), cells(22, 'e') + "ff");

    restart();
    fill_rows();
    // The length still depends on E alone, 22 cells, but it now begins at cell 1. Row 3 therefore
    // keeps one old d on each side of the moved c's.
    cpu.set_de(0x0102); // D = 1: the moved part starts one cell in
    drive::dispatch(m, &cpu, 0xBE65);
    EXPECT_EQ(lcd_text_row(m, 2), padded(""));
    EXPECT_EQ(lcd_text_row(m, 3), std::string("d") + cells(22, 'c') + "d");
}

// With a key down, A holds its value, and B is drawn before F, unlike the scan that finds nothing.
// The cost differs by model, 18000 or 30000, and is the same for both entries of the PC-G850.
TEST_F(services_key_test, key_scan_service_reports_a_key_in_carry_and_costs_by_model) {
    struct scan_case {
        int model;
        uint16_t address;
        int cost;
    };
    const scan_case cases[] = {
        {model_e200, 0xBE53, 18000},
        {model_g815, 0xBE53, 18000},
        {model_g850, 0xBE53, 30000},
        {model_g850, 0x89BE, 30000},
    };
    for (const scan_case& c : cases) {
        SCOPED_TRACE(testing::Message() << model_name(c.model) << " " << std::hex << c.address);
        restart();
        use_model(m, c.model);
        key_press(m, 13); // g
        z80_state cpu = marked_registers();
        // Carry starts clear, so the expected 1 can only have been set by the service.
        cpu.F = 0x00;
        z80_state want = cpu;
        reference_draws draws;
        want.A = 13;
        want.B = draws.r8();
        want.F = static_cast<uint8_t>(0x01 | (draws.r8() & 0xFE));
        want.BC_alt = draws.r16();
        want.DE_alt = draws.r16();
        want.HL_alt = draws.r16();
        EXPECT_EQ(drive::dispatch(m, &cpu, c.address), c.cost);
        expect_registers(cpu, want);
    }
}

// Bit 1 of the caps flags selects the upper table, for keys up to 0x48; otherwise the lower table
// answers for keys up to 71, and values beyond give 0. With bit 3 of the mode flags set there is
// no lookup: the key value returns in both A and B, and F is 0x10. In the lookup cases B keeps its
// entry value 0x56.
TEST_F(services_test, key_to_character) {
    struct char_case {
        const char* name;
        uint8_t key;
        uint8_t caps;
        uint8_t mode;
        uint8_t want_a, want_b, want_f;
    };
    const char_case cases[] = {
        {"letter", 9, 0, 0, 'a', 0x56, 0x44},
        {"letter with caps lock", 9, 0x02, 0, 'A', 0x56, 0x44},
        {"caps bits other than bit 1 do nothing", 9, 0xFD, 0, 'a', 0x56, 0x44},
        {"digit", 44, 0, 0, '1', 0x56, 0x44},
        {"^ in lower case", 69, 0, 0, 0x5E, 0x56, 0x44},
        {"^ with caps lock", 69, 0x02, 0, 0x3E, 0x56, 0x44},
        {"last key of the lower table", 71, 0, 0, 0xFE, 0x56, 0x44},
        {"past the lower table", 72, 0, 0, 0, 0x56, 0x44},
        {"caps lock up to 0x48", 0x48, 0x02, 0, 0xFE, 0x56, 0x44},
        {"caps lock from 0x49 uses the lower table", 0x49, 0x02, 0, 0, 0x56, 0x44},
        {"shifted key", 0x89, 0, 0, 0, 0x56, 0x44},
        {"largest value", 0xFF, 0x02, 0, 0, 0x56, 0x44},
        {"raw mode", 9, 0x02, 0x08, 9, 9, 0x10},
        {"raw mode shifted", 0x89, 0, 0xFF, 0x89, 0x89, 0x10},
    };
    for (const char_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        m.memory[caps_flags_address] = c.caps;
        m.memory[key_mode_flags_address] = c.mode;
        z80_state cpu = marked_registers();
        cpu.A = c.key;
        EXPECT_EQ(drive::dispatch(m, &cpu, 0xBE56), 500);
        EXPECT_EQ(cpu.A, c.want_a);
        EXPECT_EQ(cpu.B, c.want_b);
        EXPECT_EQ(cpu.F, c.want_f);
        EXPECT_EQ(m.iocs_seed, iocs_seed_start);
    }
}

// The full table is indexed by key value, with 0x80 added for shift: key 2 is Q and 0x82 is '!'.
// The lower table must match it apart from letters, which are 0x20 higher, and key 69, which gives
// 0x5E there instead of 0x3E.
TEST_F(services_test, key_char_tables_follow_the_keyboard) {
    EXPECT_EQ(key_char_table[0], 0);
    EXPECT_EQ(key_char_table[2], 'Q');
    EXPECT_EQ(key_char_table[2 | 0x80], '!');
    EXPECT_EQ(key_char_table[key_return], 0x0D);
    EXPECT_EQ(key_char_table[key_return | 0x80], 0x07);
    EXPECT_EQ(key_char_table[key_on], 0x05);
    EXPECT_EQ(key_char_table[0xD1], 0x05);
    for (int value = 0x53; value <= 0x80; ++value)
        EXPECT_EQ(key_char_table[std::size_t(value)], 0) << value;
    for (int value = 0xD3; value <= 0xFF; ++value)
        EXPECT_EQ(key_char_table[std::size_t(value)], 0) << value;
    for (std::size_t value = 0; value < key_char_lower.size(); ++value) {
        const uint8_t upper = key_char_table[value];
        if (upper >= 'A' && upper <= 'Z') {
            EXPECT_EQ(key_char_lower[value], upper + 0x20) << value;
        } else if (value != 69) {
            EXPECT_EQ(key_char_lower[value], upper) << value;
        }
    }
}

// BCFD and BFCD return the key value, with 0x80 added under shift; BCC4 returns the character, so
// key 57 gives 'P' or, shifted, '@'.
TEST_F(services_key_test, waiting_for_a_key_or_a_character) {
    struct wait_case {
        const char* name;
        int model;
        uint16_t address;
        bool shift;
        int key;
        uint8_t want_a;
    };
    const wait_case cases[] = {
        {"key value", model_e200, 0xBCFD, false, 57, 57},
        {"key value with shift", model_g850, 0xBCFD, true, 57, 57 | 0x80},
        {"character", model_g850, 0xBCC4, false, 57, 'P'},
        {"character with shift", model_g850, 0xBCC4, true, 57, '@'},
        {"key value from the PC-G850's second entry", model_g850, 0xBFCD, false, 30, 30},
        {"the same with shift", model_g850, 0xBFCD, true, 57, 57 | 0x80},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        use_model(m, c.model);
        // Shift goes down before the wait begins and stays down. It only modifies the key and is
        // not itself a held key that has to be let go first.
        if (c.shift) key_press(m, key_shift);
        type_keys({c.key});
        z80_state cpu = marked_registers();
        cpu.F = 0x00;
        z80_state want = cpu;
        reference_draws draws;
        want.A = c.want_a;
        want.F = static_cast<uint8_t>(0x01 | (draws.r8() & 0xFE));
        // This entry also leaves B, C and HL changed. Its two extra draws come between the one for
        // F and those for the alternate pairs, so the block cannot be moved.
        if (c.address == 0xBCC4) {
            want.B = 0;
            want.C = draws.r8();
            want.set_hl(draws.r16());
        }
        want.BC_alt = draws.r16();
        want.DE_alt = draws.r16();
        want.HL_alt = draws.r16();
        EXPECT_EQ(drive::dispatch(m, &cpu, c.address), 100000);
        expect_registers(cpu, want);
    }
}

// A wait that begins with a key down takes the next key only once that key is let go; the CPU
// may not scan between the release and the next press (a service's cost sits out a frame).
TEST_F(services_key_test, key_wait_takes_the_next_key_after_the_held_one) {
    // All changes of a step happen before its single scan, so {-57, 30} means that both fell
    // between two scans. A want of 0 means the wait goes on.
    struct step {
        std::vector<int> changes; // key codes: positive pressed, negative let go, before the scan
        uint8_t want;
    };
    struct wait_case {
        const char* name;
        std::vector<int> held; // down when the wait begins
        std::vector<step> steps;
    };
    const wait_case cases[] = {
        {"nothing held", {}, {{{}, 0}, {{30}, 30}}},
        {"held key still down", {57}, {{{}, 0}, {{}, 0}}},
        {"let go, then the next key", {57}, {{{-57}, 0}, {{30}, 30}}},
        {"let go and the next pressed between two scans", {57}, {{{-57, 30}, 30}}},
        {"the next pressed while the held one is down is held too",
         {57},
         {{{30}, 0}, {{-57}, 0}, {{-30}, 0}, {{11}, 11}}},
        {"ON held, let go and a key pressed between two scans", {key_on}, {{{-key_on, 30}, 30}}},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (int code : c.held) key_press(m, code);
        key_wait_state wait;
        // Must follow the presses above: the keys down at this moment are the ones the wait
        // refuses until they are let go. wait then carries that knowledge from step to step.
        key_wait_begin(m, wait);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            for (int change : c.steps[i].changes) {
                if (change > 0)
                    key_press(m, change);
                else
                    key_release(m, -change);
            }
            EXPECT_EQ(key_wait_step(m, wait), c.steps[i].want);
        }
    }
}

// The first key empties the field and digits then fill it from the left; once it is full, a
// further digit replaces the last. On a byte, 1, 2, 3 goes "1 ", "12", "13" and gives 0x13. Return
// on an empty field keeps the starting value, even though the field shows blanks.
TEST_F(services_key_test, hex_prompt_edits) {
    struct prompt_case {
        const char* name;
        // Bytes to edit, 1 or 2, with two digits for each.
        int size;
        uint16_t start;
        std::vector<int> keys;
        uint16_t want;
        std::string field; // what the field shows at the end
    };
    constexpr int k1 = 44, k2 = 45, k3 = 46, ka = 9, kf = 12, kq = 2, k0 = 36;
    const prompt_case cases[] = {
        {"return at once keeps the value", 1, 0x5A, {key_return}, 0x5A, "5A"},
        {"third digit replaces the second", 1, 0x5A, {k1, k2, k3, key_return}, 0x13, "13"},
        {"one digit", 1, 0x5A, {k3, key_return}, 0x03, "3 "},
        {"cls then return keeps the value", 1, 0x5A, {key_cls, key_return}, 0x5A, "  "},
        {"a non-digit key empties the field and is ignored", 1, 0x5A, {kq, key_return}, 0x5A, "  "},
        {"cls starts again", 1, 0x5A, {k1, key_cls, kf, key_return}, 0x0F, "F "},
        {"letters a to f", 2, 0x1234, {ka, kf, k0, key_return}, 0xAF0, "AF0 "},
        {"a full word", 2, 0x0000, {k1, k2, k3, ka, key_return}, 0x123A, "123A"},
        {"a fifth digit replaces the fourth", 2, 0x0000, {k1, k2, k3, ka, kf, key_return}, 0x123F, "123F"},
        {"word return at once", 2, 0xBEEF, {key_return}, 0xBEEF, "BEEF"},
    };
    for (const prompt_case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (int key : c.keys)
            type_keys({key});
        // Low byte first, as the prompt stores a word. For a byte prompt the second element acts
        // as a guard that must keep its value.
        uint8_t value[2] = {static_cast<uint8_t>(c.start), static_cast<uint8_t>(c.start >> 8)};
        hex_prompt(m, value, c.size, 5, 2);
        EXPECT_EQ(value[0] | (c.size == 2 ? value[1] << 8 : 0), c.want);
        if (c.size == 1) {
            EXPECT_EQ(value[1], c.start >> 8) << "a byte prompt writes one byte";
        }
        EXPECT_EQ(lcd_text_row(m, 2).substr(5, c.field.size()), c.field);
        ASSERT_EQ(input.script.size(), 1u) << "every key but the last release was taken";
    }
}

// BD09 edits A and keeps F; BD0F edits HL and leaves AF at 0. The machine is not restarted in
// between, so the second call continues from the first one's registers and the same
// reference_draws.
TEST_F(services_key_test, prompt_services_edit_a_and_hl_and_clear_the_screen) {
    console_print_at(m, 0, 3, "old text");
    z80_state cpu = marked_registers();
    type_keys({45, 46, key_return}); // 2 3
    reference_draws draws;
    z80_state want = cpu;
    want.A = 0x23;
    want.BC_alt = draws.r16();
    want.DE_alt = draws.r16();
    want.HL_alt = draws.r16();
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBD09), 100000);
    expect_registers(cpu, want);
    EXPECT_EQ(lcd_text_rows(m), std::vector<std::string>(6, padded("")));

    type_keys({12, 12, key_return}); // F F
    want.set_hl(0x00FF);
    want.set_af(0);
    want.BC_alt = draws.r16();
    want.DE_alt = draws.r16();
    want.HL_alt = draws.r16();
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xBD0F), 100000);
    expect_registers(cpu, want);
}

// The registers themselves are covered by the C110 case above. This adds the state that
// expect_registers does not see: the power flag drops, interrupts are disabled and the CPU is
// halted, starting from values that would show a missing change.
TEST_F(services_test, power_off) {
    m.ports.power_flag = 1;
    z80_state cpu = marked_registers();
    cpu.iff = 3;
    EXPECT_EQ(drive::dispatch(m, &cpu, 0xC110), 0);
    EXPECT_EQ(m.ports.power_flag, 0);
    EXPECT_EQ(cpu.iff, 0);
    EXPECT_EQ(cpu.halted, 1);
}

} // namespace
} // namespace vexo
