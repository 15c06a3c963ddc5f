#pragma once
// Common ground of the machine hardware tests: a machine at its start-up state, one model
// selected, port accesses at a chosen moment of the CPU's slice, and a scratch directory for
// serial and ROM files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/images.h"
#include "machine/machine.h"
#include "frontends/sdl/main_loop.h"
#include "config/settings.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "base/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"
#include "frontends/sdl/program.h"

namespace vexo::test {

// The machine's configuration selects the model, at the model's own clock.
void use_model(machine& m, int model_index);

// The port handlers on the bus of a machine bound to itself.
void bind_port_handlers(machine& m);

class hw_test : public testing::Test {
  protected:
    // A test drives a machine of its own, or the program's machine where it goes through the
    // front-end's code that works on that one (the serial flush of each frame and of a run's end).
    hw_test() : own_machine(std::make_unique<machine>()), m(*own_machine) {}
    explicit hw_test(machine& driven) : m(driven) {}

    void SetUp() override;
    void TearDown() override;

    // The machine replaced by a fresh one, bound, with the port handlers on its bus and its
    // CPU's cycles_left (the moment within the slice that port accesses see) long after the last
    // strobe write; the front-end back at start-up, its frames unpaced.
    void restart();

    std::unique_ptr<machine> own_machine;
    machine& m; // the machine the port accesses below reach

    uint8_t in(uint8_t port, int* extra = nullptr);
    int out(uint8_t port, uint8_t value);

    std::filesystem::path scratch; // removed after the test
    std::string scratch_file(const std::string& name) const { return (scratch / name).string(); }
};

// True when the 16 KB ROM window at window holds nothing but value.
bool window_filled(const machine& m, uint16_t window, uint8_t value);

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::string& path);
bool file_exists(const std::string& path);

} // namespace vexo::test
