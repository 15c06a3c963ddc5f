// State files through the real program: a run of N frames saved and then continued for M frames
// ends exactly as a run of N + M frames, a seed makes runs repeat, and a state file that is not
// whole and sound, or not for this run, is refused before anything runs.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// The bytes as Intel HEX records from address.
std::string hex_of(const std::vector<uint8_t>& bytes, int address) {
    std::string text;
    char line[64];
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
        const int a = address + static_cast<int>(at);
        int sum = static_cast<int>(n) + (a >> 8) + (a & 0xFF);
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(a));
        text += line;
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "%02X", bytes[at + i]);
            text += line;
            sum += bytes[at + i];
        }
        std::snprintf(line, sizeof line, "%02X\n", static_cast<unsigned>(-sum & 0xFF));
        text += line;
    }
    return text + ":00000001FF\n";
}

// Fills 7000h-77FFh with LD A,R values and the flags the character service leaves undefined,
// a character drawn between each, slowly enough to take some thirty frames, then returns.
// clang-format off
const std::vector<uint8_t> random_program = {
    0x21, 0x00, 0x70, // 0100       LD   HL,7000h
    0xED, 0x5F,       // 0103 loop: LD   A,R
    0x77,             // 0105       LD   (HL),A
    0x23,             // 0106       INC  HL
    0x7D,             // 0107       LD   A,L
    0xE6, 0x0F,       // 0108       AND  0Fh
    0x5F,             // 010A       LD   E,A
    0x16, 0x00,       // 010B       LD   D,0
    0x3E, 0x41,       // 010D       LD   A,'A'
    0xE5,             // 010F       PUSH HL
    0xCD, 0x5F, 0xBE, // 0110       CALL BE5Fh       ; AF from the services' generator
    0xE1,             // 0113       POP  HL
    0xF5,             // 0114       PUSH AF
    0xC1,             // 0115       POP  BC
    0x71,             // 0116       LD   (HL),C
    0x23,             // 0117       INC  HL
    0x06, 0x00,       // 0118       LD   B,0
    0x10, 0xFE,       // 011A wait: DJNZ wait
    0x7C,             // 011C       LD   A,H
    0xFE, 0x78,       // 011D       CP   78h
    0x20, 0xE2,       // 011F       JR   NZ,loop
    0xC9,             // 0121       RET
};

// Four key waits (BCFD), each key value stored from 7000h on, then the final return.
const std::vector<uint8_t> key_program = {
    0x21, 0x00, 0x70, // 0100       LD   HL,7000h
    0x06, 0x04,       // 0103       LD   B,4
    0xC5,             // 0105 next: PUSH BC
    0xE5,             // 0106       PUSH HL
    0xCD, 0xFD, 0xBC, // 0107       CALL BCFDh
    0xE1,             // 010A       POP  HL
    0xC1,             // 010B       POP  BC
    0x77,             // 010C       LD   (HL),A
    0x23,             // 010D       INC  HL
    0x10, 0xF5,       // 010E       DJNZ next
    0xC9,             // 0110       RET
};
// clang-format on

