// The debugger's protocol over a machine of the test's own: framing and acknowledgements, the
// packets' replies and errors, and the stops the CPU reports through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "machine/gdb_protocol.h"
#include "machine/machine.h"
#include "machine/frame.h"
#include "base/keys.h"
#include "iocs/dispatch.h"

namespace vexo {
namespace {

// A reply as it leaves after a good packet: the acknowledgement, then the packet.
std::string acked(std::string_view payload) {
    std::string out = "+";
    out += gdb_frame(payload);
    return out;
}

class GdbProtocol : public testing::Test {
  protected:
    void SetUp() override {
        machine_init(*m);
        z80_reset(&m->cpu);
        gdb_begin(s);
    }

    // Bytes in, the writes sent back; none holds more than one packet.
    gdb_writes writes(std::string_view bytes) {
        gdb_writes out;
        gdb_receive(s, *m, bytes, out);
        for (const std::string& w : out) EXPECT_LE(std::count(w.begin(), w.end(), '$'), 1) << w;
        return out;
    }
    // Bytes in, what is sent back, the writes one after another.
    std::string feed(std::string_view bytes) {
        std::string out;
        for (const std::string& w : writes(bytes)) out += w;
        return out;
    }
    // One packet, the reply's payload (the '+' and the framing taken off).
    std::string ask(std::string_view payload) {
        const std::string out = feed(gdb_frame(payload));
        EXPECT_EQ(out.substr(0, 2), "+$") << payload;
        return out.size() >= 5 ? out.substr(2, out.size() - 5) : "(" + out + ")";
    }
    // Runs the CPU as the host would after a resume, until it stops for the debugger, and returns
    // the stop reply.
    std::string run_until_stop(const char* resume) {
        EXPECT_EQ(feed(gdb_frame(resume)), "+");
        std::string out;
        gdb_writes stop;
        for (int frame = 0; frame < 100 && stop.empty(); ++frame) {
            m->cpu.debug = gdb_cpu_debug(s, *m);
            m->cpu.cycles_left = 1000;
            z80_run(&m->cpu);
            gdb_after_frame(s, *m, stop);
        }
        for (const std::string& w : stop) out += w;
        return out;
    }

