// The debugger server of the real program, driven by a small client of our own over the
// loopback address: what DeZog and gdb do when they attach, stop, step, watch and detach.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <regex>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// 0100 LD HL,7000h; LD A,5; LD (HL),A; INC A; LD (7001h),A
// 010A wait: LD A,(7010h); OR A; JR Z,wait   (until the debugger writes a flag)
// 0110 LD (7011h),A; RET                     (the final RET ends the run)
constexpr const char* program_hex = ":100100002100703E05773C3201703A1070B728FA32\n"
                                    ":04011000321170C96F\n"
                                    ":00000001FF\n";

// A client of the GDB remote protocol; acknowledges nothing, as DeZog does.
class gdb_client {
  public:
    ~gdb_client() { close(); }

    // Connects to 127.0.0.1:port, trying for a few seconds while the server comes up.
    bool connect(int port) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            fd_ = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
            close();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        buffer_.clear();
    }
    void send_raw(std::string_view bytes) const { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    int fd() const { return fd_; }
    void send(std::string_view payload) const {
        uint8_t sum = 0;
        for (const char c : payload) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        char check[4];
        std::snprintf(check, sizeof check, "#%02x", sum);
        send_raw("$" + std::string(payload) + check);
    }
    // The payload of the next packet that comes, "(none)" when none comes within the time, or
    // "(closed)" when the server ends the connection.
    std::string reply(int timeout_ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const std::size_t begin = buffer_.find('$');
            const std::size_t end = buffer_.find('#', begin == std::string::npos ? 0 : begin);
            if (begin != std::string::npos && end != std::string::npos && end + 2 < buffer_.size()) {
                const std::string payload = buffer_.substr(begin + 1, end - begin - 1);
                buffer_.erase(0, end + 3);
                return payload;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return "(none)";
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char bytes[65536];
            const ssize_t got = recv(fd_, bytes, sizeof bytes, 0);
            if (got <= 0) return "(closed)";
            buffer_.append(bytes, static_cast<std::size_t>(got));
        }
    }
    std::string ask(std::string_view payload) {
        send(payload);
        return reply();
    }

  private:
    int fd_ = -1;
    std::string buffer_;
};

