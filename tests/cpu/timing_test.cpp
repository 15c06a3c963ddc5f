// T-states and lengths of every opcode of the five classes, checked against the published Z80
// timings. The published figures are written here as the data sheets give them ("12/7" is
// taken/not taken); the tests derive from them what the tables must hold and what an executed
// instruction must cost, applying exactly this interpreter's deviations.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "cpu/timing.h"
#include "cpu_machine.h"

namespace vexo {
namespace {

using Timing = test::cpu_test;

struct published {
    int taken = 0;     // or the only time
    int not_taken = 0; // conditional instructions
    int length = 0;    // bytes after the byte that selects the class
};

using page = std::array<published, 256>;

// Sixteen rows of sixteen "t" or "t/n" entries ("-" for a prefix byte).
page parse_times(const std::array<const char*, 16>& rows, const std::array<const char*, 16>& lengths) {
    page p{};
    for (int r = 0; r < 16; ++r) {
        std::istringstream times(rows[r]), lens(lengths[r]);
        for (int c = 0; c < 16; ++c) {
            std::string t, l;
            times >> t;
            lens >> l;
            published& e = p[r * 16 + c];
            if (t == "-") {
                e = {0, 0, 1};
                continue;
            }
            auto slash = t.find('/');
            e.taken = std::stoi(t.substr(0, slash));
            e.not_taken = slash == std::string::npos ? e.taken : std::stoi(t.substr(slash + 1));
            e.length = std::stoi(l);
        }
    }
    return p;
}

// clang-format off
page published_plain() {
    return parse_times(
        {
            /* 0X */ "4 10 7 6 4 4 7 4 4 11 7 6 4 4 7 4",
            /* 1X */ "13/8 10 7 6 4 4 7 4 12 11 7 6 4 4 7 4",
            /* 2X */ "12/7 10 16 6 4 4 7 4 12/7 11 16 6 4 4 7 4",
            /* 3X */ "12/7 10 13 6 11 11 10 4 12/7 11 13 6 4 4 7 4",
            /* 4X */ "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
            /* 5X */ "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
            /* 6X */ "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
            /* 7X */ "7 7 7 7 7 7 4 7 4 4 4 4 4 4 7 4",
            /* 8X */ "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
            /* 9X */ "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
            /* AX */ "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
            /* BX */ "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
            /* CX */ "11/5 10 10 10 17/10 11 7 11 11/5 10 10 - 17/10 17 7 11",
            /* DX */ "11/5 10 10 11 17/10 11 7 11 11/5 4 10 11 17/10 - 7 11",
            /* EX */ "11/5 10 10 19 17/10 11 7 11 11/5 4 10 4 17/10 - 7 11",
            /* FX */ "11/5 10 10 4 17/10 11 7 11 11/5 6 10 4 17/10 - 7 11",
        },
        {
            /* 0X */ "1 3 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
            /* 1X */ "2 3 1 1 1 1 2 1 2 1 1 1 1 1 2 1",
            /* 2X */ "2 3 3 1 1 1 2 1 2 1 3 1 1 1 2 1",
            /* 3X */ "2 3 3 1 1 1 2 1 2 1 3 1 1 1 2 1",
            "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
            "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
            "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
            "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
            /* CX */ "1 1 3 3 3 1 2 1 1 1 3 - 3 3 2 1",
            /* DX */ "1 1 3 2 3 1 2 1 1 1 3 2 3 - 2 1",
            /* EX */ "1 1 3 1 3 1 2 1 1 1 3 1 3 - 2 1",
            /* FX */ "1 1 3 1 3 1 2 1 1 1 3 1 3 - 2 1",
        });
}
// clang-format on

page published_cb() {
    page p{};
    for (int op = 0; op < 256; ++op) {
        bool memory = (op & 7) == 6;
        bool bit = (op & 0xC0) == 0x40;
        p[op] = {memory ? (bit ? 12 : 15) : 8, 0, 1};
        p[op].not_taken = p[op].taken;
    }
    return p;
}

// After DD: the documented IX instructions and the undocumented ones on IXh and IXl; every
// other byte is the prefix alone (4) and the plain instruction after it, which this interpreter
// makes a two-byte no-op of 8.
page published_index() {
    page p{};
    for (auto& e : p)
        e = {8, 8, 1};
    auto set = [&](int op, int t, int len) { p[op] = {t, t, len}; };
    for (int op : {0x09, 0x19, 0x29, 0x39})
        set(op, 15, 1);
    set(0x21, 14, 3), set(0x22, 20, 3), set(0x2A, 20, 3), set(0x23, 10, 1), set(0x2B, 10, 1);
    set(0x26, 11, 2), set(0x2E, 11, 2), set(0x34, 23, 2), set(0x35, 23, 2), set(0x36, 19, 3);
    for (int op = 0x40; op < 0xC0; ++op) {
        int dst = op >> 3 & 7, src = op & 7;
        bool ld = op < 0x80;
        if (op == 0x76) continue;
        if ((ld && dst == 6) || src == 6)
            set(op, 19, 2);
        else if ((ld && (dst == 4 || dst == 5)) || src == 4 || src == 5)
            set(op, 8, 1);
    }
    set(0xE1, 14, 1), set(0xE3, 23, 1), set(0xE5, 15, 1), set(0xE9, 8, 1), set(0xF9, 10, 1);
    return p;
}

page published_indexed_bit() {
    page p{};
    for (int op = 0; op < 256; ++op) {
        int t = (op & 0xC0) == 0x40 ? 20 : 23;
        p[op] = {t, t, 3};
    }
    return p;
}

page published_ed() {
    page p{};
    for (auto& e : p)
        e = {8, 8, 1};
    auto set = [&](int op, int t, int len) { p[op] = {t, t, len}; };
    for (int r = 0; r < 8; ++r) {
        int base = 0x40 + r * 8;
        set(base + 0, 12, 1); // IN r,(C); IN F,(C) at 70
        set(base + 1, 12, 1); // OUT (C),r; OUT (C),0 at 71
        set(base + 2, 15, 1); // SBC HL / ADC HL
        set(base + 3, 20, 3); // LD (nn),rr / LD rr,(nn)
        set(base + 4, 8, 1);  // NEG and mirrors
        set(base + 5, 14, 1); // RETN, RETI and mirrors
        set(base + 6, 8, 1);  // IM
    }
    set(0x47, 9, 1), set(0x4F, 9, 1), set(0x57, 9, 1), set(0x5F, 9, 1);
    set(0x67, 18, 1), set(0x6F, 18, 1), set(0x77, 8, 1), set(0x7F, 8, 1);
    for (int op : {0xA0, 0xA1, 0xA2, 0xA3, 0xA8, 0xA9, 0xAA, 0xAB})
        set(op, 16, 1);
    for (int op : {0xB0, 0xB1, 0xB2, 0xB3, 0xB8, 0xB9, 0xBA, 0xBB})
        p[op] = {21, 16, 1};
    return p;
}

const std::array<page, op_class_count>& all_published() {
    static const std::array<page, op_class_count> pages = {
        published_plain(), published_cb(), published_index(), published_indexed_bit(), published_ed()};
    return pages;
}

bool is_block_repeat(int op) { return (op & 0xF4) == 0xB0; }

bool is_retn_mirror(int op) { return (op & 0xC7) == 0x45 && op != 0x45 && op != 0x4D; }

// What this interpreter charges for an executed instruction, from the published figures.
int expected_charge(int cls, int op, bool taken) {
    const published p = all_published()[cls][op];
    int t = taken ? p.taken : p.not_taken;
    switch (cls) {
    case class_plain:
        if (op == 0x76) return 0;           // HALT: the clock stops at it
        if ((op & 0xC7) == 0xC7) return 18; // RST p
        return t;
    case class_cb:
        if (op >= 0x80 && (op & 7) == 6) return 12; // RES/SET b,(HL)
        return t;
    case class_index:
        if ((op & 0xCF) == 0x09) return 10; // ADD IX,rr
        if (op == 0x26 || op == 0x2E) return 12;
        if (op == 0x34 || op == 0x35) return 19;
        return t;
    case class_indexed_bit: return (op & 7) == 6 ? t : 12;
    default:
        if (op == 0x63) return 16;
        if (op == 0x78) return 11;
        if (op == 0x70 || op == 0x71) return 8;
        if (op == 0x45 || op == 0x4D) return 20;
        return t;
    }
}

// What cycle_table must hold: the not-taken time, less the extra the code adds to a taken
// unconditional branch; the deviations; and 0 for block repeats.
int expected_table(int cls, int op) {
    const published p = all_published()[cls][op];
    if (cls == class_plain) {
        if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) return 0;
        if (op == 0x18) return p.taken - timing_extra::relative_taken;
        if (op == 0xC9) return p.taken - timing_extra::return_taken;
        if (op == 0xCD) return p.taken - timing_extra::call_taken;
        if ((op & 0xC7) == 0xC7) return 11;
        if (op == 0x76) return 4;
        return p.not_taken;
    }
    if (cls == class_index && op == 0xCB) return 0;
    if (cls == class_ed) {
        if (is_block_repeat(op)) return 0;
        if (op == 0x45 || op == 0x4D) return 14;
        if (is_retn_mirror(op)) return p.taken - timing_extra::return_taken;
    }
    return expected_charge(cls, op, false);
}

const char* class_names[] = {"plain", "CB", "index", "indexed bit", "ED"};

TEST_F(Timing, CycleTableHoldsThePublishedTimesWithTheDeviations) {
    for (int cls = 0; cls < op_class_count; ++cls)
        for (int op = 0; op < 256; ++op)
            EXPECT_EQ(cycle_table[cls][op], expected_table(cls, op))
                << class_names[cls] << " opcode " << std::hex << op;
}

TEST_F(Timing, LengthTableHoldsThePublishedLengths) {
    const auto& published = all_published();
    for (int cls = 0; cls < op_class_count; ++cls)
        for (int op = 0; op < 256; ++op) {
            // DD CB d op is counted by the indexed-bit class: 1 + 3.
            int expected = cls == class_index && op == 0xCB ? 0 : published[cls][op].length;
            EXPECT_EQ(length_table[cls][op], expected) << class_names[cls] << " opcode " << std::hex << op;
        }
}

// Code for one opcode of a class, and its condition code if it has one (-1 otherwise).
std::vector<uint8_t> code_for(int cls, int op) {
    switch (cls) {
    case class_plain: return {static_cast<uint8_t>(op), 0x00, 0x00, 0x00};
    case class_cb: return {0xCB, static_cast<uint8_t>(op), 0x00, 0x00};
    case class_index: return {0xDD, static_cast<uint8_t>(op), 0x00, 0x00};
    case class_indexed_bit: return {0xDD, 0xCB, 0x00, static_cast<uint8_t>(op)};
    default: return {0xED, static_cast<uint8_t>(op), 0x00, 0x00};
    }
}

int condition_of(int cls, int op) {
    if (cls != class_plain) return -1;
    if (op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) return op >> 3 & 3;
    if ((op & 0xC7) == 0xC0 || (op & 0xC7) == 0xC2 || (op & 0xC7) == 0xC4) return op >> 3 & 7;
    return -1;
}

bool holds(int condition, uint8_t f) {
    static constexpr uint8_t flags[4] = {0x40, 0x01, 0x04, 0x80};
    bool set = (f & flags[condition >> 1]) != 0;
    return (condition & 1) ? set : !set;
}

// Every opcode of every class executed once with all flags clear and once with all set: the
// charge must be the published time, taken or not, with exactly this interpreter's deviations.
TEST_F(Timing, EveryOpcodeIsChargedItsPublishedTime) {
    for (int cls = 0; cls < op_class_count; ++cls) {
        for (int op = 0; op < 256; ++op) {
            if (cls == class_plain && (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD)) continue;
            if (cls == class_index && op == 0xCB) continue; // DD CB: the indexed-bit class
            for (uint8_t f : {uint8_t{0x00}, uint8_t{0xFF}}) {
                SCOPED_TRACE(testing::Message()
                             << class_names[cls] << " opcode " << std::hex << op << " F " << int{f});
                clean_machine();
                cpu_state.F = f;
                cpu_state.set_hl(0x2000), cpu_state.set_de(0x3000), cpu_state.IX = 0x4000,
                                                                    cpu_state.IY = 0x5000;
                // One block transfer; DJNZ taken with all flags clear, not taken with all set.
                cpu_state.set_bc(cls == class_ed && is_block_repeat(op) && (op & 2) ? 0x0100 : 0x0001);
                bool taken = f == 0x00;
                if (cls == class_plain && op == 0x10) cpu_state.B = taken ? 2 : 1;
                int condition = condition_of(cls, op);
                if (condition >= 0) taken = holds(condition, f);
                if (cls == class_ed && is_block_repeat(op)) taken = false; // one transfer: 16
                cpu_state.PC = 0x1000;
                std::vector<uint8_t> code = code_for(cls, op);
                for (size_t i = 0; i < code.size(); ++i)
                    z80_memory[0x1000 + i] = code[i];
                test::step_result r = step();
                EXPECT_EQ(r.tstates, expected_charge(cls, op, taken));
            }
        }
    }
}

} // namespace
} // namespace vexo
