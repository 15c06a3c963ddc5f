/*
 * Checks which Z80 addresses iocs_dispatch answers itself, and what the keyboard scan, the
 * interrupt entry and the register displays do. The dispatch tests build a separate z80_state over
 * the memory of the fixture's machine m and pass it in with the entry address. A result of -1
 * leaves the code at that address to run; z80_service_waits means the call is unfinished, and
 * finish_wait then carries it to its final number. Where input.script is filled by hand, the
 * events left in it show when a wait ended.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/keys.h"
#include "iocs/dispatch.h"
#include "iocs/random.h"
#include "iocs_fixture.h"
#include "support/drive.h"
#include "support/lcd_text.h"

namespace vexo {
using namespace drive; // the tools and waits driven frame by frame, as calls that wait
}

namespace vexo {
namespace {

// Both fixtures add nothing to iocs_test; they only split the tests into two suites, the second
// for those in which keys take part.
class dispatch_test : public iocs_test {};
class dispatch_key_test : public iocs_test {};

// Fills a row to the 24 columns that lcd_text_rows is compared with: the 17 characters of "PC=0030
// AF=12 A5" gain 7 spaces. The text must not exceed 24 characters, since the unsigned subtraction
// would wrap and the string constructor throw.
std::string padded(const std::string& text) { return text + std::string(24 - text.size(), ' '); }

TEST_F(dispatch_test, which_addresses_run_natively) {
    struct address_case {
        const char* name;
        int model;
        bool rom;
        uint16_t target;
        // -1 when the code in memory is to run, 100 for a ROM address with no image and no
        // service, otherwise the number the service returns.
        int result;
    };
    // Rows come in groups that change one condition at a time. BB6B on the PC-G850 gives 1000
    // without images but -1 with them, so there the ROM's own code takes over, while 8AAD gives
    // 1500 either way. The same address on another model is plain ROM: 8AAD on the PC-G815 gives
    // 100.
    const address_case cases[] = {
        {"RAM just above the vectors", model_g850, false, 0x0041, -1},
        {"top of RAM", model_g850, false, 0x7FFF, -1},
        {"RAM with ROM images", model_g850, true, 0x4000, -1},
        {"0040", model_g850, false, 0x0040, -1},
        {"restart vector 00", model_e200, false, 0x0000, -1},
        {"restart vector 20", model_g850, false, 0x0020, -1},
        {"restart vector 28", model_g815, true, 0x0028, -1},
        {"missing ROM returns at once", model_e200, false, 0x9000, 100},
        {"first ROM address, missing", model_g850, false, 0x8000, 100},
        {"last ROM address, missing", model_g850, false, 0xFFFF, 100},
        {"ROM code runs with images", model_e200, true, 0x9000, -1},
        {"common service also with images", model_e200, true, 0xBE5F, 1800},
        {"common service on the PC-G815", model_g815, false, 0xBE56, 500},
        {"PC-G850 8AAD", model_g850, false, 0x8AAD, 1500},
        {"PC-G850 8AAD with images", model_g850, true, 0x8AAD, 1500},
        {"8AAD is ROM on the PC-G815", model_g815, false, 0x8AAD, 100},
        {"8AAD is ROM on the PC-E200 with images", model_e200, true, 0x8AAD, -1},
        {"PC-G815 graphics entry, no selector", model_g815, false, 0x9490, 1000},
        {"PC-G815 graphics entry with images", model_g815, true, 0x93CD, -1},
        {"PC-G850 graphics entry 93CB", model_g850, false, 0x93CB, 1000},
        {"PC-G850 graphics entry BB6B", model_g850, false, 0xBB6B, 1000},
        {"PC-G850 graphics entry with images", model_g850, true, 0xBB6B, -1},
        {"9490 is ROM on the PC-G850", model_g850, false, 0x9490, 100},
        {"93CB is ROM on the PC-G815", model_g815, false, 0x93CB, 100},
        {"93CD is ROM on the PC-E200", model_e200, false, 0x93CD, 100},
        {"BCC4 is ROM on the PC-G815", model_g815, false, 0xBCC4, 100},
        {"BCC4 is ROM on the PC-E200 with images", model_e200, true, 0xBCC4, -1},
        {"PC-G850 8440 draws a character", model_g850, false, 0x8440, 1800},
        {"PC-G850 89BE scans the keys", model_g850, false, 0x89BE, 30000},
        {"PC-G850 BD00 with nothing to read", model_g850, false, 0xBD00, 100},
        {"PC-G850 BD03 waits", model_g850, false, 0xBD03, z80_service_waits},
        {"PC-G850 BFCD waits", model_g850, false, 0xBFCD, z80_service_waits},
        {"PC-G850 F9BD", model_g850, false, 0xF9BD, 500},
        {"PC-G850 F9BD with images", model_g850, true, 0xF9BD, 500},
        {"F9BD is ROM on the PC-G815", model_g815, false, 0xF9BD, 100},
        {"BD03 is ROM on the PC-E200 with images", model_e200, true, 0xBD03, -1},
        {"8440 is ROM on the PC-G815 with images", model_g815, true, 0x8440, -1},
    };
    for (const address_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows for BD03 and BFCD stop at z80_service_waits and are never finished, so the next
        // row needs a fresh start.
        restart();
        use_model(m, c.model);
        use_rom(m, c.rom);
        z80_state cpu{.mem = m.memory.data()};
        cpu.SP = 0x7FF0;
        cpu.PC = c.target;
        EXPECT_EQ(iocs_dispatch(m, &cpu, c.target), c.result);
    }
}

TEST_F(dispatch_test, interrupt_entry_is_dismissed_with_interrupts_on) {
    for (bool rom : {false, true}) {
        restart();
        use_rom(m, rom);
        // The mask, halted and iff all start at values other than the expected ones, so that each
        // change shows. The mask goes from 03 to 0F, and iff from 0 to 3, both of its low bits
        // set.
        m.ports.irq_mask = 0x03;
        z80_state cpu{.mem = m.memory.data()};
        cpu.halted = 1;
        cpu.iff = 0;
        EXPECT_EQ(iocs_dispatch(m, &cpu, 0x0038), 1000);
        EXPECT_EQ(cpu.halted, 0);
        EXPECT_EQ(cpu.iff, 3);
        EXPECT_EQ(m.ports.irq_mask, 0x0F);
    }
}

TEST_F(dispatch_key_test, key_scan_values) {
    struct scan_case {
        const char* name;
        std::vector<int> keys;
        uint8_t value;
    };
    // A single key reads as its own number, and shift sets bit 7: 9 becomes 0x89, and 80 (0x50)
    // becomes 0xD0. Several keys read as 82, or 0xD2 with shift, whether or not they share a row.
    // The on key wins over the rest and ignores shift, so it stays 81.
    const scan_case cases[] = {
        {"nothing", {}, 0},
        {"a", {9}, 9},
        {"off, the first key", {key_off}, 1},
        {"cls, the last key", {key_cls}, 80},
        {"shift and a", {key_shift, 9}, 0x89},
        {"shift and cls", {key_shift, key_cls}, 0xD0},
        {"shift alone", {key_shift}, 0},
        {"a and s in one row", {9, 10}, 82},
        {"keys in two rows", {2, 9}, 82},
        {"several keys with shift", {key_shift, 9, 10}, 0xD2},
        {"on", {key_on}, 81},
        {"on with another key", {key_on, 9}, 81},
        {"on with shift", {key_on, key_shift}, 81},
    };
    for (const scan_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys of the row before must be up again: with key 9 still down, the key_off row
        // would read 82 instead of 1.
        restart();
        for (int key : c.keys) key_press(m, key);
        EXPECT_EQ(key_scan(m), c.value);
    }
}

TEST_F(dispatch_key_test, key_wait_waits_for_a_fresh_press) {
    key_press(m, 9); // held from before
    input.script = {
        {scripted_event::press, 10}, // two keys down: still not released
        {scripted_event::release, 9}, {scripted_event::wait, 3},   {scripted_event::release, 10},
        {scripted_event::wait, 2},    {scripted_event::press, 11}, {scripted_event::release, 11},
    };
    // Neither 9 nor 10 counts, because 10 goes down while 9 is still held. Only after both are
    // released is a press, here 11, taken as the answer.
    EXPECT_EQ(key_wait(m), 11);
    // Must be an ASSERT, as front() on an empty script is undefined.
    ASSERT_EQ(input.script.size(), 1u) << "returns as soon as the key is down";
    EXPECT_EQ(input.script.front().kind, scripted_event::release);
}

TEST_F(dispatch_key_test, register_display_shows_the_registers_and_waits_for_a_key) {
    z80_state cpu{.mem = m.memory.data()};
    cpu.set_af(0x12A5);
    cpu.set_bc(0xB0C0);
    cpu.set_de(0xD0E0);
    cpu.set_hl(0x0F1E);
    cpu.IX = 0x1234;
    cpu.IY = 0xFEDC;
    cpu.SP = 0x7FEE;
    cpu.PC = 0x0030;
    // Row 5 lies below the four rows of registers, so this text is gone only if the display clears
    // the rows it does not use.
    console_print_at(m, 0, 5, "left over");
    key_press(m, key_return); // already down when the display appears
    // Key 9 goes down while return is still held and must not end the wait; 30 is the first press
    // after all keys are up. Its release is the one event left over.
    input.script = {
        {scripted_event::press, 9},  {scripted_event::release, key_return}, {scripted_event::release, 9},
        {scripted_event::press, 30}, {scripted_event::release, 30},
    };
    EXPECT_EQ(iocs_dispatch(m, &cpu, 0x0030), z80_service_waits) << "the display waits";
    EXPECT_EQ(finish_wait(m, &cpu), 1000);
    EXPECT_EQ(input.script.size(), 1u) << "only the fresh press ends the wait";
    const std::vector<std::string> want = {
        padded("PC=0030  AF=12 A5"),
        padded("SP=7FEE  BC=B0 C0"),
        padded("IX=1234  DE=D0 E0"),
        padded("IY=FEDC  HL=0F 1E"),
        padded(""),
        padded(""),
    };
    EXPECT_EQ(lcd_text_rows(m), want);
}

TEST_F(dispatch_key_test, full_register_display_shows_every_register_and_changes_none) {
    z80_state cpu{.mem = m.memory.data()};
    cpu.set_af(0x12A5);
    cpu.set_bc(0xB0C0);
    cpu.set_de(0xD0E0);
    cpu.set_hl(0x0F1E);
    cpu.AF_alt = 0x2B4C;
    cpu.BC_alt = 0x3D5E;
    cpu.DE_alt = 0x6F70;
    cpu.HL_alt = 0x8192;
    cpu.IX = 0x1234;
    cpu.IY = 0xFEDC;
    cpu.SP = 0x7FEE;
    cpu.PC = 0xBD03;
    cpu.iff = 3;
    // Longer than the 17 characters of the IX and IY row that replaces it, so a tail would remain
    // if the row were not filled to its end.
    console_print_at(m, 0, 5, "left over on the sixth row");
    type_keys({30});
    // Copied before the dispatch and compared after finish_wait, so a register changed either
    // while drawing or while waiting is caught.
    const z80_state before = cpu;
    EXPECT_EQ(iocs_dispatch(m, &cpu, 0xBD03), z80_service_waits) << "the display waits";
    EXPECT_EQ(finish_wait(m, &cpu), 1000);
    const std::vector<std::string> want = {
        padded("PC=BD03   SP=7FEE"),   padded("AF=12 A5  AF'=2B 4C"), padded("BC=B0 C0  BC'=3D 5E"),
        padded("DE=D0 E0  DE'=6F 70"), padded("HL=0F 1E  HL'=81 92"), padded("IX=1234   IY=FEDC"),
    };
    EXPECT_EQ(lcd_text_rows(m), want);
    EXPECT_EQ(cpu.af(), before.af());
    EXPECT_EQ(cpu.bc(), before.bc());
    EXPECT_EQ(cpu.de(), before.de());
    EXPECT_EQ(cpu.hl(), before.hl());
    EXPECT_EQ(cpu.IX, before.IX);
    EXPECT_EQ(cpu.IY, before.IY);
    EXPECT_EQ(cpu.AF_alt, before.AF_alt);
    EXPECT_EQ(cpu.BC_alt, before.BC_alt);
    EXPECT_EQ(cpu.DE_alt, before.DE_alt);
    EXPECT_EQ(cpu.HL_alt, before.HL_alt);
    EXPECT_EQ(cpu.SP, before.SP);
    EXPECT_EQ(cpu.iff, before.iff);
    EXPECT_EQ(m.iocs_seed, iocs_seed_start) << "nothing is drawn from the generator";
}

} // namespace
} // namespace vexo
