// The state reader on any input, two ways: the bytes as a state file as they are (almost always
// refused by the checksum), and as patches on a sound state file of a busy machine, resealed
// with a good checksum so that every field and check behind it is reached. Checked: a refused
// file leaves the machine exactly as it was, and a file taken writes a file that reads back to
// the same bytes, and runs a few frames.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "machine/frame.h"
#include "machine/machine.h"
#include "machine/state.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"

namespace vexo::fuzz {
namespace {

machine started() {
    machine m;
    m.cpu.iocs_on = 1;
    machine_init(m);
    machine_reset(m);
    power_on_ports(m);
    machine_start(m, run_mode::monitor);
    for (int frame = 0; frame < 4; ++frame) machine_frame(m, {});
    return m;
}

void check(const machine& before, std::string_view bytes) {
    machine m = before;
    machine_init(m);
    const std::string written = state_write(m);
    if (!state_read(m, bytes).empty()) {
        if (state_write(m) != written) std::abort(); // a refusal changed the machine
        return;
    }
    // What was taken writes a file that reads back to itself (a file may say the same in other
    // bytes: a buffer's trailing zeros written out).
    const std::string again = state_write(m);
    machine copy = before;
    if (!state_read(copy, again).empty() || state_write(copy) != again) std::abort();
    for (int frame = 0; frame < 3; ++frame) machine_frame(m, {});
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vexo;
    static const machine base = fuzz::started();
    static const std::string sound = state_write(base);
    fuzz::check(base, std::string_view(reinterpret_cast<const char*>(data), size));
    // Patches: three bytes of place (within the file) and one of value each.
    std::string patched = sound;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const std::size_t at =
            (std::size_t{data[i]} | std::size_t{data[i + 1]} << 8 | std::size_t{data[i + 2]} << 16) %
            (patched.size() - 4);
        patched[at] = static_cast<char>(data[i + 3]);
    }
    const uint32_t crc = state_crc32(std::string_view(patched).substr(0, patched.size() - 4));
    for (int k = 0; k < 4; ++k)
        patched[patched.size() - 4 + static_cast<std::size_t>(k)] = static_cast<char>(crc >> (8 * k));
    fuzz::check(base, patched);
    return 0;
}