    std::unique_ptr<machine> m = std::make_unique<machine>();
    gdb_session s;
};

TEST_F(GdbProtocol, AcknowledgesGoodPacketsAndAsksAgainForDamagedOnes) {
    EXPECT_EQ(feed("$?#3f"), "+$T050a:ffff;0b:0000;#1e");
    EXPECT_EQ(feed("$?#00"), "-");
    EXPECT_EQ(feed("$?#zz"), "-");
    EXPECT_EQ(feed("-"), "$T050a:ffff;0b:0000;#1e") << "sent again, whole";
    EXPECT_EQ(feed("+"), "");
    // A packet cut short by a new one: the new one counts.
    EXPECT_EQ(feed("$m0,1$qAttached#8f"), "+$1#31");
    // After QStartNoAckMode nothing is acknowledged, nor sent again.
    EXPECT_EQ(feed(gdb_frame("QStartNoAckMode")), "+$OK#9a");
    EXPECT_EQ(feed(gdb_frame("qAttached")), "$1#31");
    EXPECT_EQ(feed("$?#00-"), "");
}

// DeZog sends no acknowledgements and may send packets back to back: each is answered, the same
// whether the bytes come together or one by one.
TEST_F(GdbProtocol, AnswersEveryPacketOfAClientThatNeverAcknowledges) {
    const std::string packets = gdb_frame("qSupported:swbreak+") + gdb_frame("g") + gdb_frame("m0,2");
    const std::string together = feed(packets);
    SetUp();
    std::string apart;
    for (const char c : packets) apart += feed(std::string(1, c));
    EXPECT_EQ(together, apart);
    EXPECT_EQ(together, acked("PacketSize=4000;qXfer:features:read+;swbreak+;hwbreak+;QStartNoAckMode+") +
                            acked("ffffffffffffffffffffffffffffffffffffffffffff00000000") + acked("0000"));
}

TEST_F(GdbProtocol, RepliesToEachPacket) {
    m->cpu.set_af(0x1234), m->cpu.set_bc(0x5678), m->cpu.IX = 0x7C05, m->cpu.SP = 0x7FF6, m->cpu.PC = 0x0100;
    m->cpu.I = 0x3F, m->cpu.R = 0x15;
    m->memory[0x0100] = 0x3E, m->memory[0x0101] = 0x05, m->memory[0xFFFF] = 0xAB, m->memory[0] = 0xCD;
    struct reply_case {
        const char* packet;
        const char* reply;
    };
    const reply_case cases[] = {
        {"g", "34127856ffffffffffffffffffffffff057cfffff67f0001153f"},
        {"p0", "3412"},
        {"pb", "0001"},
        {"pa", "f67f"},
        {"pc", "153f"}, // ir: I high, R low
        {"pd", "E01"},  // there are thirteen registers
        {"p", "E01"},
        {"m100,2", "3e05"},
        {"mffff,1", "ab"},
        {"m100,0", ""},
        {"mffff,2", "abcd"}, // past FFFF, wrapped as the CPU's addresses do
        {"mfffe,0", ""},
        {"m10000,1", "E01"},
        {"m0,2001", "E01"}, // longer than a packet carries
        {"m0,123456789", "E01"},
        {"m100", "E01"},
        {"m,1", "E01"},
        {"M200,2:zz12", "E01"},
        {"M200,2:12", "E01"}, // fewer bytes than said
        {"X200,0:", "OK"},
        {"G00", "E01"},
        {"P0d=0000", "E01"},
        {"Z0,10000,1", "E01"},
        {"Z2,ffff,2", "E01"},
        {"Z2,100,0", "E01"},
        {"Z2,ffff,ffffffff", "E01"}, // ranges that wrapped in 32 bits
        {"Z3,1,ffffffff", "E01"},
        {"Z4,8000,ffff8001", "E01"},
        {"Z2,0,10001", "E01"},
        {"z2,ffff,ffffffff", "E01"},
        {"Z2,100,1,", "E01"},
        {"Z5,100,1", ""},
        {"Z0,100", "E01"},
        {"qAttached", "1"},
        {"Hg0", "OK"},
        {"Hc-1", "OK"},
        {"vCont?", "vCont;c;C;s;S"},
        {"vCont;x", "E01"},
        {"c10000", "E01"},
        {"qXfer:features:read:other.xml:0,100", "E00"},
        {"qXfer:features:read:target.xml:0", "E01"},
        {"qXfer:features:read:target.xml:10000,100", "l"},
        {"qfThreadInfo", ""},
        {"vMustReplyEmpty", ""},
        {"", ""},
    };
    for (const reply_case& c : cases) {
        SCOPED_TRACE(c.packet);
        EXPECT_EQ(ask(c.packet), c.reply);
    }
    EXPECT_EQ(m->cpu.PC, 0x0100) << "nothing refused changed a register";
}

TEST_F(GdbProtocol, WritesRegistersAndMemory) {
    // af bc de hl af' bc' de' hl' ix iy sp pc ir; MAME's twelve without ir too
    EXPECT_EQ(ask("G34127856bc9af0de0101020203030404057c037cf67f0001223f"), "OK");
    EXPECT_EQ(m->cpu.I, 0x3F);
    EXPECT_EQ(m->cpu.R, 0x22);
    EXPECT_EQ(ask("G34127856bc9af0de0101020203030404057c037cf67f0001"), "OK");
    EXPECT_EQ(m->cpu.I, 0x3F) << "left as it was";
    EXPECT_EQ(m->cpu.A, 0x12);
    EXPECT_EQ(m->cpu.F, 0x34);
    EXPECT_EQ(m->cpu.hl(), 0xDEF0);
    EXPECT_EQ(m->cpu.HL_alt, 0x0404);
    EXPECT_EQ(m->cpu.IY, 0x7C03);
    EXPECT_EQ(m->cpu.PC, 0x0100);
    EXPECT_EQ(ask("P3=3412"), "OK");
    EXPECT_EQ(m->cpu.hl(), 0x1234);
    EXPECT_EQ(ask("Pc=0180"), "OK");
    EXPECT_EQ(m->cpu.I, 0x80);
    EXPECT_EQ(m->cpu.R, 0x01);

    EXPECT_EQ(ask("M7ffe,3:a1b2c3"), "OK");
    EXPECT_EQ(m->memory[0x7FFE], 0xA1);
    EXPECT_EQ(m->memory[0x8000], 0xC3) << "the debugger writes the ROM windows as the tools do";
    // A write past FFFF wraps to 0000, as a read does.
    EXPECT_EQ(ask("Mffff,3:010203"), "OK");
    EXPECT_EQ(m->memory[0xFFFF], 0x01);
    EXPECT_EQ(m->memory[0x0001], 0x03);
    EXPECT_EQ(ask("mffff,3"), "010203");
    // Binary data with the framing characters escaped.
    std::string sent = "X300,4:\x01}\x03}\x04}\x0a"; // 01 # $ *
    uint8_t sum = 0;
    for (const char c : sent) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    char check[3];
    std::snprintf(check, sizeof check, "%02x", sum);
    EXPECT_EQ(feed("$" + sent + "#" + check), acked("OK"));
    EXPECT_EQ(m->memory[0x300], 0x01);
    EXPECT_EQ(m->memory[0x301], '#');
    EXPECT_EQ(m->memory[0x302], '$');
    EXPECT_EQ(m->memory[0x303], '*');
}

TEST_F(GdbProtocol, TheTargetDescriptionReadsInPieces) {
    // Offsets and lengths are hexadecimal.
    std::string xml;
    for (unsigned offset = 0;; offset += 0x40) {
        char request[64];
        std::snprintf(request, sizeof request, "qXfer:features:read:target.xml:%x,40", offset);
        const std::string piece = ask(request);
        ASSERT_FALSE(piece.empty());
        xml += piece.substr(1);
        if (piece[0] == 'l') break;
    }
    EXPECT_EQ(xml, gdb_target_xml());
    EXPECT_NE(xml.find("<architecture>z80</architecture>"), std::string::npos);
    std::string names;
    for (std::size_t at = xml.find("name=\"", xml.find("<reg")); at != std::string::npos;
         at = xml.find("<reg name=\"", at + 1)) {
        const std::size_t begin = xml.find('"', at) + 1;
        names += xml.substr(begin, xml.find('"', begin) - begin) + " ";
    }
    // MAME's order, which DeZog reads by offset, and ir, without which gdb takes none of them.
    EXPECT_EQ(names, "af bc de hl af' bc' de' hl' ix iy sp pc ir ");
}

// The machine runs only as far as the debugger lets it; its stops come back with the reason.
TEST_F(GdbProtocol, ReportsBreakpointsStepsAndWatchpoints) {
    // 0100: ld hl,7000h; ld (hl),a; ld a,(7001h); inc (hl); jr 0100h
    const uint8_t code[] = {0x21, 0x00, 0x70, 0x77, 0x3A, 0x01, 0x70, 0x34, 0x18, 0xF6};
    std::copy(std::begin(code), std::end(code), m->memory.begin() + 0x100);
    m->cpu.PC = 0x0100;
    EXPECT_EQ(gdb_cpu_debug(s, *m), nullptr) << "nothing set: the plain loop";

    EXPECT_EQ(ask("Z0,104,1"), "OK");
    EXPECT_NE(gdb_cpu_debug(s, *m), nullptr);
    EXPECT_EQ(run_until_stop("c"), gdb_frame("T05swbreak:;0a:ffff;0b:0401;"));
    EXPECT_EQ(run_until_stop("s"), gdb_frame("T050a:ffff;0b:0701;"));
    EXPECT_EQ(run_until_stop("vCont;c:1"), gdb_frame("T05swbreak:;0a:ffff;0b:0401;")) << "once round the loop";
    EXPECT_EQ(ask("z0,104,1"), "OK");
    EXPECT_EQ(gdb_cpu_debug(s, *m), nullptr);

    struct watch_case {
        const char* insert;
        const char* reply; // with PC after the instruction that touched it
    };
    const watch_case watches[] = {
        {"Z2,7000,1", "T05watch:7000;0a:ffff;0b:0401;"},  // ld (hl),a
        {"Z3,7001,1", "T05rwatch:7001;0a:ffff;0b:0701;"}, // ld a,(7001h)
        {"Z4,7001,1", "T05awatch:7001;0a:ffff;0b:0701;"},
        {"Z2,6fff,4", "T05watch:7000;0a:ffff;0b:0401;"}, // a range
        {"Z3,7000,1", "T05rwatch:7000;0a:ffff;0b:0801;"}, // inc (hl) reads before it writes
    };
    for (const watch_case& w : watches) {
        SCOPED_TRACE(w.insert);
        m->cpu.PC = 0x0100;
        EXPECT_EQ(ask(w.insert), "OK");
        EXPECT_EQ(run_until_stop("c"), gdb_frame(w.reply));
        std::string removal = w.insert;
        removal[0] = 'z';
        EXPECT_EQ(ask(removal), "OK");
        EXPECT_EQ(gdb_cpu_debug(s, *m), nullptr);
    }

    // Two watchpoints over one address: removing one leaves the other.
    EXPECT_EQ(ask("Z2,7000,1"), "OK");
    EXPECT_EQ(ask("Z2,7000,2"), "OK");
    EXPECT_EQ(ask("z2,7000,1"), "OK");
    m->cpu.PC = 0x0100;
    EXPECT_EQ(run_until_stop("c"), gdb_frame("T05watch:7000;0a:ffff;0b:0401;"));
}

TEST_F(GdbProtocol, APauseStopsARunningMachineOnly) {
    EXPECT_EQ(feed("\x03"), "") << "stopped already";
    EXPECT_EQ(feed(gdb_frame("c")), "+");
    EXPECT_EQ(s.run, gdb_run::running);
    m->cpu.PC = 0x1234;
    EXPECT_EQ(feed("\x03"), gdb_frame("T020a:ffff;0b:3412;"));
    EXPECT_EQ(s.run, gdb_run::stopped);

    // DeZog's pause: the \x03 and a packet in one write. The reply to the packet goes first, then
    // the stop, each in a write of its own; a resume that comes with it goes after the stop.
    struct pause_case {
        const char* name;
        std::string bytes;
        gdb_writes replies;
    };
    const auto pause_with = [](const std::string& packets) {
        std::string bytes(1, '\x03');
        bytes += packets;
        return bytes;
    };
    const pause_case cases[] = {
        {"p0b", pause_with(gdb_frame("p0b")), {acked("3412"), gdb_frame("T020a:ffff;0b:3412;")}},
        {"m and ?",
         pause_with(gdb_frame("m0,1") + gdb_frame("?")),
         {acked("00"), acked("T020a:ffff;0b:3412;")}},
        {"c", pause_with(gdb_frame("c")), {"+", gdb_frame("T020a:ffff;0b:3412;")}},
    };
    for (const pause_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(gdb_frame("c")), "+");
        EXPECT_EQ(writes(c.bytes), c.replies);
    }
}

TEST_F(GdbProtocol, RefusesAnOverlongPacketAndGoesOn) {
    std::string huge(gdb_packet_size + 100, '0');
    huge[0] = 'm';
    EXPECT_EQ(feed(gdb_frame(huge)), acked("E01"));
    EXPECT_EQ(ask("qAttached"), "1");
}

// D lets the machine run and ends the connection; k ends the connection and the run (the host
// ends it once the client has gone); a client that just goes lets it run. Either way the next
// client begins with nothing set.
TEST_F(GdbProtocol, LeavingDetachesOrKeepsTheMachineStopped) {
    struct leave_case {
        const char* name;
        std::string bytes;
        std::string reply;
        bool kill;
    };
    const leave_case cases[] = {
        {"detach", gdb_frame("D"), acked("OK"), false},
        {"kill", gdb_frame("k"), "+", true},
        {"gone", "", "", false},
    };
    for (const leave_case& c : cases) {
        SCOPED_TRACE(c.name);
        gdb_begin(s);
        EXPECT_EQ(ask("Z0,100,1"), "OK");
        EXPECT_EQ(feed(c.bytes), c.reply);
        EXPECT_EQ(s.leaving, !c.bytes.empty());
        EXPECT_EQ(s.kill, c.kill);
        gdb_end(s);
        EXPECT_EQ(s.run, gdb_run::running);
        EXPECT_EQ(gdb_cpu_debug(s, *m), nullptr);
        gdb_begin(s);
        EXPECT_EQ(s.run, gdb_run::stopped) << "a client that connects stops the machine";
    }
}

} // namespace
} // namespace vexo

