// Texts typed on the keyboard of a whole run: a program of our own reads them character by
// character through the PC-G850's wait-for-a-character routine and keeps them in RAM.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// Reads characters with CALL BCC4h into RAM from 2000h until an empty line (two RETURNs in a
// row), then returns: a plain reader, taking each character as the routine gives it.
const std::vector<uint8_t> reader_program = {
    0x11, 0x00, 0x20, // 0100 LD DE,2000h
    0xCD, 0xC4, 0xBC, // 0103 CALL BCC4h    A = the next character
    0x12,             // 0106 LD (DE),A
    0x13,             // 0107 INC DE
    0xFE, 0x0D,       // 0108 CP 0Dh
    0x20, 0xF7,       // 010A JR NZ,0103h
    0xEB,             // 010C EX DE,HL
    0x2B,             // 010D DEC HL
    0x2B,             // 010E DEC HL
    0xBE,             // 010F CP (HL)       the one before a RETURN too?
    0x23,             // 0110 INC HL
    0x23,             // 0111 INC HL
    0xEB,             // 0112 EX DE,HL
    0x20, 0xEE,       // 0113 JR NZ,0103h
    0xC9,             // 0115 RET
};

std::string intel_hex(uint16_t address, const std::vector<uint8_t>& bytes) {
    std::string text;
    char record[64];
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t count = std::min<std::size_t>(16, bytes.size() - at);
        const unsigned where = address + at;
        unsigned sum = count + (where >> 8) + (where & 0xFF);
        std::snprintf(record, sizeof record, ":%02X%04X00", static_cast<unsigned>(count), where);
        text += record;
        for (std::size_t i = 0; i < count; ++i) {
            std::snprintf(record, sizeof record, "%02X", bytes[at + i]);
            text += record;
            sum += bytes[at + i];
        }
        std::snprintf(record, sizeof record, "%02X\n", (0x100 - sum % 0x100) % 0x100);
        text += record;
    }
    return text + ":00000001FF\n";
}

// The text the program stored, up to the zero after it.
std::string stored_text(const std::string& ram_image) {
    const std::map<int, int> ram = hex_bytes(ram_image);
    std::string text;
    for (int at = 0x2000; ram.count(at) != 0 && ram.at(at) != 0; ++at)
        text.push_back(static_cast<char>(ram.at(at)));
    return text;
}

// Every character the routine gives: the capitals (it has no small letters), the digits and the
// signs, then a sentence; the empty line ends it.
const std::string every_character = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\r\n"
                                    "!\"#$%&'()*+,-./:;<=>?@[\\]_{|}~\r\n"
                                    "HELLO, WORLD: (IT'S 10% \"DONE\") - OK?\r\n"
                                    "\r\n";

std::string with_returns(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\n') out.push_back(text[i]);
    return out;
}

TEST(Typing, AFileOfEveryCharacterReachesTheProgram) {
    VEXO_E2E_WORKSPACE(w);
    w.write("reader.hex", intel_hex(0x0100, reader_program));
    w.write("text.txt", every_character);
    // The program's final RET ends the run, with the RAM image written.
    const run_result r =
        w.run_headless({"-frames=1000000", "-ram_path=ram.txt", "-type_file=text.txt", "reader.hex", "100"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(stored_text(w.read("ram.txt")), with_returns(every_character));
}

TEST(Typing, TheSameThroughAKeyScriptAndWhatNoKeyTypesIsSaid) {
    VEXO_E2E_WORKSPACE(w);
    w.write("reader.hex", intel_hex(0x0100, reader_program));
    std::string script = "{text \"";
    for (char c : every_character) {
        if (c == '\r') continue;
        if (c == '"' || c == '\\') script.push_back('\\');
        script += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    script += "\"}";
    const run_result typed =
        w.run_headless({"-frames=1000000", "-ram_path=ram.txt", "-keys=" + script, "reader.hex", "100"});
    ASSERT_EQ(typed.status, 0) << describe(typed);
    EXPECT_EQ(stored_text(w.read("ram.txt")), with_returns(every_character));

    // A file with LF line ends, a tab and a character of another script: the rest is typed, the
    // character said with its place.
    w.write("other.txt", "A\tB\n\xC3\xA9X\n\n");
    const run_result other = w.run_headless(
        {"-frames=1000000", "-ram_path=other_ram.txt", "-type_file=other.txt", "reader.hex", "100"});
    ASSERT_EQ(other.status, 0) << describe(other);
    EXPECT_EQ(other.err, "vexo: type_file \"other.txt\": line 2, column 1: no key types U+00E9, left out\n");
    EXPECT_EQ(stored_text(w.read("other_ram.txt")), "A B\rX\r\r");

    const run_result missing = w.run_headless({"-frames=10", "-type_file=nothing.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vexo: type_file \"nothing.txt\": cannot open: No such file or directory\n");
}

// Small letters and '^' are characters this routine never gives (its table has the capitals, and
// '>' on the key of '^'): each is said with its line and left out, and no CAPS reaches the
// program in their place.
TEST(Typing, WhatTheCharacterWaitCannotReceiveIsSaid) {
    VEXO_E2E_WORKSPACE(w);
    w.write("reader.hex", intel_hex(0x0100, reader_program));
    w.write("text.txt", "Hi 2^3\nOK\n\n");
    const run_result r =
        w.run_headless({"-frames=1000000", "-ram_path=ram.txt", "-type_file=text.txt", "reader.hex", "100"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "vexo: typing: line 1: \"i\" left out: the program reads characters through BCC4, where "
                     "no key types it\n"
                     "vexo: typing: line 1: \"^\" left out: the program reads characters through BCC4, where "
                     "no key types it\n");
    EXPECT_EQ(stored_text(w.read("ram.txt")), "H 23\rOK\r\r");
}

} // namespace
} // namespace vexo::e2e
