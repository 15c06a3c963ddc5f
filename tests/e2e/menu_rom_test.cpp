// The system menu's File screen, and a ROM of our own run through the real loading path.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "e2e/e2e.h"
#include "iocs/console.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

// Bytes typed into the monitor's editor go to a file through the menu's Write, are wiped, and
// come back through its Read.
TEST(Menu, FileWriteAndReadRoundTrip) {
    VEXO_E2E_WORKSPACE(w);
    const run_result r =
        w.run_headless({"-frames=1500", "-ram_path=ram.txt",
                        "-keys=E100{return}c93e05{cls}"        // three bytes at 0100
                        "{menu}fw100{return}102{return}dump.hex{return}" // File, Write 0100-0102
                        "{wait 5}{off}"                                  // the menu closes
                        "E100{return}000000{cls}"                        // the bytes wiped
                        "{menu}frdump.hex{return}"});                    // File, Read
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.read("dump.hex"), ":03010000C93E05F0\n:00000001FF\n");
    // The run ends with the File screen still open.
    EXPECT_EQ(w.screen(),
              (lines{"      <<< FILE >>>", "", "  Read  Write", "", "READ OK:0100-0102", "", "CAPS"}));
    std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    EXPECT_EQ(ram[0x0100], 0xC9);
    EXPECT_EQ(ram[0x0101], 0x3E);
    EXPECT_EQ(ram[0x0102], 0x05);
}

// Two characters as the LCD shows them: each glyph's five columns and an empty one.
std::array<uint8_t, 12> picture_of(char first, char second) {
    std::array<uint8_t, 12> bytes{};
    for (int k = 0; k < 5; ++k) {
        bytes[static_cast<std::size_t>(k)] = console_font[static_cast<std::size_t>(first) * 7 + k];
        bytes[static_cast<std::size_t>(6 + k)] = console_font[static_cast<std::size_t>(second) * 7 + k];
    }
    return bytes;
}

// Bank n starts with a routine that points HL at the picture following it.
std::string bank_with_picture(char first, char second, const std::vector<uint8_t>& code_at_0100 = {}) {
    std::string bank(16384, '\0');
    const uint8_t head[] = {
        0x21, 0x04, 0xC0, // LD HL,0C004h
        0xC9,             // RET
    };
    std::memcpy(bank.data(), head, sizeof head);
    const std::array<uint8_t, 12> picture = picture_of(first, second);
    std::memcpy(bank.data() + 4, picture.data(), picture.size());
    if (!code_at_0100.empty()) std::memcpy(bank.data() + 0x100, code_at_0100.data(), code_at_0100.size());
    return bank;
}

// A PC-G850 ROM: it waits for a key interrupt, reads the keyboard, switches to bank 1 for a
// picture, draws it through the LCD controller's ports and switches the machine off.
TEST(Rom, SyntheticRomRunsFromKeyInterruptToPowerOff) {
    VEXO_E2E_WORKSPACE(w);
    std::filesystem::create_directory(w.dir().path() / "rom");
    std::string base(64, '\0');
    const uint8_t reset[] = {0xC3, 0x00, 0x81};     // 0000: JP 8100h
    const uint8_t interrupt[] = {0xC3, 0x40, 0x81}; // 0038: JP 8140h
    std::memcpy(base.data(), reset, 3);
    std::memcpy(base.data() + 0x38, interrupt, 3);
    std::vector<uint8_t> code = {
        // 8100: start
        0x31, 0x00, 0x7F, //       LD   SP,7F00h
        0x3E, 0x01,       //       LD   A,01h
        0xD3, 0x17,       //       OUT  (17h),A     ; interrupts from keys only
        0xED, 0x56,       //       IM   1
        0xFB,             //       EI
        0x76,             // 810A: HALT             ; until a key
        0x18, 0xFD,       //       JR   810Ah
    };
    code.resize(0x40, 0x00);
    const std::vector<uint8_t> handler = {
        // 8140: the key interrupt
        0x3E, 0x01,       //       LD   A,01h
        0xD3, 0x11,       //       OUT  (11h),A     ; strobe keyboard row 0
        0xDB, 0x10,       //       IN   A,(10h)     ; Q is bit 1
        0x32, 0x00, 0x70, //       LD   (7000h),A   ; kept in RAM
        0x3E, 0x01,       //       LD   A,01h
        0xD3, 0x69,       //       OUT  (69h),A     ; bank 1 at C000h
        0xCD, 0x00, 0xC0, //       CALL 0C000h      ; HL = its picture
        0x3E, 0xB0,       //       LD   A,0B0h
        0xD3, 0x40,       //       OUT  (40h),A     ; LCD page 0
        0x3E, 0x00,       //       LD   A,00h
        0xD3, 0x40,       //       OUT  (40h),A     ; column, low half
        0x3E, 0x10,       //       LD   A,10h
        0xD3, 0x40,       //       OUT  (40h),A     ; column, high half
        0x06, 0x0C,       //       LD   B,12
        0x7E,             // 815E: LD   A,(HL)
        0xD3, 0x41,       //       OUT  (41h),A     ; LCD data
        0x23,             //       INC  HL
        0x10, 0xFA,       //       DJNZ 815Eh
        0xAF,             //       XOR  A
        0xD3, 0x1C,       //       OUT  (1Ch),A     ; power flag off
        0xF3,             //       DI
        0x76,             //       HALT             ; the machine switches itself off
    };
    code.insert(code.end(), handler.begin(), handler.end());
    w.write("rom/base.bin", base);
    // Bank 0 holds the code at 8100h and, where bank 1 has "OK", the picture "NO": a bank
    // switch that did not happen shows.
    w.write("rom/rom00.bin", bank_with_picture('N', 'O', code));
    w.write("rom/rom01.bin", bank_with_picture('O', 'K'));

    // Far more frames than it needs: the power-off ends the run.
    const run_result r =
        w.run_headless({"-frames=100000000", "-rom_dir=rom", "-ram_path=ram.txt", "-keys={wait 5}q"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(w.screen(), (lines{"OK", "", "", "", "", "", ""}));
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7000], 0x02);
}

} // namespace
} // namespace vexo::e2e