namespace vexo {
namespace {

// Upstream gdb for the Z80 (13.1) debugging the program below, its packets as it sent them (its
// stack scans, tens of thousands of two-byte reads, cut to the reads at their ends), and each
// reply read as gdb reads it: registers at the places the target description gives them, the
// stop's registers by their numbers there.
class GdbSession : public GdbProtocol {
  protected:
    // gdb's names of the Z80's registers; it refuses a description without every one of them.
    static constexpr std::string_view gdb_names[] = {"af", "bc",  "de",  "hl",  "sp",  "pc", "ix",
                                                     "iy", "af'", "bc'", "de'", "hl'", "ir"};

    void load_program() {
        // 0100 ld hl,7000h; ld a,5; ld (hl),a; call 0120h; ld a,'*'; ld b,3; ld de,0
        // 0110 call 0BFEEh; ld a,0AAh; ld (7001h),a; ret
        // 0120 inc a; ld (7002h),a; ret
        const uint8_t code[] = {0x21, 0x00, 0x70, 0x3E, 0x05, 0x77, 0xCD, 0x20, 0x01, 0x3E, 0x2A, 0x06, 0x03,
                                0x11, 0x00, 0x00, 0xCD, 0xEE, 0xBF, 0x3E, 0xAA, 0x32, 0x01, 0x70, 0xC9};
        const uint8_t add_one[] = {0x3C, 0x32, 0x02, 0x70, 0xC9};
        std::copy(std::begin(code), std::end(code), m->memory.begin() + 0x100);
        std::copy(std::begin(add_one), std::end(add_one), m->memory.begin() + 0x120);
        m->cpu.iocs_on = 1;
        m->cpu.PC = 0x0100, m->cpu.SP = 0x7FF6;
    }

