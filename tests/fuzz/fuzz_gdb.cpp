// The debugger's protocol on any bytes a client may send, cut into pieces at a point the input
// chooses: it never faults, whatever the packets ask of the machine (memory and watchpoint ranges
// of any length, at any address, wrapping or not); the bytes cut apart give the same replies as
// the bytes together; every reply it sends is a packet with a right checksum, never two in one
// write; and the CPU's marks are those of the watchpoints that are left.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine/gdb_protocol.h"
#include "machine/machine.h"
#include "fuzz/fuzz_support.h"
#include "iocs/dispatch.h"

namespace vexo::fuzz {
namespace {

void check_writes(const gdb_writes& writes) {
    for (const std::string& w : writes) {
        std::size_t packets = 0;
        for (const char c : w) packets += c == '$';
        FUZZ_CHECK(packets <= 1, "%zu packets in one write", packets);
    }
}

// Each address's watch marks are set exactly where a watchpoint left in the list covers it.
void check_marks(const gdb_session& s) {
    std::vector<uint8_t> expected(z80_memory_size);
    for (const gdb_watch& w : s.watches) {
        FUZZ_CHECK(uint32_t{w.address} + w.length <= z80_memory_size, "a watchpoint past FFFF");
        const uint8_t marks = w.type == 2   ? z80_mark_write
                              : w.type == 3 ? z80_mark_read
                                            : z80_mark_write | z80_mark_read;
        for (uint32_t i = 0; i < w.length; ++i) expected[w.address + i] |= marks;
    }
    for (uint32_t a = 0; a < z80_memory_size; ++a)
        FUZZ_CHECK((s.debug.marks[a] & (z80_mark_write | z80_mark_read)) == expected[a],
                   "address %04x marked wrongly", a);
}

gdb_writes replies(std::string_view bytes, std::size_t cut) {
    auto m = std::make_unique<machine>();
    machine_init(*m);
    m->cpu.iocs_on = 1;
    auto s = std::make_unique<gdb_session>();
    gdb_begin(*s);
    gdb_writes out;
    gdb_receive(*s, *m, bytes.substr(0, cut), out);
    gdb_receive(*s, *m, bytes.substr(cut), out);
    // A resume lets the CPU run a little, as the host would between two reads.
    m->cpu.debug = gdb_cpu_debug(*s, *m);
    m->cpu.cycles_left = 200;
    if (s->run != gdb_run::stopped && m->service_wait.kind == service_kind::none) z80_run(&m->cpu);
    gdb_after_frame(*s, *m, out);
    check_writes(out);
    check_marks(*s);
    return out;
}

std::string joined(const gdb_writes& writes) {
    std::string out;
    for (const std::string& w : writes) out += w;
    return out;
}

void check_packets(const std::string& out) {
    for (std::size_t i = 0; i < out.size();) {
        if (out[i] == '+' || out[i] == '-') {
            ++i;
            continue;
        }
        FUZZ_CHECK(out[i] == '$', "byte %d outside a packet", out[i]);
        const std::size_t end = out.find('#', i);
        FUZZ_CHECK(end != std::string::npos && end + 2 < out.size(), "an unfinished packet");
        uint8_t sum = 0;
        for (std::size_t j = i + 1; j < end; ++j) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(out[j]));
        const unsigned sent = static_cast<unsigned>(std::stoul(out.substr(end + 1, 2), nullptr, 16));
        FUZZ_CHECK(sent == sum, "checksum %02x for %02x", sent, sum);
        i = end + 3;
    }
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    vexo::gdb_writes together = vexo::fuzz::replies(bytes, 0);
    vexo::gdb_writes apart = vexo::fuzz::replies(bytes, cut);
    // A pause's stop reply waits for the replies to what came in the same read: a cut between the
    // \x03 and the packets behind it may send it sooner (and a '-' then asks for it again rather
    // than for the reply before, a D no longer takes it back), but no other packet goes or comes.
    // (A packet sent again on a '-' goes without the '+' it first had.)
    if (bytes.find('\x03') != std::string_view::npos) {
        const auto others = [](const vexo::gdb_writes& writes) {
            std::set<std::string> kept;
            for (const std::string& w : writes)
                if (w.find("$T02") == std::string::npos) kept.insert(w.substr(w.starts_with('+') ? 1 : 0));
            return kept;
        };
        FUZZ_CHECK(others(together) == others(apart), "a cut at %zu changes the replies", cut);
    } else {
        FUZZ_CHECK(apart == together, "a cut at %zu changes the replies", cut);
    }
    vexo::fuzz::check_packets(vexo::fuzz::joined(together));
    return 0;
}
