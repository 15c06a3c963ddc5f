// The registers of the routines performed without ROM, as a program sees them through the real
// binary: a program of our own calls each routine with a known value in every register, stores
// every register after the call, and the RAM image is read back. For each routine the registers
// it gives are checked against what it must give, and those it keeps against what went in; the
// ones it leaves undefined are not looked at.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/images.h"
#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// Registers by name; the pairs hold their byte registers (AF is A and F ...).
enum reg { A, F, B, C, D, E, H, L, IX, IY, AF_alt, BC_alt, DE_alt, HL_alt, reg_count };
const char* const reg_names[] = {"A", "F",  "B",  "C",   "D",   "E",   "H",
                                 "L", "IX", "IY", "AF'", "BC'", "DE'", "HL'"};

using reg_values = std::map<reg, int>;

struct routine_case {
    const char* name;
    uint16_t address;
    reg_values in;               // on top of the marked values below
    reg_values out;              // what it gives
    std::vector<reg> kept;       // what it leaves as it came
    std::map<int, int> memory{}; // bytes it stores, by address
};

// What every register holds at every call unless a case says otherwise.
const reg_values marked = {{A, 0x5A},        {F, 0xC3},       {B, 0x56},        {C, 0x78},
                           {D, 0x01},        {E, 0x02},       {H, 0x71},        {L, 0x00},
                           {IX, 0xDEF0},     {IY, 0x1357},    {AF_alt, 0x2468}, {BC_alt, 0x3579},
                           {DE_alt, 0x468A}, {HL_alt, 0x579B}};