// The port the server says it listens on, read off its standard error.
int listening_port(const workspace& w) {
    const std::regex said("gdb: listening on 127\\.0\\.0\\.1:([0-9]+)");
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::smatch match;
        const std::string err = w.exists("stderr.txt") ? w.read("stderr.txt") : "";
        if (std::regex_search(err, match, said)) return std::stoi(match[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// A register of a g reply (four hexadecimal digits, low byte first) as a number.
int reg(const std::string& g, int n) {
    if (g.size() < static_cast<std::size_t>(4 * n + 4)) return -1;
    return std::stoi(g.substr(4 * n + 2, 2) + g.substr(4 * n, 2), nullptr, 16);
}
constexpr int af = 0, hl = 3, pc = 11;

// What DeZog does when it attaches, steps, sets a breakpoint, continues, reads memory, and more:
// a write watchpoint, a pause of the running loop, and a detach after which the program runs to
// its end with the debugger's writes kept.
TEST(Gdb, AClientDebugsAProgramAndDetaches) {
    VEXO_E2E_WORKSPACE(w);
    w.write("prog.hex", program_hex);
    std::string failure;
    const run_result r = w.run(
        {"-headless=yes", "-pace=no", "-gdb_port=0", "-ram_path=ram.txt", "prog.hex", "100"}, {},
        [&](pid_t) {
            const int port = listening_port(w);
            gdb_client gdb;
            if (port == 0 || !gdb.connect(port)) {
                failure = "no server";
                return;
            }
            EXPECT_NE(gdb.ask("qSupported:swbreak+;hwbreak+").find("qXfer:features:read+"), std::string::npos);
            const std::string xml = gdb.ask("qXfer:features:read:target.xml:0,ffff");
            EXPECT_EQ(xml.substr(0, 1), "l");
            EXPECT_NE(xml.find("<architecture>z80</architecture>"), std::string::npos);
            EXPECT_EQ(gdb.ask("?").substr(0, 3), "T05");
            EXPECT_EQ(gdb.ask("qAttached"), "1");
            // Held before the program's first instruction.
            std::string g = gdb.ask("g");
            EXPECT_EQ(reg(g, pc), 0x0100) << g;
            EXPECT_EQ(gdb.ask("m100,3"), "210070");
            EXPECT_EQ(gdb.ask("M7020,2:beef"), "OK");
            EXPECT_EQ(gdb.ask("m7020,2"), "beef");
            EXPECT_EQ(gdb.ask("m10000,1"), "E01");

            // A step, a breakpoint, a continue to it.
            EXPECT_EQ(gdb.ask("s"), "T050a:f67f;0b:0301;");
            EXPECT_EQ(gdb.ask("Z0,106,0"), "OK");
            EXPECT_EQ(gdb.ask("vCont;c"), "T05swbreak:;0a:f67f;0b:0601;");
            g = gdb.ask("g");
            EXPECT_EQ(reg(g, af) >> 8, 5) << g;
            EXPECT_EQ(reg(g, hl), 0x7000) << g;
            EXPECT_EQ(gdb.ask("m7000,1"), "05");
            EXPECT_EQ(gdb.ask("z0,106,0"), "OK");

            // A write watchpoint stops after the store, PC at the next instruction.
            EXPECT_EQ(gdb.ask("Z2,7001,1"), "OK");
            EXPECT_EQ(gdb.ask("c"), "T05watch:7001;0a:f67f;0b:0a01;");
            EXPECT_EQ(gdb.ask("z2,7001,1"), "OK");

            // The loop runs until paused.
            gdb.send("c");
            EXPECT_EQ(gdb.reply(300), "(none)") << "running";
            gdb.send_raw("\x03");
            const std::string paused = gdb.reply();
            EXPECT_EQ(paused.substr(0, 3), "T02") << paused;
            g = gdb.ask("g");
            EXPECT_GE(reg(g, pc), 0x010A) << g;
            EXPECT_LE(reg(g, pc), 0x010E) << g;

            // The flag the loop waits for, and away: the program ends by itself.
            EXPECT_EQ(gdb.ask("M7010,1:2a"), "OK");
            EXPECT_EQ(gdb.ask("D"), "OK");
            EXPECT_EQ(gdb.reply(), "(closed)");
        },
        60);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(r.status, 0) << describe(r);
    std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
    EXPECT_EQ(ram[0x7020], 0xBE);
    EXPECT_EQ(ram[0x7021], 0xEF);
    EXPECT_EQ(ram[0x7011], 0x2A) << "the program ran on after the detach";
}

// Junk, damaged and overlong packets and a client that goes mid-packet leave the server as it
// was for the next client; k ends the run as a power-off does, the RAM image written.
TEST(Gdb, BadInputAndKillLeaveTheServerForTheNextClient) {
    VEXO_E2E_WORKSPACE(w);
    w.write("prog.hex", program_hex);
    std::string failure;
    const run_result r = w.run(
        {"-headless=yes", "-pace=no", "-gdb_port=0", "-ram_path=ram.txt", "prog.hex", "100"}, {},
        [&](pid_t) {
            const int port = listening_port(w);
            gdb_client gdb;
            if (port == 0 || !gdb.connect(port)) {
                failure = "no server";
                return;
            }
            EXPECT_EQ(gdb.ask("s"), "T050a:f67f;0b:0301;");
            std::string junk;
            for (int i = 0; i < 4096; ++i)
                junk += static_cast<char>(i * 131 % 256 == '$' ? 0 : i * 131 % 256);
            gdb.send_raw(junk);
            gdb.send_raw("$g#00");                                   // a damaged checksum
            gdb.send_raw("$m" + std::string(100000, 'f') + ",1#00"); // far longer than a packet
            gdb.send("m" + std::string(100000, '0') + ",1");
            gdb.send("m0,ffffffff");
            gdb.send_raw("$m100,");                                  // and gone mid-packet
            gdb.close();

            if (!gdb.connect(port)) {
                failure = "no second client";
                return;
            }
            EXPECT_EQ(gdb.ask("?").substr(0, 3), "T05");
            // The first client's going let it run on (into the loop, unless this one came at
            // once); this one stopped it.
            const int stopped_at = reg(gdb.ask("g"), pc);
            EXPECT_TRUE(stopped_at == 0x0103 || (stopped_at >= 0x010A && stopped_at <= 0x010E)) << stopped_at;
            EXPECT_EQ(gdb.ask("M7020,1:5a"), "OK");
            gdb.send("k");
            EXPECT_EQ(gdb.reply(), "(closed)");
        },
        60);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7020], 0x5A) << "written at the k";
}

// DeZog's side of a session, its "mame" remote: it takes one packet from each read of the socket
// (after at most one leading '+'), and leaves the rest of the read in its buffer until more
// comes, so a second packet in one write would be taken as the reply to its next request.
class dezog_client {
  public:
    ~dezog_client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connect(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    // A packet as DeZog frames it: upper-case checksum digits.
    static std::string packet(std::string_view payload) {
        uint8_t sum = 0;
        for (const char c : payload) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        char check[4];
        std::snprintf(check, sizeof check, "#%02X", sum);
        return "$" + std::string(payload) + check;
    }
    void send_raw(std::string_view bytes) const { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // What one data event gives DeZog: "+" for a lone acknowledgement, else the payload of the one
    // packet it takes; "(none)" when nothing comes, "(closed)" at the end.
    std::string event(int timeout_ms = 10000) {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0) return "(none)";
            char bytes[65536];
            const ssize_t got = recv(fd_, bytes, sizeof bytes, 0);
            if (got <= 0) return "(closed)";
            buffer_.append(bytes, static_cast<std::size_t>(got));
            if (buffer_[0] == '+') {
                buffer_.erase(0, 1);
                if (buffer_.empty()) return "+";
            }
            const std::size_t end = buffer_.find('#');
            if (buffer_[0] != '$' || end == std::string::npos || end + 2 >= buffer_.size())
                continue; // more to come
            const std::string payload = buffer_.substr(1, end - 1);
            buffer_.erase(0, end + 3);
            return payload;
        }
    }
    std::string ask(std::string_view payload) {
        send_raw(packet(payload));
        return event();
    }
    // What is left in the buffer: nothing, in a session that went as it should.
    const std::string& left() const { return buffer_; }

  private:
    int fd_ = -1;
    std::string buffer_;
};

// 0100 LD A,'*'; LD B,3; LD DE,0; CALL 0BFEEh  (three stars on the LCD, performed without ROM)
// 010A wait: LD A,(7010h); OR A; JR Z,wait     (until the debugger writes a flag)
// 0110 LD (7011h),A; RET
constexpr const char* dezog_program = "3e2a0603110000cdeebf3a1070b728fa321170c9";

// The packets DeZog sends, in its order, and every reply as its parser takes it: the set-up, the
// program's load and start, a breakpoint, a step into the call of BFEE (a breakpoint at the
// call's target) and out of it (one at the return address, read off the stack), a pause while
// the program waits, a watchpoint and the end of the session.
TEST(Gdb, DeZogsSessionReadsOnePacketAPiece) {
    VEXO_E2E_WORKSPACE(w);
    w.write("idle.hex", ":010100007688\n:00000001FF\n"); // halt: DeZog loads the program itself
    std::string failure;
    const run_result r = w.run(
        {"-headless=yes", "-pace=no", "-gdb_port=0", "-ram_path=ram.txt", "idle.hex", "100"}, {},
        [&](pid_t) {
            const int port = listening_port(w);
            dezog_client dz;
            if (port == 0 || !dz.connect(port)) {
                failure = "no server";
                return;
            }
            EXPECT_NE(
                dz.ask("qXfer:features:read:target.xml:00,FFFF").find("<architecture>z80</architecture>"),
                std::string::npos);
            EXPECT_EQ(dz.ask(std::string("M100,14:") + dezog_program), "OK");
            EXPECT_EQ(dz.ask("P0b=0001"), "OK");
            EXPECT_EQ(dz.ask("P0a=f67f"), "OK");
            // Registers by DeZog's offsets: SP at 40, PC at 44, four digits each, low byte first.
            std::string g = dz.ask("g");
            EXPECT_EQ(g.substr(40, 4), "f67f") << g;
            EXPECT_EQ(g.substr(44, 4), "0001") << g;

            // Step into the call: the call's bytes, a breakpoint at its target, a continue.
            EXPECT_EQ(dz.ask("Z1,107,0"), "OK");
            EXPECT_EQ(dz.ask("c"), "+");
            EXPECT_EQ(dz.event(), "T05hwbreak:;0a:f67f;0b:0701;");
            EXPECT_EQ(dz.ask("z1,107,0"), "OK");
            EXPECT_EQ(dz.ask("m107,4"), "cdeebf3a");
            EXPECT_EQ(dz.ask("Z1,bfee,0"), "OK");
            EXPECT_EQ(dz.ask("c"), "+");
            EXPECT_EQ(dz.event(), "T05hwbreak:;0a:f47f;0b:eebf;") << "stopped at the routine's entry";
            EXPECT_EQ(dz.ask("z1,bfee,0"), "OK");
            // The call stack as DeZog reads it, and the routine's one instruction: RET.
            EXPECT_EQ(dz.ask("m7ff4,2"), "0a01");
            EXPECT_EQ(dz.ask("m107,3"), "cdeebf");
            EXPECT_EQ(dz.ask("mbfee,4"), "c9c9c9c9");
            EXPECT_EQ(dz.ask("Z1,10a,0"), "OK");
            EXPECT_EQ(dz.ask("c"), "+");
            EXPECT_EQ(dz.event(), "T05hwbreak:;0a:f67f;0b:0a01;") << "the routine performed";
            EXPECT_EQ(dz.ask("z1,10a,0"), "OK");
            g = dz.ask("g");
            EXPECT_EQ(g.substr(4, 4), "0000") << "B counted down by the routine: " << g;

            // A pause while the program waits: the reply to the p0b that came with the \x03
            // first, then the stop, each in a read of its own.
            EXPECT_EQ(dz.ask("c"), "+");
            EXPECT_EQ(dz.event(300), "(none)") << "running";
            dz.send_raw("\x03" + dezog_client::packet("p0b"));
            const std::string pc_reply = dz.event();
            ASSERT_EQ(pc_reply.size(), 4u) << pc_reply;
            const int paused_pc = std::stoi(pc_reply.substr(2, 2) + pc_reply.substr(0, 2), nullptr, 16);
            EXPECT_GE(paused_pc, 0x010A);
            EXPECT_LE(paused_pc, 0x010F);
            EXPECT_EQ(dz.event(), "T020a:f67f;0b:" + pc_reply + ";");

            // A watchpoint on the store the flag lets through.
            EXPECT_EQ(dz.ask("M7010,1:2a"), "OK");
            EXPECT_EQ(dz.ask("Z2,7011,1"), "OK");
            EXPECT_EQ(dz.ask("c"), "+");
            EXPECT_EQ(dz.event(), "T05watch:7011;0a:f67f;0b:1301;");
            EXPECT_EQ(dz.ask("z2,7011,1"), "OK");
            EXPECT_EQ(dz.left(), "") << "nothing came that DeZog did not take";
            dz.send_raw(dezog_client::packet("k"));
            EXPECT_EQ(dz.event(), "+");
            EXPECT_EQ(dz.event(), "(closed)");
        },
        60);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7011], 0x2A) << "the store the watchpoint stopped after";
}