// A PC-G850 ROM of three banks: the timer's interrupt switches to the next bank and notes the
// first byte it shows at C000h, from 7000h on.
void write_timer_rom(const workspace& w) {
    std::filesystem::create_directory(w.dir().path() / "rom");
    std::string base(64, '\0');
    const uint8_t reset[] = {0xC3, 0x00, 0x81};     // 0000: JP 8100h
    const uint8_t interrupt[] = {0xC3, 0x40, 0x81}; // 0038: JP 8140h
    std::memcpy(base.data(), reset, 3);
    std::memcpy(base.data() + 0x38, interrupt, 3);
    w.write("rom/base.bin", base);
    // clang-format off
    const uint8_t start[] = {
        0x31, 0x00, 0x7F, // 8100       LD   SP,7F00h
        0x21, 0x00, 0x70, // 8103       LD   HL,7000h
        0x22, 0xF0, 0x7E, // 8106       LD   (7EF0h),HL  ; where the next byte goes
        0x3E, 0x04,       // 8109       LD   A,04h
        0xD3, 0x17,       // 810B       OUT  (17h),A     ; the timer's interrupt only
        0xED, 0x56,       // 810D       IM   1
        0xFB,             // 810F       EI
        0x76,             // 8110 idle: HALT
        0x18, 0xFD,       // 8111       JR   idle
    };
    const uint8_t handler[] = {
        0xF5,             // 8140       PUSH AF
        0xE5,             // 8141       PUSH HL
        0x3E, 0x04,       // 8142       LD   A,04h
        0xD3, 0x16,       // 8144       OUT  (16h),A     ; the timer's request cleared
        0xDB, 0x19,       // 8146       IN   A,(19h)
        0x3C,             // 8148       INC  A
        0xD3, 0x19,       // 8149       OUT  (19h),A     ; the next bank (modulo three)
        0x3A, 0x00, 0xC0, // 814B       LD   A,(C000h)
        0x2A, 0xF0, 0x7E, // 814E       LD   HL,(7EF0h)
        0x77,             // 8151       LD   (HL),A
        0x23,             // 8152       INC  HL
        0x22, 0xF0, 0x7E, // 8153       LD   (7EF0h),HL
        0xE1,             // 8156       POP  HL
        0xF1,             // 8157       POP  AF
        0xFB,             // 8158       EI
        0xED, 0x4D,       // 8159       RETI
    };
    // clang-format on
    for (int bank = 0; bank < 3; ++bank) {
        std::string bytes(16384, '\0');
        bytes[0] = static_cast<char>(0xA0 + bank);
        if (bank == 0) {
            std::memcpy(bytes.data() + 0x100, start, sizeof start);
            std::memcpy(bytes.data() + 0x140, handler, sizeof handler);
        }
        char name[32];
        std::snprintf(name, sizeof name, "rom/rom%02x.bin", bank);
        w.write(name, bytes);
    }
}

struct split_case {
    const char* name;
    std::vector<std::string> settings; // of the first run, and of the whole one
    int before;                        // frames before the state is saved
    int after;                         // frames after it
    void (*prepare)(const workspace&) = nullptr;
};

TEST(State, SplitRunsEndAsWholeRuns) {
    const std::vector<split_case> cases = {
        {"a program without ROM reading R and calling native services",
         {"-seed=12345", "prog.hex", "100"},
         10,
         40,
         [](const workspace& w) { w.write("prog.hex", hex_of(random_program, 0x100)); }},
        // Split while the service waits with keys of the script still to come.
        {"a program waiting in a key service with a key script pending",
         {"-seed=1", "-keys={wait 4}q{wait 6}w{wait 6}e{wait 6}r", "prog.hex", "100"},
         12,
         60,
         [](const workspace& w) { w.write("prog.hex", hex_of(key_program, 0x100)); }},
        // Split with the command line half typed.
        {"the monitor", {"-seed=2", "-keys=E100{return}3E42{cls}D100{return}"}, 12, 60},
        {"a synthetic ROM with timer interrupts and bank switching",
         {"-seed=3", "-rom_dir=rom"},
         100,
         150,
         write_timer_rom},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(w);
        if (c.prepare) c.prepare(w);
        auto with = [&c](std::vector<std::string> more) {
            more.insert(more.end(), c.settings.begin(), c.settings.end());
            return more;
        };
        const run_result whole = w.run_headless(with(
            {"-frames=" + std::to_string(c.before + c.after), "-ram_path=whole.hex", "-lcd_text=whole.txt"}));
        ASSERT_EQ(whole.status, 0) << describe(whole);
        const run_result first = w.run_headless(
            with({"-frames=" + std::to_string(c.before), "-ram_path=split.hex", "-state_save=run.state"}));
        ASSERT_EQ(first.status, 0) << describe(first);
        ASSERT_TRUE(w.exists("run.state"));
        std::vector<std::string> second = {"-frames=" + std::to_string(c.after), "-ram_path=split.hex",
                                           "-lcd_text=split.txt", "-state_load=run.state"};
        for (const std::string& s : c.settings)
            if (s.rfind("-rom_dir", 0) == 0) second.push_back(s); // the same ROM images
        const run_result rest = w.run_headless(second);
        ASSERT_EQ(rest.status, 0) << describe(rest);
        EXPECT_EQ(w.read("split.hex"), w.read("whole.hex"));
        EXPECT_EQ(w.read("split.txt"), w.read("whole.txt"));
    }
}