const std::vector<reg> alternates = {AF_alt, BC_alt, DE_alt, HL_alt};
std::vector<reg> with(std::initializer_list<reg> some, const std::vector<reg>& more = alternates) {
    std::vector<reg> all(some);
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// clang-format off
const std::vector<routine_case> routines = {
    {"BE5F character", 0xBE5F, {{A, 'Q'}, {D, 2}, {E, 3}}, {{B, 0}}, with({D, E, IX, IY})},
    {"BE62 character or space", 0xBE62, {{A, 0x0D}}, {{B, 0}}, with({D, E, IX, IY})},
    {"8440 as BE62", 0x8440, {{A, 'k'}}, {{B, 0}}, with({D, E, IX, IY})},
    {"BE65 rows down", 0xBE65, {{D, 0}, {E, 4}}, {{B, 0}, {C, 0}}, with({IX, IY})},
    {"BFD0 dot columns", 0xBFD0, {{B, 3}, {H, 0x70}, {L, 0x00}, {D, 1}, {E, 5}},
     {{A, 0x11}, {B, 0}, {E, 8}, {H, 0x70}, {L, 0x02}}, with({C, D, IX, IY})},
    {"BD00 dot columns read back", 0xBD00, {{B, 2}, {H, 0x72}, {L, 0x00}, {D, 1}, {E, 5}},
     {{A, 0x11}, {B, 0}, {E, 7}, {H, 0x72}, {L, 0x01}}, with({C, D, IX, IY}), {{0x7200, 0x11}, {0x7201, 0x22}}},
    {"BFEB scroll", 0xBFEB, {}, {{B, 0}}, with({C, D, E, IX, IY})},
    {"BFEE repeated character", 0xBFEE, {{A, '*'}, {B, 3}, {D, 5}, {E, 23}},
     {{A, 0}, {B, 0}, {C, 1}, {D, 5}, {E, 1}}, with({IX, IY})},
    {"BFF1 text", 0xBFF1, {{B, 5}, {H, 0x71}, {L, 0x00}, {D, 0}, {E, 0}},
     {{B, 0}, {C, 0}, {D, 0}, {E, 4}, {H, 0x71}, {L, 0x04}}, with({IX, IY})},
    {"BFF1 scrolling", 0xBFF1, {{B, 5}, {H, 0x71}, {L, 0x00}, {D, 5}, {E, 22}},
     {{B, 0}, {C, 1}, {D, 5}, {E, 2}, {H, 0x71}, {L, 0x04}}, with({IX, IY})},
    {"BE53 no key", 0xBE53, {{F, 0xC3}}, {{A, 0}}, {B, C, D, E, H, L, IX, IY, AF_alt}},
    {"89BE as BE53", 0x89BE, {{F, 0xC3}}, {{A, 0}}, {B, C, D, E, H, L, IX, IY, AF_alt}},
    // A machine starting afresh without ROM has caps lock on: the key of A gives a capital.
    {"BE56 key to character", 0xBE56, {{A, 9}}, {{A, 'A'}, {F, 0x44}}, with({B, C, D, E, H, L, IX, IY})},
    {"F9BD hexadecimal text", 0xF9BD, {{A, 0x3C}, {H, 0x72}, {L, 0x10}}, {},
     with({A, B, C, D, E, H, L, IX, IY}), {{0x7210, '3'}, {0x7211, 'C'}}},
    {"8AAD returns", 0x8AAD, {}, {}, with({A, F, B, C, D, E, H, L, IX, IY})},
    {"BFAF send a byte", 0xBFAF, {{A, 'Z'}}, {}, with({A, B, C, D, E, H, L, IX, IY})},
    {"BFB2 send a text", 0xBFB2, {{H, 0x73}, {L, 0x00}}, {{H, 0x73}, {L, 0x02}}, with({D, E, IX, IY})},
    {"871A serial set-up", 0x871A, {}, {}, with({D, E, IX, IY})},
    {"BCE8 serial open", 0xBCE8, {}, {}, with({D, E, IX, IY})},
    {"BCEB serial close", 0xBCEB, {}, {}, with({D, E, IX, IY})},
    // The routines that wait, in the order the keys come: A, A, A, A, RETURN, RETURN.
    {"BCFD key", 0xBCFD, {}, {{A, 9}}, {B, C, D, E, H, L, IX, IY, AF_alt}},
    {"BCC4 character", 0xBCC4, {}, {{A, 'A'}, {B, 0}}, {D, E, IX, IY, AF_alt}},
    {"BFCD as BCFD", 0xBFCD, {}, {{A, 9}}, {B, C, D, E, H, L, IX, IY, AF_alt}},
    {"BD03 every register", 0xBD03, {}, {}, with({A, F, B, C, D, E, H, L, IX, IY})},
    {"BD09 A prompt, kept", 0xBD09, {}, {{A, 0x5A}}, {F, B, C, D, E, H, L, IX, IY, AF_alt}},
    {"BD0F HL prompt, kept", 0xBD0F, {}, {{A, 0}, {F, 0}, {H, 0x71}, {L, 0x00}}, {B, C, D, E, IX, IY, AF_alt}},
};
// clang-format on

constexpr uint16_t slots = 0x4000; // the registers after call i at slots + 32 i
constexpr int slot_size = 32;

// The program: each routine called in turn, every register stored after it, then RET.
std::vector<uint8_t> contract_program() {
    std::vector<uint8_t> p;
    auto emit = [&](std::initializer_list<int> bytes) {
        for (int b : bytes) p.push_back(static_cast<uint8_t>(b));
    };
    auto word = [](int v) { return std::pair<int, int>{v & 0xFF, v >> 8 & 0xFF}; };
    for (std::size_t i = 0; i < routines.size(); ++i) {
        reg_values r = marked;
        for (const auto& [name, value] : routines[i].in) r[name] = value;
        const auto [bcl, bch] = word(r[BC_alt]);
        const auto [del, deh] = word(r[DE_alt]);
        const auto [hll, hlh] = word(r[HL_alt]);
        const auto [afl, afh] = word(r[AF_alt]);
        emit({0x01, bcl, bch, 0x11, del, deh, 0x21, hll, hlh, 0xD9}); // LD BC / DE / HL, EXX
        emit({0x21, afl, afh, 0xE5, 0xF1, 0x08});     // LD HL,af' / PUSH HL / POP AF / EX AF,AF'
        emit({0xDD, 0x21, r[IX] & 0xFF, r[IX] >> 8}); // LD IX,nn
        emit({0xFD, 0x21, r[IY] & 0xFF, r[IY] >> 8}); // LD IY,nn
        emit({0x01, r[C], r[B], 0x11, r[E], r[D]});   // LD BC,nn / LD DE,nn
        emit({0x21, r[F], r[A], 0xE5, 0xF1});         // LD HL,af / PUSH HL / POP AF
        emit({0x21, r[L], r[H]});                     // LD HL,nn
        emit({0xCD, routines[i].address & 0xFF, routines[i].address >> 8}); // CALL routine
        const int at = slots + slot_size * static_cast<int>(i);
        auto store = [&](std::initializer_list<int> opcode, int offset) {
            emit(opcode);
            emit({(at + offset) & 0xFF, (at + offset) >> 8});
        };
        store({0x22}, 0);       // LD (nn),HL
        store({0xED, 0x53}, 2); // LD (nn),DE
        store({0xED, 0x43}, 4); // LD (nn),BC
        store({0xDD, 0x22}, 6); // LD (nn),IX
        store({0xFD, 0x22}, 8); // LD (nn),IY
        emit({0xF5, 0xE1});     // PUSH AF / POP HL
        store({0x22}, 10);
        store({0xED, 0x73}, 12); // LD (nn),SP
        emit({0xD9});            // EXX
        store({0x22}, 14);
        store({0xED, 0x53}, 16);
        store({0xED, 0x43}, 18);
        emit({0xD9, 0x08, 0xF5, 0xE1}); // EXX / EX AF,AF' / PUSH AF / POP HL
        store({0x22}, 20);
        emit({0x08}); // EX AF,AF'
    }
    emit({0xC9}); // RET
    return p;
}

TEST(RoutineContracts, EachRoutineGivesAndKeepsItsRegisters) {
    VEXO_E2E_WORKSPACE(w);
    std::vector<uint8_t> memory(0x10000, 0);
    const std::vector<uint8_t> code = contract_program();
    std::copy(code.begin(), code.end(), memory.begin() + 0x0100);
    std::string hex = hex_text(memory.data(), 0x0100, static_cast<int>(code.size()));
    hex.resize(hex.size() - std::string(":00000001FF\n").size());
    // The data the routines read: dot columns, a text, a text to send.
    memory[0x7000] = 0x11, memory[0x7001] = 0x22, memory[0x7002] = 0x33;
    for (int i = 0; i < 5; ++i) memory[0x7100 + i] = static_cast<uint8_t>("HELLO"[i]);
    memory[0x7300] = 'H', memory[0x7301] = 'I';
    hex += hex_text(memory.data(), 0x7000, 0x400);
    w.write("contracts.hex", hex);

    const run_result r =
        w.run_headless({"-frames=2000", "-ram_path=ram.txt",
                        "-keys={wait 20}a{wait 20}a{wait 20}a{wait 20}a{wait 20}{return}{wait 20}{return}",
                        "contracts.hex", "100"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    auto byte = [&](int address) { return ram.count(address) ? ram.at(address) : -1; };
    auto stored = [&](int at, reg which) {
        auto pair = [&](int offset) { return byte(at + offset) | byte(at + offset + 1) << 8; };
        switch (which) {
        case A: return byte(at + 11);
        case F: return byte(at + 10);
        case B: return byte(at + 5);
        case C: return byte(at + 4);
        case D: return byte(at + 3);
        case E: return byte(at + 2);
        case H: return byte(at + 1);
        case L: return byte(at + 0);
        case IX: return pair(6);
        case IY: return pair(8);
        case AF_alt: return pair(20);
        case HL_alt: return pair(14);
        case DE_alt: return pair(16);
        case BC_alt: return pair(18);
        default: return -1;
        }
    };
    const int sp = byte(slots + 12) | byte(slots + 13) << 8;
    for (std::size_t i = 0; i < routines.size(); ++i) {
        const routine_case& c = routines[i];
        SCOPED_TRACE(c.name);
        const int at = slots + slot_size * static_cast<int>(i);
        reg_values entry = marked;
        for (const auto& [name, value] : c.in) entry[name] = value;
        for (const auto& [name, value] : c.out)
            EXPECT_EQ(stored(at, name), value) << reg_names[name] << " given";
        for (const reg name : c.kept) EXPECT_EQ(stored(at, name), entry[name]) << reg_names[name] << " kept";
        EXPECT_EQ(byte(at + 12) | byte(at + 13) << 8, sp) << "SP kept";
        for (const auto& [address, value] : c.memory) EXPECT_EQ(byte(address), value) << std::hex << address;
    }
}

} // namespace
} // namespace vexo::e2e
