// A ROM of our own, loaded from files the way the machine's ROM images are, run frame by
// frame: it takes a key interrupt, scans the keyboard, draws what it read through the model's
// LCD controller ports, switches ROM banks and switches the machine off.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "machine/machine.h"
#include "hw_test.h"
#include "z80_program.h"
#include "frontends/sdl/program.h"

namespace vexo::test {
namespace {

// Where each model's controller is told to draw: the key read at one place, the byte read
// from the switched-in bank at another, through different port groups and controllers.
struct model_case {
    const char* name;
    int model;
    void (*key_place)(z80_program&);
    uint8_t key_data_port;
    int key_index;
    void (*signature_place)(z80_program&);
    uint8_t signature_data_port;
    int signature_index;
};

const model_case model_cases[] = {
    {"PC-E200", 0, [](z80_program& p) { p.out(0x58, 0x40).out(0x58, 0x80); }, // column 0, page 0
     0x5A, 0, [](z80_program& p) { p.out(0x50, 0x40).out(0x50, 0x84); },      // column 0, page 4: right edge
     0x56, 119},
    {"PC-G815", 1, [](z80_program& p) { p.out(0x54, 0x40).out(0x54, 0x80); }, // second controller, column 0
     0x56, 0, [](z80_program& p) { p.out(0x58, 0x40).out(0x58, 0x80); },      // first controller, column 0
     0x5A, 60},
    {"PC-G850", 2,
     [](z80_program& p) { p.out(0x40, 0x00).out(0x40, 0x10).out(0x40, 0xB0); },          // column 0, page 0
     0x41, 0, [](z80_program& p) { p.out(0x40, 0x00).out(0x40, 0x10).out(0x40, 0xB1); }, // page 1
     0x41, 145},
};

constexpr uint16_t flag = 0x7000;      // 1: a key was scanned; 2: gave up waiting
constexpr uint16_t key_seen = 0x7001;  // what the scan read
constexpr uint16_t signature = 0x7002; // first byte of bank 2
constexpr uint16_t ticks = 0x7004;     // timer interrupts taken

// The base image: the reset and interrupt vectors into the code of bank 0.
std::vector<uint8_t> base_image(uint16_t start, uint16_t handler) {
    auto low = [](uint16_t address) { return static_cast<uint8_t>(address); };
    auto high = [](uint16_t address) { return static_cast<uint8_t>(address >> 8); };
    z80_program p(0x0000);
    p.emit({0xC3, low(start), high(start)}); // 0000 JP start
    p.org(0x0038);
    p.emit({0xC3, low(handler), high(handler)}); // 0038 JP isr
    p.org(0x0040);
    return p.link();
}

// Bank 0, seen at 0x8000.
// clang-format off
z80_program bank0_code(const model_case& m) {
    z80_program p(0x8000);
    p.label("start");
    p.emit({0x31, 0x00, 0x7F});                   //            LD SP,7F00h
    p.emit({0xAF,                                 //            XOR A
            0x32, 0x00, 0x70,                     //            LD (flag),A
            0x32, 0x04, 0x70});                   //            LD (ticks),A
    p.out(0x17, 0x05);                            //            irq mask: keys and timer
    p.emit({0xFB});                               //            EI
    p.label("wait");
    p.emit({0x76,                                 // wait:      HALT
            0x3A, 0x00, 0x70,                     //            LD A,(flag)
            0xB7});                               //            OR A
    p.relative(0x28, "wait");                     //            JR Z,wait
    p.emit({0xFE, 0x01});                         //            CP 1
    p.relative(0x20, "off");                      //            JR NZ,off
    p.out(0x19, 0x02);                            //            bank 2 into the window at C000h
    p.emit({0x3A, 0x00, 0xC0,                     //            LD A,(C000h)
            0x32, 0x02, 0x70,                     //            LD (signature),A
            0x47});                               //            LD B,A
    m.signature_place(p);
    p.emit({0x78, 0xD3, m.signature_data_port});  //            LD A,B / OUT (data),A
    p.label("off");
    p.emit({0xAF,                                 // off:       XOR A
            0xD3, 0x1C,                           //            OUT (1Ch),A      power latch cleared
            0xF3,                                 //            DI
            0x76});                               //            HALT             the machine is off

    p.label("isr");
    p.emit({0xF5,                                 // isr:       PUSH AF
            0xC5,                                 //            PUSH BC
            0xDB, 0x16,                           //            IN A,(16h)       the causes
            0x47,                                 //            LD B,A
            0xD3, 0x16,                           //            OUT (16h),A      dismissed
            0xCB, 0x50});                         //            BIT 2,B
    p.relative(0x28, "no_tick");                  //            JR Z,no_tick
    p.emit({0x3A, 0x04, 0x70,                     //            LD A,(ticks)
            0x3C,                                 //            INC A
            0x32, 0x04, 0x70,                     //            LD (ticks),A
            0xFE, 40});                           //            CP 40
    p.relative(0x30, "give_up");                  //            JR NC,give_up    no key for 40 ticks
    p.label("no_tick");
    p.emit({0xCB, 0x40});                         // no_tick:   BIT 0,B
    p.relative(0x28, "done");                     //            JR Z,done
    p.out(0x11, 0x02);                            //            strobe row 1 (A S D F G H J K)
    p.emit({0xDB, 0x10,                           //            IN A,(10h)
            0x32, 0x01, 0x70,                     //            LD (key_seen),A
            0x47});                               //            LD B,A
    m.key_place(p);
    p.emit({0x78, 0xD3, m.key_data_port});        //            LD A,B / OUT (data),A
    p.emit({0x3E, 0x01,                           //            LD A,1
            0x32, 0x00, 0x70});                   //            LD (flag),A
    p.label("done");
    p.emit({0xC1,                                 // done:      POP BC
            0xF1,                                 //            POP AF
            0xFB,                                 //            EI
            0xED, 0x4D});                         //            RETI
    p.label("give_up");
    p.emit({0x3E, 0x02,                           // give_up:   LD A,2
            0x32, 0x00, 0x70});                   //            LD (flag),A
    p.relative(0x18, "done");                     //            JR done
    return p;
}
// clang-format on

// Bank 0 of a ROM that needs no key: it shows bank 1, keeps its first byte, leaves a mark in
// RAM and switches the machine off.
// clang-format off
z80_program boot_and_off_code(const model_case& m) {
    z80_program p(0x8000);
    p.label("start");
    p.emit({0x31, 0x00, 0x7F});                   //            LD SP,7F00h
    p.out(0x19, 0x01);                            //            bank 1 into the window at C000h
    p.emit({0x3A, 0x00, 0xC0,                     //            LD A,(C000h)
            0x32, 0x02, 0x70,                     //            LD (signature),A
            0x47});                               //            LD B,A
    m.signature_place(p);
    p.emit({0x78, 0xD3, m.signature_data_port});  //            LD A,B / OUT (data),A
    p.emit({0x3E, 0x5A,                           //            LD A,5Ah
            0x32, 0x00, 0x70,                     //            LD (flag),A
            0xAF,                                 //            XOR A
            0xD3, 0x1C,                           //            OUT (1Ch),A
            0xF3,                                 //            DI
            0x76});                               //            HALT
    p.label("isr");
    p.emit({0xFB, 0xED, 0x4D});                   // isr:       EI / RETI
    return p;
}
// clang-format on

std::vector<uint8_t> bank_bytes(int bank) {
    std::vector<uint8_t> bytes(rom_bank_size, static_cast<uint8_t>(0xB0 + bank));
    for (int i = 1; i < rom_bank_size; i += 97)
        bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * (bank + 3));
    return bytes;
}

// Bank 0: the code, then the filler pattern of bank 0.
std::vector<uint8_t> bank0_bytes(const z80_program& code) {
    std::vector<uint8_t> bank0 = bank_bytes(0);
    const std::vector<uint8_t> linked = code.link();
    std::copy(linked.begin(), linked.end(), bank0.begin());
    return bank0;
}

// Base image and three banks in a directory, bank 0 starting with the code.
void write_rom(const std::string& dir, const z80_program& code) {
    std::filesystem::create_directories(dir);
    write_file(dir + "/base.bin", base_image(code.address_of("start"), code.address_of("isr")));
    write_file(dir + "/rom00.bin", bank0_bytes(code));
    write_file(dir + "/rom01.bin", bank_bytes(1));
    write_file(dir + "/rom02.bin", bank_bytes(2));
}

using rom_run_test = hw_test;

TEST_F(rom_run_test, a_rom_of_our_own_scans_a_key_draws_it_switches_banks_and_powers_off) {
    for (const model_case& c : model_cases) {
        SCOPED_TRACE(c.name);
        restart();
        const std::string dir = scratch_file(std::string("rom-") + c.name);
        const z80_program code = bank0_code(c);
        write_rom(dir, code);
        const std::vector<uint8_t> bank0 = bank0_bytes(code);

        use_model(m, c.model);
        m.config.rom_present = true;
        settings.pace = false;
        ASSERT_EQ(load_rom(m, dir.c_str()), 1);
        ASSERT_EQ(m.rom.rom_bank_count, 3);
        machine_reset(m);
        power_on_ports(m);

        // S (row 1, bit 1) goes down a few frames in and comes up again later.
        input.script = {{scripted_event::wait, 3},
                        {scripted_event::press, 10},
                        {scripted_event::wait, 2},
                        {scripted_event::release, 10}};
        EXPECT_EQ(run_machine(m, run_mode::rom), 0);

        EXPECT_EQ(m.memory[flag], 1) << "the run ended on the key, not by giving up";
        EXPECT_EQ(m.memory[key_seen], 0x02);
        EXPECT_EQ(m.lcd.lcd_vram[static_cast<std::size_t>(c.key_index)], 0x02);
        EXPECT_EQ(m.memory[signature], 0xB2);
        EXPECT_EQ(m.lcd.lcd_vram[static_cast<std::size_t>(c.signature_index)], 0xB2);
        int lit = 0;
        for (uint8_t byte : m.lcd.lcd_vram) lit += byte != 0;
        EXPECT_EQ(lit, 2) << "nothing else was drawn";
        EXPECT_EQ(m.rom.rom_bank, 2);
        const std::vector<uint8_t> bank2 = bank_bytes(2);
        EXPECT_EQ(std::memcmp(&m.memory[0xC000], bank2.data(), rom_bank_size), 0);
        EXPECT_EQ(std::memcmp(&m.memory[0x8000], bank0.data(), rom_bank_size), 0);
        EXPECT_EQ(m.ports.power_flag, 0);
        EXPECT_EQ(m.cpu.iff, 0);
        EXPECT_EQ(m.cpu.halted, 1);
    }
}

// The whole program: vexo copied next to a vexoconfig.txt that names the ROM directory and
// the RAM image; the RAM image holds the ROM's mark after the machine switched itself off.
TEST_F(rom_run_test, the_program_runs_a_configured_rom_and_saves_ram_at_power_off) {
    const char* binary = std::getenv("VEXO_BIN");
    if (binary == nullptr || !std::filesystem::exists(binary)) GTEST_SKIP() << "VEXO_BIN names no program";
    for (const model_case& c : model_cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path home = scratch / c.name;
        std::filesystem::create_directories(home);
        std::filesystem::copy_file(binary, home / "vexo");
        write_rom((home / "rom").string(), boot_and_off_code(c));
        // An earlier run left a byte at 7100h in the RAM image.
        std::ofstream((home / "ram.txt").string()) << ":017100005539\n:00000001FF\n";
        static const char* const machine_names[] = {"e200", "g815", "g850"};
        std::ofstream((home / "vexoconfig.txt").string()) << "# written by the test\n"
                                                          << "machine " << machine_names[c.model] << "\n"
                                                          << "rom_dir ~/rom\n"
                                                          << "ram_path ~/ram.txt   # beside the program\n";

        const std::string command =
            "cd /tmp && SDL_VIDEODRIVER=dummy timeout 60 '" + (home / "vexo").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);

        m.memory.fill(0);
        load_ram_image(m, (home / "ram.txt").string().c_str());
        EXPECT_EQ(m.memory[flag], 0x5A) << "the ROM ran to its power-off";
        EXPECT_EQ(m.memory[signature], 0xB1) << "it read bank 1 through the window";
        EXPECT_EQ(m.memory[0x7100], 0x55) << "the RAM image was loaded at start";
        EXPECT_EQ(m.memory[0x0000], 0x00) << "addresses below 0040h are not saved";
    }
}

} // namespace
} // namespace vexo::test
