// The debugger's protocol on any bytes a client may send, cut into pieces at a point the input
// chooses: it never faults, whatever the packets ask of the machine; the bytes cut apart give the
// same replies as the bytes together; and every reply it sends is a packet with a right checksum.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "machine/gdb_protocol.h"
#include "machine/machine.h"
#include "fuzz/fuzz_support.h"

namespace vexo::fuzz {
namespace {

std::string replies(std::string_view bytes, std::size_t cut) {
    auto m = std::make_unique<machine>();
    machine_init(*m);
    auto s = std::make_unique<gdb_session>();
    gdb_begin(*s);
    std::string out;
    gdb_receive(*s, *m, bytes.substr(0, cut), out);
    gdb_receive(*s, *m, bytes.substr(cut), out);
    // A resume lets the CPU run a little, as the host would between two reads.
    m->cpu.debug = gdb_cpu_debug(*s);
    m->cpu.cycles_left = 200;
    if (s->run != gdb_run::stopped) z80_run(&m->cpu);
    gdb_after_frame(*s, *m, out);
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
    const std::string together = vexo::fuzz::replies(bytes, 0);
    FUZZ_CHECK(vexo::fuzz::replies(bytes, cut) == together, "a cut at %zu changes the replies", cut);
    vexo::fuzz::check_packets(together);
    return 0;
}