// The keys given to the run that loads a state are typed after the state's own.
TEST(State, TheLoadingRunsKeysFollowTheStates) {
    VEXO_E2E_WORKSPACE(w);
    // Saved with "00" of its script still to come.
    ASSERT_EQ(w.run_headless({"-frames=20", "-state_save=run.state", "-keys=D1{wait 30}00"}).status,
              0);
    const run_result r = w.run_headless({"-frames=80", "-state_load=run.state", "-keys={return}{wait 30}"});
    EXPECT_EQ(r.status, 0) << describe(r);
    ASSERT_GE(w.screen().size(), 2u);
    EXPECT_EQ(w.screen()[0], "0100 : 00 00 00 00  ....") << "D1, then the state's 00, then this run's RETURN";
}

TEST(State, TheSameSeedRepeatsARunAndAnotherDoesNot) {
    VEXO_E2E_WORKSPACE(w);
    w.write("prog.hex", hex_of(random_program, 0x100));
    auto ram_with = [&w](const std::string& seed) {
        std::vector<std::string> args = {"-frames=50", "-ram_path=ram.hex", "prog.hex", "100"};
        if (!seed.empty()) args.push_back("-seed=" + seed);
        std::filesystem::remove(w.file("ram.hex"));
        const run_result r = w.run_headless(args);
        EXPECT_EQ(r.status, 0) << describe(r);
        return w.read("ram.hex");
    };
    const std::string first = ram_with("99");
    EXPECT_EQ(ram_with("99"), first);
    EXPECT_NE(ram_with("100"), first);
    EXPECT_NE(ram_with(""), ram_with("")) << "without a seed, each run has a fresh one";
}

// A state that is cut, damaged, of another model or for other ROM images, or not a state at all,
// stops a headless run with status 2, before the RAM image is written.
TEST(State, AFileThatIsNotSoundOrNotForThisRunIsRefused) {
    VEXO_E2E_WORKSPACE(w);
    w.write("prog.hex", hex_of(random_program, 0x100));
    ASSERT_EQ(w.run_headless({"-frames=5", "-state_save=good.state", "prog.hex", "100"}).status, 0);
    const std::string good = w.read("good.state");
    ASSERT_GT(good.size(), 1000u);
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    ASSERT_EQ(w.run_headless({"-frames=5", "-machine=e200", "-state_save=e200.state"}).status, 0);
    struct refusal {
        const char* name;
        std::string bytes;
        std::vector<std::string> settings;
        const char* said;
    };
    const std::string kept = hex_of({1, 2, 3}, 0x100);
    const std::vector<refusal> refusals = {
        {"cut short", good.substr(0, good.size() - 100), {}, "checksum"},
        {"a bit flipped", flipped, {}, "checksum"},
        {"not a state", "hello, world\n", {}, "not a vexo state file"},
        {"of another model", w.read("e200.state"), {}, "made for the PC-E200, this run is a PC-G850"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        w.write("bad.state", r.bytes);
        w.write("ram.hex", kept);
        const run_result run = w.run_headless({"-frames=5", "-ram_path=ram.hex", "-state_load=bad.state"});
        EXPECT_EQ(run.status, 2) << describe(run);
        EXPECT_NE(run.err.find(r.said), std::string::npos) << run.err;
        EXPECT_EQ(w.read("ram.hex"), kept);
    }
    const run_result with_program =
        w.run_headless({"-frames=5", "-state_load=good.state", "prog.hex", "100"});
    EXPECT_EQ(with_program.status, 2) << describe(with_program);
    EXPECT_NE(with_program.err.find("takes no program file or start address"), std::string::npos)
        << with_program.err;
}

} // namespace
} // namespace vexo::e2e