    // The description's registers in order: a register's number, and its place in a g reply.
    void read_description(const std::string& xml) {
        names.clear();
        for (std::size_t at = xml.find("<reg name=\""); at != std::string::npos;
             at = xml.find("<reg name=\"", at + 1)) {
            const std::size_t begin = at + 11;
            names.emplace_back(xml.substr(begin, xml.find('"', begin) - begin));
            EXPECT_NE(xml.find("bitsize=\"16\"", at), std::string::npos);
        }
    }
    int number(std::string_view name) const {
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    // A register of a g reply, by the description.
    int reg(const std::string& g, std::string_view name) const {
        const int n = number(name);
        if (n < 0 || g.size() != names.size() * 4) return -1;
        return std::stoi(g.substr(4 * n + 2, 2) + g.substr(4 * n, 2), nullptr, 16);
    }
    // A register of a stop reply, by its number there.
    int stop_reg(const std::string& stop, std::string_view name) const {
        char key[8];
        std::snprintf(key, sizeof key, ";%02x:", number(name));
        const std::size_t at = stop.find(key);
        if (stop.substr(0, 1) != "$" || at == std::string::npos) return -1;
        return std::stoi(stop.substr(at + 6, 2) + stop.substr(at + 4, 2), nullptr, 16);
    }
    // After QStartNoAckMode: the reply alone.
    std::string quiet(std::string_view payload) {
        const std::string out = feed(gdb_frame(payload));
        EXPECT_EQ(out.substr(0, 1), "$") << payload;
        return out.size() >= 4 ? out.substr(1, out.size() - 4) : "(" + out + ")";
    }
    std::string run(const char* resume) {
        const std::string before = feed(gdb_frame(resume));
        EXPECT_EQ(before, "") << "no reply until the stop";
        std::string out;
        for (int frame = 0; frame < 100 && out.empty(); ++frame) {
            gdb_writes stop;
            m->cpu.debug = gdb_cpu_debug(s, *m);
            m->cpu.cycles_left = 1000;
            z80_run(&m->cpu);
            gdb_after_frame(s, *m, stop);
            for (const std::string& w : stop) out += w;
        }
        return out;
    }

    std::vector<std::string> names;
};

TEST_F(GdbSession, GdbsPacketsGetRepliesAsGdbReadsThem) {
    load_program();
    const std::string supported =
        ask("qSupported:multiprocess+;swbreak+;hwbreak+;qRelocInsn+;fork-events+;vfork-events+;exec-events+;"
            "vContSupported+;QThreadEvents+;no-resumed+;memory-tagging+");
    EXPECT_NE(supported.find("PacketSize=4000"), std::string::npos);
    EXPECT_NE(supported.find("qXfer:features:read+"), std::string::npos);
    EXPECT_EQ(ask("vMustReplyEmpty"), "");
    EXPECT_EQ(ask("QStartNoAckMode"), "OK");
    EXPECT_EQ(quiet("Hg0"), "OK");
    const std::string xml = quiet("qXfer:features:read:target.xml:0,1000");
    ASSERT_EQ(xml.substr(0, 1), "l") << "whole in one piece";
    read_description(xml.substr(1));
    EXPECT_NE(xml.find("<architecture>z80</architecture>"), std::string::npos);
    EXPECT_NE(xml.find("<feature name=\"org.gnu.gdb.z80.cpu\">"), std::string::npos);
    for (const std::string_view name : gdb_names) EXPECT_GE(number(name), 0) << name;
    EXPECT_EQ(names.size(), std::size(gdb_names));
    for (const char* empty : {"qTStatus", "qfThreadInfo", "qL1200000000000000000", "qC"})
        EXPECT_EQ(quiet(empty), "") << empty;
    EXPECT_EQ(quiet("Hc-1"), "OK");
    EXPECT_EQ(quiet("qAttached"), "1");
    const std::string first_stop = feed(gdb_frame("?"));
    EXPECT_EQ(stop_reg(first_stop, "pc"), 0x0100) << first_stop;
    std::string g = quiet("g");
    EXPECT_EQ(reg(g, "pc"), 0x0100) << g;
    EXPECT_EQ(reg(g, "sp"), 0x7FF6) << g;

    // break *0x0110, continue
    EXPECT_EQ(quiet("m110,1"), "cd");
    EXPECT_EQ(quiet("Z0,110,8"), "OK");
    EXPECT_EQ(quiet("vCont?"), "vCont;c;C;s;S");
    std::string stop = run("vCont;c");
    EXPECT_EQ(stop_reg(stop, "pc"), 0x0110) << stop;
    EXPECT_NE(stop.find("T05swbreak:;"), std::string::npos) << stop;
    g = quiet("g");
    EXPECT_EQ(reg(g, "hl"), 0x7000) << g;
    EXPECT_EQ(reg(g, "af") >> 8, '*') << g;
    // The ends of its stack scan: up to FFFF, and on past it.
    EXPECT_EQ(quiet("m7fff,2"), "00c9");
    EXPECT_EQ(quiet("mfffd,3"), "c9c9c9");
    EXPECT_EQ(quiet("mffff,2"), "c900");
    EXPECT_EQ(quiet("z0,110,8"), "OK");

    // stepi at the call of BFEE: a breakpoint at the call's target, and one behind it.
    EXPECT_EQ(quiet("m110,8"), "cdeebf3eaa320170");
    EXPECT_EQ(quiet("mbfee,1"), "c9");
    EXPECT_EQ(quiet("Z0,bfee,8"), "OK");
    stop = run("vCont;c");
    EXPECT_EQ(stop_reg(stop, "pc"), 0xBFEE) << stop;
    EXPECT_EQ(stop_reg(stop, "sp"), 0x7FF4) << stop;
    EXPECT_EQ(m->cpu.native_entry, 0xBFEE);
    EXPECT_EQ(quiet("z0,bfee,8"), "OK");
    // stepi at BFEE: its RET returns to the address on the stack.
    EXPECT_EQ(quiet("mbfee,8"), "c9c9c9c9c9c9c9c9");
    EXPECT_EQ(quiet("m7ff4,2"), "1301");
    EXPECT_EQ(quiet("m113,1"), "3e");
    EXPECT_EQ(quiet("Z0,113,8"), "OK");
    stop = run("vCont;c");
    EXPECT_EQ(stop_reg(stop, "pc"), 0x0113) << stop;
    g = quiet("g");
    EXPECT_EQ(reg(g, "bc") >> 8, 0) << "the routine counted B down: " << g;
    EXPECT_EQ(reg(g, "sp"), 0x7FF6) << g;
    EXPECT_EQ(quiet("z0,113,8"), "OK");

    // set $hl = 0x1234; watch *(char *)0x7001; continue
    EXPECT_EQ(quiet("P3=3412"), "OK");
    EXPECT_EQ(reg(quiet("g"), "hl"), 0x1234);
    EXPECT_EQ(quiet("m7001,1"), "00");
    EXPECT_EQ(quiet("Z2,7001,1"), "OK");
    stop = run("vCont;c");
    EXPECT_NE(stop.find("T05watch:7001;"), std::string::npos) << stop;
    EXPECT_EQ(stop_reg(stop, "pc"), 0x0118) << stop;
    EXPECT_EQ(quiet("m7001,1"), "aa");
    EXPECT_EQ(quiet("z2,7001,1"), "OK");
    EXPECT_EQ(quiet("D"), "OK");
    EXPECT_TRUE(s.leaving);
}

// A step over the call of a routine that waits for a key (BCFD), run frame by frame as the host
// does: into the call, stopped at BCFD; then the routine's one step, which ends only when the key
// has come and the routine has returned, the key's code in A.
TEST_F(GdbSession, AStepOverARoutineThatWaitsEndsWhenItReturns) {
    load_program();
    const uint8_t call_wait[] = {0xCD, 0xFD, 0xBC, 0x00}; // call 0BCFDh; nop
    std::copy(std::begin(call_wait), std::end(call_wait), m->memory.begin() + 0x200);
    m->cpu.PC = 0x0200;
    frame_begin_run(*m, true);
    EXPECT_EQ(ask("QStartNoAckMode"), "OK");
    const auto frame = [&](const frame_input& in) {
        gdb_writes out;
        m->cpu.debug = gdb_cpu_debug(s, *m);
        machine_frame(*m, in);
        gdb_after_frame(s, *m, out);
        std::string joined;
        for (const std::string& w : out) joined += w;
        return joined;
    };
    EXPECT_EQ(feed(gdb_frame("s")), "");
    EXPECT_EQ(frame({}), gdb_frame("T050a:f47f;0b:fdbc;"));
    EXPECT_EQ(feed(gdb_frame("s")), "");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame({}), "") << "waiting for the key";
    frame_input key;
    key.press(key_a);
    std::string stop;
    for (int i = 0; i < 5 && stop.empty(); ++i) stop = frame(i == 0 ? key : frame_input{});
    EXPECT_EQ(stop, gdb_frame("T050a:f67f;0b:0302;"));
    EXPECT_EQ(m->cpu.A, key_a);
}

// Memory reads of the routines performed natively, and a PC set to one of them: the next step
// performs it and returns, as the RET that memory shows would; PC set into RAM runs what is there.
TEST_F(GdbSession, APcSetToARoutineRunsItAsItsRet) {
    load_program();
    m->cpu.SP = 0x7FF0;
    m->memory[0x7FF0] = 0x13, m->memory[0x7FF1] = 0x01;
    m->cpu.B = 3, m->cpu.A = '*', m->cpu.D = 0, m->cpu.E = 0;
    EXPECT_EQ(ask("QStartNoAckMode"), "OK");
    EXPECT_EQ(quiet("mbfee,1"), "c9");
    // The register display and the interrupt's entry are performed too, whatever RAM holds there.
    m->memory[0x37] = 0x12;
    EXPECT_EQ(quiet("m2f,a"), "00c900000000000012c9");
    EXPECT_EQ(quiet("P0b=eebf"), "OK");
    EXPECT_EQ(run("s"), gdb_frame("T050a:f27f;0b:1301;"));
    EXPECT_EQ(m->cpu.B, 0) << "performed";
    EXPECT_EQ(quiet("P0b=2001"), "OK");
    EXPECT_EQ(run("s"), gdb_frame("T050a:f27f;0b:2101;")) << "inc a";
}

} // namespace
} // namespace vexo
