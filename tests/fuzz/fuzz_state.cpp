// The state reader on any input, two ways: the bytes as a state file as they are (almost always
// refused by the checksum), and as patches on a sound state file of a busy machine, resealed
// with a good checksum so that every field and check behind it is reached. Checked: a refused
// file leaves the machine exactly as it was, and a file taken writes a file that reads back to
// the same bytes, runs a few frames, and what it then saves loads again. The patches are bytes,
// and whole fields set to the ends of their widths, so that counts, countdowns and carries far
// outside what a run makes reach the frame loop behind the checks.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/frame.h"
#include "machine/machine.h"
#include "machine/state.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"

namespace vexo::fuzz {
namespace {

// A machine at the monitor, and one running a program (a loop with interrupts on), whose frames
// go through the CPU's budget, the timer and the interrupts.
machine started(run_mode mode) {
    machine m;
    m.cpu.iocs_on = 1;
    machine_init(m);
    machine_reset(m);
    power_on_ports(m);
    if (mode == run_mode::program) {
        constexpr uint8_t loop[] = {0xFB, 0x18, 0xFE}; // EI; JR $-0
        std::copy(std::begin(loop), std::end(loop), m.memory.begin() + 0x7000);
        prepare_program_start(m, 0x7000);
    }
    machine_start(m, mode);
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
    // A state may switch the trace on: its lines are not what is tried here, and a frame of
    // them would fill the log and slow every run.
    m.cpu.trace_on = 0;
    for (int frame = 0; frame < 3; ++frame) machine_frame(m, {});
    // What the machine became after running from it is a state vexo saves, and must load again.
    const std::string after = state_write(m);
    machine reloaded = before;
    machine_init(reloaded);
    if (!state_read(reloaded, after).empty()) std::abort();
}

// The values a field is most often wrong with: the ends of every width and both sides of zero.
constexpr uint64_t edge_values[] = {
    0,
    1,
    2,
    3,
    0x7F,
    0x80,
    0xFF,
    0x100,
    0x7FFF,
    0x8000,
    0xFFFF,
    0x10000,
    0x7FFFFFFF,
    0x80000000,
    0xFFFFFFFF,
    0xFFFFFFFE,
    0x7FFFFFFFFFFFFFFF,
    0x8000000000000000,
    0xFFFFFFFFFFFFFFFF,
    160,
    161,
    162,
    163,
};

// Where each part's fields lie in a state file: after its tag and its length.
std::vector<std::pair<std::size_t, std::size_t>> parts_of(const std::string& file) {
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    for (std::size_t at = state_magic.size() + 4; at + 8 <= file.size() - 4;) {
        std::size_t length = 0;
        for (std::size_t k = 0; k < 4; ++k)
            length |= std::size_t{static_cast<uint8_t>(file[at + 4 + k])} << (8 * k);
        if (length > 0) parts.emplace_back(at + 8, length);
        at += 8 + length;
    }
    return parts;
}

// The file resealed with a good checksum.
void seal(std::string& file) {
    const uint32_t crc = state_crc32(std::string_view(file).substr(0, file.size() - 4));
    for (int k = 0; k < 4; ++k)
        file[file.size() - 4 + static_cast<std::size_t>(k)] = static_cast<char>(crc >> (8 * k));
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vexo;
    static const machine bases[] = {fuzz::started(run_mode::monitor), fuzz::started(run_mode::program)};
    // The last byte picks the machine the patches are made on.
    const machine& base = bases[size > 0 ? data[size - 1] % 2 : 0];
    const std::string sound = state_write(base);
    fuzz::check(base, std::string_view(reinterpret_cast<const char*>(data), size));
    // Patches: three bytes of place (within the file) and one of value each.
    std::string patched = sound;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const std::size_t at =
            (std::size_t{data[i]} | std::size_t{data[i + 1]} << 8 | std::size_t{data[i + 2]} << 16) %
            (patched.size() - 4);
        patched[at] = static_cast<char>(data[i + 3]);
    }
    fuzz::seal(patched);
    fuzz::check(base, patched);
    // Field mutations: a part of the file (the first byte), a place in it (the next two), each
    // given a whole field's worth of an edge value (the fourth byte picks the width, 1, 2, 4 or 8
    // bytes, and the value), little-endian as fields are. Parts are picked alike whatever their
    // size, so the small sections (the loop, the CPU, the ports) are hit as often as the memory.
    const std::vector<std::pair<std::size_t, std::size_t>> parts = fuzz::parts_of(sound);
    std::string fields = sound;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const auto [start, length] = parts[data[i] % parts.size()];
        const std::size_t at = start + (std::size_t{data[i + 1]} | std::size_t{data[i + 2]} << 8) % length;
        const std::size_t width = std::size_t{1} << (data[i + 3] & 3);
        const uint64_t value = fuzz::edge_values[(data[i + 3] >> 2) % std::size(fuzz::edge_values)];
        for (std::size_t k = 0; k < width && at + k < fields.size() - 4; ++k)
            fields[at + k] = static_cast<char>(value >> (8 * k));
    }
    fuzz::seal(fields);
    fuzz::check(base, fields);
    return 0;
}
