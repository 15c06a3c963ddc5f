#pragma once
// Common ground of the machine hardware tests: the program back at its start-up state, one
// model selected, port accesses at a chosen moment of the CPU's slice, and a scratch
// directory for serial and ROM files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/images.h"
#include "app/machine.h"
#include "app/main_loop.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "hw/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "hw/sio.h"

namespace vexo::test {

// The values the model table gives each model, as the configuration step copies them.
void use_model(int model_index);

// Everything the hardware, the main loop and the CPU remember, back to start-up.
void reset_program_state();

class hw_test : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The CPU record the port handlers see; cycles_left is the moment within the slice.
    z80_state cpu{.mem = z80_memory.data()};

    uint8_t in(uint8_t port, int* extra = nullptr);
    int out(uint8_t port, uint8_t value);

    std::filesystem::path scratch; // removed after the test
    std::string scratch_file(const std::string& name) const { return (scratch / name).string(); }
};

// True when the 16 KB ROM window at window holds nothing but value.
bool window_filled(uint16_t window, uint8_t value);

void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_file(const std::string& path);
bool file_exists(const std::string& path);

} // namespace vexo::test
