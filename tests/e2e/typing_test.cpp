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
// row), then returns. It keeps the caps state itself, as the machine's own line input does:
// CAPS (14h) turns bit 1 of 7901h over, and a letter is small while it is off.
const std::vector<uint8_t> reader_program = {
    0x11, 0x00, 0x20, // 0100 LD DE,2000h
    0xCD, 0xC4, 0xBC, // 0103 CALL BCC4h    A = the next character
    0xFE, 0x14,       // 0106 CP 14h        CAPS?
    0x20, 0x0A,       // 0108 JR NZ,0114h
    0x3A, 0x01, 0x79, // 010A LD A,(7901h)
    0xEE, 0x02,       // 010D XOR 02h
    0x32, 0x01, 0x79, // 010F LD (7901h),A
    0x18, 0xEF,       // 0112 JR 0103h
    0x47,             // 0114 LD B,A
    0xD6, 0x41,       // 0115 SUB 'A'
    0xFE, 0x1A,       // 0117 CP 26         a letter?
    0x30, 0x09,       // 0119 JR NC,0124h
    0x3A, 0x01, 0x79, // 011B LD A,(7901h)
    0xE6, 0x02,       // 011E AND 02h
    0x20, 0x02,       // 0120 JR NZ,0124h   caps on: as it came
    0xCB, 0xE8,       // 0122 SET 5,B       off: small
    0x78,             // 0124 LD A,B
    0x12,             // 0125 LD (DE),A
    0x13,             // 0126 INC DE
    0xFE, 0x0D,       // 0127 CP 0Dh
    0x20, 0xD8,       // 0129 JR NZ,0103h
    0xEB,             // 012B EX DE,HL
    0x2B,             // 012C DEC HL
    0x2B,             // 012D DEC HL
    0xBE,             // 012E CP (HL)       the one before a RETURN too?
    0x23,             // 012F INC HL
    0x23,             // 0130 INC HL
    0xEB,             // 0131 EX DE,HL
    0x20, 0xCF,       // 0132 JR NZ,0103h
    0xC9,             // 0134 RET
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

// Both cases of every letter, the digits and the signs, then a sentence; the empty line ends it.
// '^' is left out: this routine gives the code of its key from the table with the capitals,
// where that key stands for '>'.
const std::string every_character = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789\r\n"
                                    "!\"#$%&'()*+,-./:;<=>?@[\\]_{|}~\r\n"
                                    "Hello, World: (it's 10% \"done\") - OK?\r\n"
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
    w.write("other.txt", "a\tb\n\xC3\xA9x\n\n");
    const run_result other = w.run_headless(
        {"-frames=1000000", "-ram_path=other_ram.txt", "-type_file=other.txt", "reader.hex", "100"});
    ASSERT_EQ(other.status, 0) << describe(other);
    EXPECT_EQ(other.err, "vexo: type_file \"other.txt\": line 2, column 1: no key types U+00E9, left out\n");
    EXPECT_EQ(stored_text(w.read("other_ram.txt")), "a b\rx\r\r");

    const run_result missing = w.run_headless({"-frames=10", "-type_file=nothing.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vexo: type_file \"nothing.txt\": cannot open: No such file or directory\n");
}

} // namespace
} // namespace vexo::e2e