// A client that sends watchpoints over the whole memory as fast as it can, and asks for every
// '-' to be answered again, keeps neither the signal from ending the run nor the RAM image from
// being written: the server reads a bounded amount between two looks at the host.
TEST(Gdb, AStopSignalEndsTheRunWhateverTheClientSends) {
    VEXO_E2E_WORKSPACE(w);
    w.write("prog.hex", program_hex);
    std::string failure;
    bool closed = false;
    const run_result r = w.run(
        {"-headless=yes", "-pace=no", "-gdb_port=0", "-ram_path=ram.txt", "prog.hex", "100"}, {},
        [&](pid_t pid) {
            const int port = listening_port(w);
            gdb_client gdb;
            if (port == 0 || !gdb.connect(port)) {
                failure = "no server";
                return;
            }
            EXPECT_EQ(gdb.ask("M7020,1:a5"), "OK");
            const int fd = gdb.fd();
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
            std::string flood;
            for (int i = 0; i < 64; ++i) flood += "$Z2,0,10000#05$z2,0,10000#25-";
            const auto begin = std::chrono::steady_clock::now();
            bool signalled = false;
            while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(20)) {
                if (!signalled && std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(300)) {
                    kill(pid, SIGTERM);
                    signalled = true;
                }
                const ssize_t sent = ::send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
                if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    closed = true;
                    break;
                }
                char bytes[65536];
                const ssize_t got = recv(fd, bytes, sizeof bytes, 0);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    closed = true;
                    break;
                }
            }
        },
        60);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(closed) << "the run went on under the flood";
    EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7020], 0xA5);
}

TEST(Gdb, APortInUseIsRefused) {
    VEXO_E2E_WORKSPACE(w);
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    socklen_t length = sizeof address;
    getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    const run_result r = w.run_headless({"-gdb_port=" + std::to_string(port), "-frames=10"});
    ::close(taken);
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_NE(r.err.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos) << r.err;

    const run_result bad = w.run_headless({"-gdb_port=70000", "-frames=10"});
    EXPECT_EQ(bad.status, 2) << describe(bad);
    EXPECT_NE(bad.err.find("gdb_port"), std::string::npos) << bad.err;
}

} // namespace
} // namespace vexo::e2e
