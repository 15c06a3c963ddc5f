// What the debugger's protocol costs the host: setting a watchpoint over (nearly) the whole
// memory, the first ones against the last of a thousand, and all thousand; and the two-byte
// reads of the stack scan gdb makes at every stop, per packet. Beside the length of a frame at
// 60 Hz, for scale.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "machine/gdb_protocol.h"
#include "machine/machine.h"

using namespace vexo;

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string packet(const char* format, unsigned a, unsigned b) {
    char payload[64];
    std::snprintf(payload, sizeof payload, format, a, b);
    return gdb_frame(payload);
}

} // namespace

int main() {
    auto m = std::make_unique<machine>();
    machine_init(*m);
    auto s = std::make_unique<gdb_session>();
    gdb_begin(*s);
    gdb_writes out;
    s->acks = false;

    constexpr int watches = 1000;
    double first10 = 0, last10 = 0;
    const auto all = std::chrono::steady_clock::now();
    for (int i = 0; i < watches; ++i) {
        const std::string p = packet("Z2,%x,%x", 0, 0x10000 - static_cast<unsigned>(i));
        const auto start = std::chrono::steady_clock::now();
        gdb_receive(*s, *m, p, out);
        const double ms = ms_since(start);
        if (i < 10) first10 += ms;
        if (i >= watches - 10) last10 += ms;
        out.clear();
    }
    const double total = ms_since(all);
    std::printf("watchpoint of 64 KB: first ten %.3f ms each, last ten of %d %.3f ms each (ratio %.2f)\n",
                first10 / 10, watches, last10 / 10, last10 / first10);
    std::printf("%d watchpoints of 64 KB set in %.1f ms\n", watches, total);

    constexpr unsigned reads = 0x8000;
    const auto scan = std::chrono::steady_clock::now();
    for (unsigned a = 0; a < reads; ++a) {
        gdb_receive(*s, *m, packet("m%x,%x", 0x8000 + a, 2), out);
        out.clear();
    }
    const double scan_ms = ms_since(scan);
    std::printf("stack scan: %u two-byte reads in %.1f ms, %.2f us a packet (a frame at 60 Hz: 16.7 ms)\n",
                reads, scan_ms, scan_ms * 1000 / reads);
    return 0;
}
