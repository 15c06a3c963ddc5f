// Every service driven with random registers and random RAM locations: each access must stay in
// lcd_vram and the address space (the sanitizer build checks the memory; this checks that nothing
// beyond the LCD memory changes).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "support/temp_dir.h"

#include "base/keys.h"
#include "hw/sio.h"
#include "iocs/dispatch.h"
#include "iocs/graphics.h"
#include "iocs/services.h"
#include "iocs_fixture.h"
#include "support/drive.h"

namespace vexo {
using namespace drive; // the waits of the services driven frame by frame
}

namespace vexo {
namespace {

// The services that wait take their keys from the scripted input.
class random_registers : public iocs_test {};

TEST_F(random_registers, services_stay_inside_their_memory) {
    const uint16_t services[] = {0x0030, 0x0038, 0xBCFD, 0xBD09, 0xBD0F, 0xBE53, 0xBE56, 0xBE5F, 0xBE62,
                                 0xBE65, 0xBFD0, 0xBFEB, 0xBFEE, 0xBFF1, 0xC110, 0x93CB, 0x93CD, 0x9490,
                                 0xBB6B, 0xBCC4, 0x8AAD, 0x8440, 0x89BE, 0xBD00, 0xBD03, 0xBFCD, 0xF9BD,
                                 0x871A, 0xBCDF, 0xBCE2, 0xBCE5, 0xBCE8, 0xBCEB, 0xBD15, 0xBFAF, 0xBFB2};
    const uint16_t ram_locations[] = {console_top_page_address, caps_flags_address, key_mode_flags_address,
                                      gr_mode_address, gr_mode_alt_address};
    const uint16_t ram_words[] = {gr_end_x_address, gr_end_y_address, gr_cursor_x_address,
                                  gr_cursor_y_address};
    const std::pair<uint8_t, uint16_t> selectors[] = {
        {2, 0xF892},  {2, 0xF9F8},  {13, 0xC442}, {13, 0xC4A9}, {13, 0xC532}, {13, 0xC595},
        {13, 0xC5FC}, {13, 0xC76E}, {13, 0xFFD6}, {13, 0xC4CB}, {13, 0xFFD9}, {13, 0xFFD3},
        {13, 0xFFD0}, {14, 0xC92E}, {14, 0xFFA3}, {14, 0xCA08}, {14, 0xFFCA}};
    // The registers each routine keeps, whatever it is given: bits of kept_registers' order.
    // (A, F, B, C, D, E, H, L, IX, IY, then the four alternate pairs.)
    constexpr unsigned F = 2, C = 8, D = 16, E = 32, IX = 256, IY = 512,
                       alternates = 1024 | 2048 | 4096 | 8192;
    const std::map<uint16_t, unsigned> kept = {
        {0xF9BD, ~F},
        {0xBFEB, C | D | E | IX | IY | alternates},
        {0xBFEE, IX | IY | alternates},
        {0xBFF1, IX | IY | alternates},
        {0xBFD0, C | D | IX | IY | alternates},
        {0xBD00, C | D | IX | IY | alternates},
        {0xBE5F, D | E | IX | IY | alternates},
        {0xBE62, D | E | IX | IY | alternates},
        {0x8440, D | E | IX | IY | alternates},
        {0xBE65, IX | IY | alternates},
        {0x8AAD, ~0u},
        {0xBD03, ~0u},
        {0x0030, ~0u},
    };
    const auto registers = [](const z80_state& c) {
        return std::array<int, 14>{c.A, c.F,  c.B,  c.C,      c.D,      c.E,      c.H,
                                   c.L, c.IX, c.IY, c.AF_alt, c.BC_alt, c.DE_alt, c.HL_alt};
    };
    std::mt19937 random(20240611);
    const auto byte = [&] { return static_cast<uint8_t>(random()); };
    const auto word = [&] { return static_cast<uint16_t>(random()); };
    // Serial input for the receiving routines: lines of any length up to past their limit, and
    // no end-of-file byte, which would end them early.
    const testing_support::temp_dir dir;
    std::string serial_input;
    while (serial_input.size() < 100000) {
        serial_input.append(random() % 400, static_cast<char>(0x20 + random() % 0x5F));
        serial_input += random() % 2 ? "\r\n" : "\n";
    }
    const std::string serial_path = dir.write("in.bin", serial_input);

    for (int model : {model_e200, model_g815, model_g850}) {
        SCOPED_TRACE(model_name(model));
        restart();
        use_model(m, model);
        ASSERT_GT(sio_open_input(m.sio, serial_path.c_str()), 0);
        for (uint8_t& b : m.memory)
            b = byte();
        for (const uint16_t service : services) {
            SCOPED_TRACE(testing::Message() << std::hex << service);
            for (int round = 0; round < 400; ++round) {
                for (uint16_t address : ram_locations)
                    m.memory[address] = byte();
                // Extremes often, so lines and boxes run between the coordinate limits.
                for (uint16_t address : ram_words) {
                    const uint16_t value = random() % 4 == 0 ? (random() % 2 ? 0x8000 : 0x7FFF) : word();
                    m.memory[address] = static_cast<uint8_t>(value);
                    m.memory[address + 1u] = static_cast<uint8_t>(value >> 8);
                }
                z80_state cpu{.mem = m.memory.data()};
                cpu.set_af(word());
                cpu.set_bc(word());
                // Mostly a text position, or a dot position for the graphics routines, in range or just past
                // it.
                cpu.set_de(random() % 4 == 0 ? word()
                                             : static_cast<uint16_t>(byte() % 10 << 8 | byte() % 26));
                cpu.set_hl(random() % 4 == 0 ? 0x8000 : word());
                cpu.IX = word();
                cpu.IY = word();
                cpu.SP = word();
                cpu.PC = service;
                // The graphics entries read their selector behind the return address: name a
                // routine of the tables most of the time.
                const uint16_t back =
                    static_cast<uint16_t>(m.memory[cpu.SP] | m.memory[uint16_t(cpu.SP + 1)] << 8);
                if (random() % 8 != 0) {
                    const auto& pick = selectors[random() % std::size(selectors)];
                    m.memory[back] = pick.first;
                    m.memory[uint16_t(back + 1)] = static_cast<uint8_t>(pick.second);
                    m.memory[uint16_t(back + 2)] = static_cast<uint8_t>(pick.second >> 8);
                }
                // Keys for the services that wait: some at random, then return.
                input.script.clear();
                for (int i = static_cast<int>(random() % 4); i > 0; --i)
                    type_keys({static_cast<int>(1 + random() % 80)});
                type_keys({key_return});
                const lcd_state before = m.lcd;
                const std::array<uint8_t, 0x8000> rom = [&] {
                    std::array<uint8_t, 0x8000> copy;
                    std::copy(m.memory.begin() + 0x8000, m.memory.end(), copy.begin());
                    return copy;
                }();
                cpu.AF_alt = word();
                cpu.BC_alt = word();
                cpu.DE_alt = word();
                cpu.HL_alt = word();
                const auto entry = registers(cpu);
                const int cost = drive::dispatch(m, &cpu, service);
                EXPECT_GE(cost, 0);
                if (const auto k = kept.find(service); k != kept.end()) {
                    const auto now = registers(cpu);
                    for (std::size_t r = 0; r < now.size(); ++r) {
                        if (k->second >> r & 1) {
                            EXPECT_EQ(now[r], entry[r]) << "register " << r << " kept";
                        }
                    }
                }
                // Services store as the CPU does: never into the ROM windows.
                EXPECT_TRUE(std::equal(rom.begin(), rom.end(), m.memory.begin() + 0x8000));
                EXPECT_EQ(m.lcd.lcd_column, before.lcd_column);
                EXPECT_EQ(m.lcd.lcd_page, before.lcd_page);
                EXPECT_EQ(m.lcd.lcd_contrast, before.lcd_contrast);
                m.ports.key_matrix = {};
            }
        }
    }
}

} // namespace
} // namespace vexo
