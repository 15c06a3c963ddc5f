// Any value at any port in any order, on every model: memory stays where it belongs and the
// registers keep only their bits. Run under the sanitizers, this also checks that no index
// leaves lcd_vram, the bank store or the windows.
#include <cstring>
#include <random>

#include "frontends/sdl/input.h"
#include "hw_test.h"

namespace vexo::test {
namespace {

// Drives one machine with random port reads and writes, key presses and releases, and moving CPU
// time, then checks that registers, ROM windows and RAM stay within bounds. The helpers choose
// ports and fill banks from one shared generator, so adding or reordering a draw changes every
// step after it.
class random_ports_test : public hw_test {
  protected:
    // The fixed seed repeats the same sequence each run, so a failing step can be reached again.
    std::mt19937 random{12345};

    // Yields 0 to n - 1; n must be at least 1, or the distribution's range is invalid.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Both windows start out showing bank 0, which the window checks accept from the first step.
    // With a count of 0 the store is empty and the windows are left alone.
    void give_banks(int count) {
        m.rom.rom_bank_count = count;
        m.rom.rom_bank_store.resize(static_cast<std::size_t>(count) * rom_bank_size);
        for (auto& byte : m.rom.rom_bank_store) byte = static_cast<uint8_t>(below(256));
        if (count > 0) {
            std::memcpy(&m.memory[0x8000], m.rom.rom_bank_store.data(), rom_bank_size);
            std::memcpy(&m.memory[0xC000], m.rom.rom_bank_store.data(), rom_bank_size);
        }
    }

    // Weighted so that eight draws in ten land on the LCD ports or 10h to 1Fh; uniform draws would
    // seldom reach them. For model 2 the LCD range is 40h to 5Fh, for the others 50h to 5Bh.
    uint8_t random_port(int model) {
        switch (below(10)) {
        case 0:
        case 1:
        case 2:
        case 3: // the model's LCD ports
            return static_cast<uint8_t>(model == 2 ? 0x40 + below(32) : 0x50 + below(12));
        case 4:
        case 5:
        case 6:
        case 7: return static_cast<uint8_t>(0x10 + below(16));
        case 8: return static_cast<uint8_t>(0x60 + below(16));
        default: return static_cast<uint8_t>(below(256));
        }
    }

    bool window_is(uint16_t window, const uint8_t* bytes) {
        return std::memcmp(&m.memory[window], bytes, rom_bank_size) == 0;
    }
    // With no banks this is false, so callers ask only when banks is above 0.
    bool shows_a_bank(uint16_t window) {
        for (int bank = 0; bank < m.rom.rom_bank_count; ++bank)
            if (window_is(window, &m.rom.rom_bank_store[static_cast<std::size_t>(bank) * rom_bank_size]))
                return true;
        return false;
    }

    // Each mask names the bits a register may hold: pin_outputs & ~0xC3 is nonzero as soon as one
    // of bits 2 to 5 is set.
    void check_registers() {
        EXPECT_EQ(m.ports.xin_enable & 0x7F, 0);
        EXPECT_EQ(m.ports.pin_outputs & ~0xC3, 0);
        EXPECT_EQ(m.ports.irq_request & ~0x0F, 0);
        EXPECT_EQ(m.ports.latch_1b & ~0x04, 0);
        EXPECT_LE(m.ports.pin_mode, 3);
        EXPECT_LE(m.ports.clock_half, 1);
        // The OR stays at or below 1 only if each of the three latches does.
        EXPECT_LE(m.ports.latch_64 | m.ports.latch_65 | m.ports.latch_66, 1);
        EXPECT_EQ(m.ports.latch_6b & ~0x87, 0);
        EXPECT_LE(m.lcd.lcd_start_page, 7);
        EXPECT_LE(m.lcd.lcd_start_line, 63);
        EXPECT_LE(m.lcd.lcd_contrast, 31);
        EXPECT_LE(m.rom.ex_bank, 7);
    }
};

TEST_F(random_ports_test, every_model_survives_any_port_sequence) {
    const std::string in_path = scratch_file("in.bin");
    const std::string out_path = scratch_file("out.bin");
    std::vector<uint8_t> serial(3000);
    for (auto& byte : serial)
        byte = static_cast<uint8_t>(below(256));
    write_file(in_path, serial);

    for (int model = 0; model < 3; ++model) {
        for (int banks : {0, 1, 3, 16}) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", " << banks << " banks");
            restart();
            use_model(m, model);
            give_banks(banks);
            std::array<uint8_t, 0x8000> ram{};
            for (auto& byte : ram)
                byte = static_cast<uint8_t>(below(256));
            std::memcpy(m.memory.data(), ram.data(), ram.size());
            // Bank counts 1 and 3 run with serial input, 0 and 16 with serial output.
            if (banks % 2)
                sio_open_input(m.sio, in_path.c_str());
            else
                sio_open_output(m.sio, out_path.c_str());
            m.cpu.cycles_left = 150000;
            m.ports.strobe_mark = m.cpu.cycles_left;
            for (int op = 0; op < 60000; ++op) {
                const uint8_t port = random_port(model);
                const auto value = static_cast<uint8_t>(below(256));
                switch (below(8)) {
                case 0:
                case 1:
                case 2: in(port); break;
                case 3: key_press(m, 1 + below(81)); break;
                case 4: key_release(m, 1 + below(81)); break;
                default: out(port, value); break;
                }
                // Time passes unevenly, by 0 to 1499 T-states a step. The count can fall to -6499
                // before the next 150000 are added, so ports are also used in an overrun frame.
                m.cpu.cycles_left -= below(1500);
                if (m.cpu.cycles_left < -5000) {
                    m.cpu.cycles_left += 150000;
                    // The strobe mark moves by the same 150000 as cycles_left, which keeps the
                    // time between them unchanged across the refill.
                    strobe_mark_advance(m.ports, 150000);
                }
                // Comparing 16 banks is slow, so it is done at 61 of the 60000 steps.
                if (op % 997 == 0) {
                    check_registers();
                    if (banks > 0) {
                        // The window at 8000h may show only bank 0 or be filled with 2Dh; the one
                        // at C000h may show any bank or be filled with FFh.
                        EXPECT_TRUE(window_is(0x8000, m.rom.rom_bank_store.data()) ||
                                    window_filled(m, 0x8000, 0x2D));
                        EXPECT_TRUE(shows_a_bank(0xC000) || window_filled(m, 0xC000, 0xFF));
                    }
                }
            }
            check_registers();
            EXPECT_EQ(std::memcmp(m.memory.data(), ram.data(), ram.size()), 0) << "no port writes RAM";
            if (banks == 0) {
                EXPECT_TRUE(window_filled(m, 0x8000, 0) && window_filled(m, 0xC000, 0))
                    << "banking stays inert";
            }
        }
    }
}

} // namespace
} // namespace vexo::test
