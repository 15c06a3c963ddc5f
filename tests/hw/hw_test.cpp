/*
 * Implements the hardware tests' fixture and its file helpers. SetUp restarts the machine and the
 * front-end, then makes the scratch directory; in and out pass port accesses straight to the
 * machine that m refers to, and TearDown undoes it all.
 */
#include "hw_test.h"
#include "support/front_end.h"
#include "frontends/sdl/program.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vexo::test {

void use_model(machine& m, int model_index) { select_model(m.config, model_index); }

void bind_port_handlers(machine& m) {
    m.cpu.bus = default_bus();
    // These follow the default bus, whose assignment replaces the whole bus.
    m.cpu.bus.port_in = bus_port_in;
    m.cpu.bus.port_out = bus_port_out;
    machine_init(m);
}

void hw_test::restart() {
    reset_front_end();
    settings.pace = false; // the loop's frames never wait for real time
    // Assigned in place, so the reference m stays valid; the bus handlers are lost and must be
    // bound again.
    m = machine{};
    bind_port_handlers(m);
    m.cpu.cycles_left = 100000;
    m.ports.strobe_mark = m.cpu.cycles_left + 100000; // the last strobe write is long past
}

void hw_test::SetUp() {
    restart();
    std::string pattern = (std::filesystem::temp_directory_path() / "vexo-hw-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) FAIL() << "cannot make a scratch directory";
    scratch = pattern;
}

void hw_test::TearDown() {
    std::error_code ignored;
    // A test may have taken away the directory's permissions, which would stop the removal.
    std::filesystem::permissions(scratch, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(scratch, ignored);
    reset_front_end();
    // The program's machine outlives the fixture, unlike own_machine, so its state would reach
    // later tests.
    if (&m == &program_machine) reset_program_machine();
}

uint8_t hw_test::in(uint8_t port, int* extra) {
    // Shows through as the result if port_in stores nothing.
    uint8_t value = 0xA5;
    const int cycles = port_in(m, &value, port);
    if (extra) *extra = cycles;
    return value;
}

int hw_test::out(uint8_t port, uint8_t value) { return port_out(m, port, value); }

bool window_filled(const machine& m, uint16_t window, uint8_t value) {
    for (int i = 0; i < rom_bank_size; ++i)
        if (m.memory[window + i] != value) return false;
    return true;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A missing file gives an empty vector, just as an empty one does; file_exists tells them apart.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

} // namespace vexo::test
