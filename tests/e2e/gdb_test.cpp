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
// was; k leaves the machine stopped for the next client, who finds it where it was.
TEST(Gdb, BadInputAndKillLeaveTheServerForTheNextClient) {
    VEXO_E2E_WORKSPACE(w);
    w.write("prog.hex", program_hex);
    std::string failure;
    const run_result r = w.run(
        {"-headless=yes", "-pace=no", "-gdb_port=0", "prog.hex", "100"}, {},
        [&](pid_t) {
            const int port = listening_port(w);
            gdb_client gdb;
            if (port == 0 || !gdb.connect(port)) {
                failure = "no server";
                return;
            }
            EXPECT_EQ(gdb.ask("s"), "T050a:f67f;0b:0301;");
            std::string junk;
            for (int i = 0; i < 4096; ++i) junk += static_cast<char>(i * 131 % 256 == '$' ? 0 : i * 131 % 256);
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
            gdb.send("k");
            EXPECT_EQ(gdb.reply(), "(closed)");

            if (!gdb.connect(port)) {
                failure = "no third client";
                return;
            }
            EXPECT_EQ(reg(gdb.ask("g"), pc), stopped_at) << "held since the k";
            EXPECT_EQ(gdb.ask("M7010,1:01"), "OK");
            EXPECT_EQ(gdb.ask("D"), "OK");
        },
        60);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(r.status, 0) << describe(r);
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
