// The serial port as a pseudo-terminal, from the outside: the real binary started headless with
// -sio_pty=yes and -sio_link, and a host program (tests/e2e/data/pty_client.py, Python's standard
// library only) on the far end, while the machine runs a program of ours.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/images.h"
#include "e2e/e2e.h"
#include "hw/z80_program.h"

namespace vexo::e2e {
namespace {

using test::z80_program;

constexpr uint16_t origin = 0x0100;

// python3 runs the client; without it the tests skip, except in CI, where they must run.
bool python_missing() { return std::system("python3 -c '' >/dev/null 2>&1") != 0; }
#define VEXO_NEED_PYTHON()                                                                                   \
    if (python_missing()) {                                                                                  \
        if (std::getenv("CI") != nullptr) FAIL() << "python3 is needed for the pseudo-terminal tests";       \
        GTEST_SKIP() << "no python3";                                                                        \
    }

// The program as an Intel HEX file in the workspace.
std::string write_program(const workspace& w, const z80_program& p) {
    std::vector<uint8_t> memory(0x10000, 0);
    const std::vector<uint8_t> code = p.link();
    std::copy(code.begin(), code.end(), memory.begin() + origin);
    const std::string path = w.file("program.hex");
    EXPECT_GT(hex_write_file(path.c_str(), memory.data(), origin, static_cast<int>(code.size())), 0);
    return path;
}

void text(z80_program& p, const std::string& label, const std::string& bytes) {
    p.label(label);
    for (const char c : bytes) p.emit({static_cast<uint8_t>(c)});
    p.emit({0x00});
}

// Sends HELLO CR LF with the native send routine, stores the next 256 bytes it receives at
// 2000h, answers DONE CR LF, then echoes every byte, keeping the last 256 in a ring at 2100h.
// clang-format off
z80_program native_program() {
    z80_program p(origin);
    p.absolute({0x21}, "hello");          //        LD HL,hello
    p.emit({0xCD, 0xB2, 0xBF,             //        CALL BFB2h      send the text
            0x21, 0x00, 0x20});           //        LD HL,2000h
    p.label("first");
    p.emit({0xCD, 0xE5, 0xBC,             // first: CALL BCE5h      A = the next byte
            0x77,                         //        LD (HL),A
            0x2C});                       //        INC L
    p.relative(0x20, "first");            //        JR NZ,first     256 of them
    p.absolute({0x21}, "done");           //        LD HL,done
    p.emit({0xCD, 0xB2, 0xBF,             //        CALL BFB2h
            0x21, 0x00, 0x21});           //        LD HL,2100h
    p.label("echo");
    p.emit({0xCD, 0xE5, 0xBC,             // echo:  CALL BCE5h
            0x77,                         //        LD (HL),A
            0x2C,                         //        INC L
            0xCD, 0xAF, 0xBF});           //        CALL BFAFh      send A back
    p.relative(0x18, "echo");             //        JR echo
    text(p, "hello", "HELLO\r\n");
    text(p, "done", "DONE\r\n");
    return p;
}

// Echoes every byte over the lines, by polling, as the machine's own transfer routines work
// them: a byte in (BUSY high; ACK marks it, then three start polls, eight data polls with Xin
// inverted, the parity poll and two stop polls), stored in a ring at 2000h, then the byte out
// (Dout high; a start sample, eight data samples with Xout low for a 1, a stop sample; Dout low).
z80_program bit_echo_program() {
    z80_program p(origin);
    p.out(0x15, 0x80);                    //        Xin enabled
    p.emit({0x21, 0x00, 0x20});           //        LD HL,2000h
    p.label("next");
    p.out(0x18, 0x01);                    // next:  BUSY high
    p.label("wait");
    p.emit({0xDB, 0x1F,                   // wait:  IN A,(1Fh)
            0xE6, 0x02});                 //        AND 02h         ACK: a byte comes
    p.relative(0x28, "wait");             //        JR Z,wait       idle lines
    p.emit({0xDB, 0x1F,                   //        IN A,(1Fh)
            0xDB, 0x1F,                   //        IN A,(1Fh)
            0x06, 0x08});                 //        LD B,8
    p.label("bit_in");
    p.emit({0xDB, 0x1F,                   // bit_in: IN A,(1Fh)
            0xEE, 0x04,                   //        XOR 04h         Xin is the bit inverted
            0x0F, 0x0F, 0x0F,             //        RRCA x3         bit 2 into the carry
            0xCB, 0x19});                 //        RR C            least significant first
    p.relative(0x10, "bit_in");           //        DJNZ bit_in
    p.emit({0xDB, 0x1F,                   //        IN A,(1Fh)      parity
            0xDB, 0x1F,                   //        IN A,(1Fh)      stop
            0xDB, 0x1F,                   //        IN A,(1Fh)      stop
            0x71,                         //        LD (HL),C
            0x2C});                       //        INC L
    p.out(0x18, 0x02);                    //        Dout high, BUSY low: the byte goes back
    p.out(0x18, 0x82);                    //        start sample
    p.emit({0x06, 0x08});                 //        LD B,8
    p.label("bit_out");
    p.emit({0xCB, 0x19,                   // bit_out: RR C
            0x3E, 0x02});                 //        LD A,02h        Xout low: a 1
    p.relative(0x38, "send");             //        JR C,send
    p.emit({0x3E, 0x82});                 //        LD A,82h        Xout high: a 0
    p.label("send");
    p.emit({0xD3, 0x18});                 // send:  OUT (18h),A
    p.relative(0x10, "bit_out");          //        DJNZ bit_out
    p.out(0x18, 0x82);                    //        stop sample
    p.out(0x18, 0x00);                    //        Dout low
    p.relative(0x18, "next");             //        JR next
    return p;
}
// clang-format on

struct client_run {
    run_result vexo;
    int client_status = -1;
    std::string client_out; // its standard output and error
};

// vexo on the program with the pseudo-terminal and the link "serial", the client playing the
// scenario; once the client is done vexo is stopped as a power-off does, with SIGTERM.
client_run run_with_client(const workspace& w, const std::string& program, const char* scenario) {
    client_run r;
    const std::string client_log = w.file("client.txt");
    const std::string command = "python3 " + source_path("tests/e2e/data/pty_client.py") + " " + scenario +
                                " " + w.file("serial") + " >" + client_log + " 2>&1";
    r.vexo = w.run(
        {"-headless=yes", "-pace=no", "-sio_pty=yes", "-sio_link=serial", "-ram_path=ram.txt", program,
         "100"},
        {},
        [&](pid_t pid) {
            const int status = std::system(command.c_str());
            r.client_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            kill(pid, SIGTERM);
        },
        120);
    r.client_out = w.read("client.txt");
    return r;
}

std::vector<int> ram_bytes(const workspace& w, int start, int count) {
    const std::map<int, int> bytes = hex_bytes(w.read("ram.txt"));
    std::vector<int> values;
    for (int address = start; address < start + count; ++address) {
        const auto found = bytes.find(address);
        values.push_back(found == bytes.end() ? -1 : found->second);
    }
    return values;
}

std::vector<int> every_value() {
    std::vector<int> values(256);
    for (int i = 0; i < 256; ++i) values[static_cast<std::size_t>(i)] = i;
    return values;
}

TEST(SerialPty, NativeRoutinesSendALineAndReceiveEveryByteThroughFloodAndHangUps) {
    VEXO_NEED_PYTHON();
    VEXO_E2E_WORKSPACE(w);
    const client_run r = run_with_client(w, write_program(w, native_program()), "native");
    ASSERT_EQ(r.client_status, 0) << r.client_out << describe(r.vexo);
    EXPECT_EQ(r.vexo.status, 128 + SIGTERM) << describe(r.vexo);
    const std::string pts = r.vexo.err.substr(0, r.vexo.err.find('\n'));
    EXPECT_TRUE(pts.starts_with("sio: /dev/pts/")) << r.vexo.err;
    EXPECT_FALSE(std::filesystem::is_symlink(w.file("serial"))) << "the link is removed at exit";

    EXPECT_EQ(ram_bytes(w, 0x2000, 256), every_value()) << "every value came through as it was written";
    // The flood's bytes went round the ring in order, none lost: each place holds its own
    // value, but the one the final Z landed on.
    const long flooded = std::stol(r.client_out);
    EXPECT_GT(flooded, 256);
    // The echoes nobody read while the flood went on: past what is kept, the oldest went, said
    // once. A megabyte is far more than the terminal and vexo keep.
    std::size_t warnings = 0;
    for (std::size_t at = 0; (at = r.vexo.err.find("nothing reads the serial port", at)) != std::string::npos;
         ++at)
        ++warnings;
    EXPECT_LE(warnings, 1u) << r.vexo.err;
    if (flooded > (1 << 20)) {
        EXPECT_EQ(warnings, 1u) << r.vexo.err;
    }
    std::vector<int> ring = every_value();
    ring[static_cast<std::size_t>(flooded % 256)] = 'Z';
    EXPECT_EQ(ram_bytes(w, 0x2100, 256), ring);
}

TEST(SerialPty, TheMachinesOwnLineProtocolEchoesEveryByte) {
    VEXO_NEED_PYTHON();
    VEXO_E2E_WORKSPACE(w);
    const client_run r = run_with_client(w, write_program(w, bit_echo_program()), "bits");
    ASSERT_EQ(r.client_status, 0) << r.client_out << describe(r.vexo);
    EXPECT_EQ(r.vexo.status, 128 + SIGTERM) << describe(r.vexo);
    EXPECT_EQ(ram_bytes(w, 0x2000, 256), every_value());
}

TEST(SerialPty, ThePseudoTerminalWinsOverTheSerialFilesAndSaysSo) {
    VEXO_E2E_WORKSPACE(w);
    w.write("in.txt", "HELLO");
    const run_result r = w.run_headless({"-sio_in=in.txt", "-sio_out=out.txt", "-sio_pty=yes", "-frames=5"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.err.find("sio: /dev/pts/"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vexo: sio_pty: the pseudo-terminal is the serial port"), std::string::npos) << r.err;
}

TEST(SerialPty, ALinkThatCannotBeMadeStopsAHeadlessRun) {
    VEXO_E2E_WORKSPACE(w);
    w.write("taken", "a file the link must not replace");
    struct case_ {
        const char* name;
        std::string link;
        std::string said;
    };
    const case_ cases[] = {
        {"the link exists", "taken", "sio_link taken: cannot make the link: it exists already"},
        {"its directory does not", "no/such/dir/serial", "sio_link no/such/dir/serial: cannot make the link"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = w.run_headless({"-sio_pty=yes", "-frames=5", "-sio_link=" + c.link});
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_NE(r.err.find("vexo: " + c.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(w.read("taken"), "a file the link must not replace");
}

TEST(SerialPty, NoPseudoTerminalToBeHadStopsAHeadlessRun) {
    VEXO_E2E_WORKSPACE(w);
    if (std::system("prlimit --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit";
    // The fewest descriptors the program starts with at all (the loader needs some, and the
    // caller may hand some down) leave none for the terminal's: the first limit at which it
    // starts is one where the terminal cannot be opened.
    // A sanitizer build's leak check needs descriptors of its own at the end of the run, and with
    // none left it aborts: it is left out here.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(given != nullptr ? given : "") + (given != nullptr ? ":" : "") +
                             "detect_leaks=0";
    run_result r;
    for (int limit = 3; limit < 32; ++limit) {
        const std::string files = std::to_string(limit);
        w.set_wrapper({"prlimit", "--nofile=" + files + ":" + files});
        r = w.run_headless({"-sio_pty=yes", "-frames=5"}, {{"ASAN_OPTIONS", asan}});
        if (r.status != 127) break; // 127: the loader could not start it
    }
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_NE(r.err.find("vexo: sio_pty: cannot open a pseudo-terminal: "), std::string::npos) << r.err;
}

} // namespace
} // namespace vexo::e2e
