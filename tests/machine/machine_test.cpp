/*
 * Brings a machine up step by step and checks what each step leaves in ports, registers and
 * memory: power-on, reset, program start and the loading of Intel HEX programs. The fixture gives
 * each test a fresh machine and a scratch directory, and tests with a table call reset again
 * before each case. Port writes are observed by passing record_write to power_on_ports_through,
 * which fills a list shared by the whole file. That list must be emptied between cases, or one
 * case would be compared with the writes of another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/images.h"
#include "machine/machine.h"
#include "base/model.h"
#include "support/temp_dir.h"
#include "cpu/z80.h"
#include "hw/ports.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// One write as the tests compare it. The defaulted equality lets whole vectors be compared, so a
// wrong order fails just like a wrong value.
struct port_write {
    uint8_t port, value;
    bool operator==(const port_write&) const = default;
};
// Kept outside the fixture because record_write is a free function and is handed only the machine,
// port and value.
std::vector<port_write> recorded;
int record_write(hw_machine&, uint8_t port, uint8_t value) {
    recorded.push_back({port, value});
    return 0;
}

// Each test works on a machine of its own, m.
class Machine : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { recorded.clear(); }
    // A fresh machine, bound, and no port write recorded, for each case of a table.
    void reset() {
        // The assignment replaces the whole object, so machine_init has to run after it to bind
        // the new state.
        m = machine{};
        machine_init(m);
        recorded.clear();
    }
    temp_dir dir;
    machine m;
};

// The ten writes that begin power-on on each model, in order. Tests also use the size of this list
// as the index where a model's own writes start.
const std::vector<port_write> every_model = {
    {0x11, 0x00}, {0x12, 0x00}, {0x14, 0x00}, {0x15, 0x01}, {0x16, 0xFF},
    {0x17, 0x0F}, {0x18, 0x00}, {0x19, 0x00}, {0x1B, 0x00}, {0x1C, 0x01},
};

// Takes the first list by value, so every_model itself stays unchanged for the next case.
std::vector<port_write> with(std::vector<port_write> first, const std::vector<port_write>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST_F(Machine, PowerOnWritesEachModelsPortsInOrder) {
    // clang-format off
    const std::vector<port_write> g850_tail = {
        {0x40, 0x24}, {0x40, 0x40}, {0x40, 0x80 + 20},
        {0x40, 0xA0}, {0x40, 0xA4}, {0x40, 0xA6}, {0x40, 0xA9}, {0x40, 0xAF}, {0x40, 0xC0}, {0x40, 0x25},
        {0x60, 0x00}, {0x61, 0xFF}, {0x62, 0x00}, {0x64, 0x00}, {0x65, 0x01}, {0x66, 0x01}, {0x67, 0x00},
        {0x6B, 0x04}, {0x6C, 0x00}, {0x6D, 0x00}, {0x6E, 0x04},
    };
    // clang-format on
    struct model_case {
        int model;
        std::vector<port_write> writes;
    } cases[] = {
        {model_e200, with(every_model, {{0x58, 0xC0}})},
        {model_g815, with(every_model, {{0x50, 0xC0}})},
        {model_g850, with(every_model, g850_tail)},
    };
    for (const model_case& c : cases) {
        SCOPED_TRACE(c.model);
        reset();
        select_model(m.config, c.model);
        m.memory[0x790D] = 3; // the console's top page, cleared before the G850 uses it
        // A contrast inside the accepted range, so it is kept and shows up as 0x80 + 20 = 0x94 in
        // the third write of g850_tail.
        m.memory[0x779C] = 20;
        // Starts from a mode other than the expected one, so the check below proves that power-on
        // sets it.
        m.cpu.im = 2;
        power_on_ports_through(m, record_write);
        EXPECT_EQ(recorded, c.writes);
        EXPECT_EQ(m.cpu.im, 1);
        EXPECT_EQ(m.memory[0x790D], 0);
        EXPECT_EQ(m.memory[0x779C], 20);
    }
}

// Values from 7 to 31 are kept. The table holds both ends and their outer neighbours 6 and 32, so
// an off-by-one in either bound fails.
TEST_F(Machine, G850ContrastOutsideItsRangeBecomes15) {
    struct contrast_case {
        uint8_t stored, kept;
    } cases[] = {{0, 15}, {5, 15}, {6, 15}, {7, 7}, {15, 15}, {31, 31}, {32, 15}, {255, 15}};
    for (const contrast_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        // No model is selected after this: the loop relies on a fresh machine being a PC-G850.
        reset();
        m.memory[0x779C] = c.stored;
        power_on_ports_through(m, record_write);
        EXPECT_EQ(m.memory[0x779C], c.kept);
        // Stops here if the list is too short, since the next line indexes it without a check.
        ASSERT_GT(recorded.size(), every_model.size() + 2);
        // Index 10 + 2 = 12 is the third write of the G850's own part. A stored 7 gives 0x87 and a
        // refused 6 gives 0x80 + 15 = 0x8F.
        EXPECT_EQ(recorded[every_model.size() + 2], (port_write{0x40, static_cast<uint8_t>(0x80 + c.kept)}));
    }
    // Other models leave the byte alone.
    reset();
    select_model(m.config, model_e200);
    m.memory[0x779C] = 5;
    power_on_ports(m);
    EXPECT_EQ(m.memory[0x779C], 5);
}

TEST_F(Machine, ResetPutsBackTheBaseImageAndLetsGoOfEveryKey) {
    // Fills well past the 64 bytes of the base image, so the test can tell what reset overwrites
    // from what it must leave.
    for (std::size_t a = 0; a < 0x100; ++a) m.memory[a] = 0x55;
    m.cpu.I = 0x3F;
    m.cpu.PC = 0x1234;
    m.cpu.iff = 3;
    m.ports.key_matrix = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    m.ports.shift_key = 1;
    m.ports.on_key = 0x80;
    m.ports.irq_mask = 0x0F; // port registers are power-on's business, not reset's
    m.boot.reset_request = true;
    machine_reset(m);
    EXPECT_EQ(m.cpu.PC, 0);
    EXPECT_EQ(m.cpu.SP, 0xFFFF);
    EXPECT_EQ(m.cpu.hl(), 0xFFFF);
    EXPECT_EQ(m.cpu.iff, 0);
    EXPECT_EQ(m.cpu.I, 0x3F);
    // Each of the eight restart addresses 0x00, 0x08 to 0x38 holds C9, a RET, so an RST into the
    // base image returns at once.
    for (int vector = 0; vector < 64; ++vector)
        EXPECT_EQ(m.memory[vector], vector % 8 ? 0x00 : 0xC9) << vector;
    EXPECT_EQ(m.memory[0x40], 0x55);
    EXPECT_EQ(m.ports.key_matrix, (std::array<uint8_t, 10>{}));
    EXPECT_EQ(m.ports.shift_key, 0);
    EXPECT_EQ(m.ports.on_key, 0);
    EXPECT_EQ(m.ports.irq_mask, 0x0F);
    EXPECT_FALSE(m.boot.reset_request);

    // Each reset draws a new seed for LD A,R.
    const uint32_t first = m.cpu.r_register_seed;
    // A new seed may by chance equal the first, so single matches are counted and only eight out
    // of eight fail.
    int same = 0;
    for (int i = 0; i < 8; ++i) {
        machine_reset(m);
        same += m.cpu.r_register_seed == first;
    }
    EXPECT_LT(same, 8);
}

TEST_F(Machine, ProgramStartRegisters) {
    m.cpu.I = 0x12;
    m.cpu.AF_alt = 0xABCD;
    prepare_program_start(m, 0x7000);
    // A is 0 and F is 0x44, which on the Z80 means the zero and parity/overflow flags are set.
    EXPECT_EQ(m.cpu.af(), 0x0044);
    EXPECT_EQ(m.cpu.bc(), 0x0000);
    EXPECT_EQ(m.cpu.de(), 0x0000);
    EXPECT_EQ(m.cpu.hl(), 0x0100);
    EXPECT_EQ(m.cpu.IX, 0x7C05);
    EXPECT_EQ(m.cpu.IY, 0x7C03);
    EXPECT_EQ(m.cpu.SP, 0x7FF6);
    EXPECT_EQ(m.cpu.PC, 0x7000);
    EXPECT_EQ(m.cpu.I, 0x12);
    EXPECT_EQ(m.cpu.AF_alt, 0xABCD);
}

// The result is the span from the lowest to the highest loaded address, gaps included: 7000-7002
// and 7010-7011 give 0x12, not 5. Errors give -1, a message in why and no start address. Data that
// runs past 7FFF is only a warning, and the result counts just the part in RAM.
TEST_F(Machine, LoadProgramResults) {
    const std::string end = ":00000001FF\n";
    struct program_case {
        const char* name;
        std::string text;
        int result;
        uint16_t start;
        std::string why; // after the path and ": "
        std::string warning = {}; // after the path and ": "
    } cases[] = {
        {"program", ":03700000C9C9C932\n:0270100001027B\n" + end, 0x12, 0x7000, ""},
        {"only the end record", end, -1, 0xEEEE, "holds no data"},
        {"malformed", ":0370000\n", -1, 0xEEEE, "line 1: record shorter than its length"},
        {"wrong checksum", ":03700000C9C9C932\n:0270100001027C\n" + end, -1, 0xEEEE,
         "line 2: wrong checksum (read 7C, expected 7B)"},
        {"empty", "", -1, 0xEEEE, "holds no data"},
        {"past RAM", ":02900000C9C9DC\n" + end, -1, 0xEEEE, "holds no data below address 8000"},
        {"cut short: no end record", ":03700000C9C9C932\n:0270100001027B\n", -1, 0xEEEE,
         "no end record: the file is cut short"},
        {"across the end of RAM", ":047FFE000102030475\n" + end, 2, 0x7FFE, "",
         "the bytes at 8000-8001 lie above RAM (0000-7FFF) and are not loaded"},
    };
    for (const program_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // A mark that no case loads at, so a failed load can be seen to leave start untouched.
        uint16_t start = 0xEEEE;
        std::string why, warning;
        const std::string path = dir.write("prog.txt", c.text);
        EXPECT_EQ(load_program(m, &start, path.c_str(), &why, &warning), c.result);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(why, c.why.empty() ? "" : path + ": " + c.why);
        EXPECT_EQ(warning, c.warning.empty() ? "" : path + ": " + c.warning);
    }
    // Reads what the last case of the table left in m: 01 02 went to 7FFE-7FFF and 03 04 were
    // dropped. A case added after it would break these two checks.
    EXPECT_EQ(m.memory[0x7FFF], 2);
    EXPECT_EQ(m.memory[0x8000], 0); // only RAM is loaded
    // A null or empty path means no program was asked for, which gives 0 and not the -1 of an
    // error.
    EXPECT_EQ(load_program(m, nullptr, nullptr), 0);
    EXPECT_EQ(load_program(m, nullptr, ""), 0);
    std::string why;
    const std::string missing = dir.file("missing.txt");
    EXPECT_EQ(load_program(m, nullptr, missing.c_str(), &why), -1);
    EXPECT_EQ(why, missing + ": cannot open: No such file or directory");
    EXPECT_EQ(load_program(m, nullptr, dir.path().c_str(), &why), -1);
    EXPECT_EQ(why, dir.path().string() + ": is a directory");
}

TEST_F(Machine, ProgramPathsLongerThan259CharactersAreRefused) {
    // Two real files, one whose path is exactly at the limit and one just past it.
    std::filesystem::path deep = dir.path();
    while (deep.string().size() < 200) deep /= std::string(40, 'd');
    std::filesystem::create_directories(deep);
    const std::string prefix = deep.string() + "/";
    // The name fills what the directory leaves: a prefix of 220 characters gets a name of 39,
    // which makes 259.
    const std::string at_limit = prefix + std::string(program_path_limit - prefix.size(), 'p');
    const std::string past_limit = at_limit + "q";
    for (const std::string& path : {at_limit, past_limit}) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded. Its one data byte gives the result 1 below.
        std::ofstream(path) << ":01700000424D\n:00000001FF\n";
    }
    EXPECT_EQ(load_program(m, nullptr, at_limit.c_str()), 1);
    std::string why;
    // This file exists and is well formed, so only the length of its path can be the reason for
    // the refusal.
    EXPECT_EQ(load_program(m, nullptr, past_limit.c_str(), &why), -1);
    EXPECT_EQ(why, past_limit + ": the path is longer than 259 characters");
}

TEST_F(Machine, ResetAfterLoadingOverwritesTheRestartArea) {
    // The record lies across the end of the base image: 11 22 go to 3E-3F and 33 44 to 40-41. The
    // reset then replaces the first two and keeps the others.
    ASSERT_EQ(load_program(m, nullptr, dir.write("prog.txt", ":04003E001122334414\n:00000001FF\n").c_str()),
              4);
    machine_reset(m);
    EXPECT_EQ(m.memory[0x3E], 0x00);
    EXPECT_EQ(m.memory[0x38], 0xC9);
    EXPECT_EQ(m.memory[0x40], 0x33);
    EXPECT_EQ(m.memory[0x41], 0x44);
}

} // namespace
} // namespace vexo
