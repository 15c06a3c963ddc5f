#pragma once
// Start-up state for the service tests, the three models' console values, and typed keys.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "app/machine.h"
#include "app/model.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "iocs/random.h"

namespace vexo {

// The host side the services still read from the program: the model's geometry and the ROM in
// settings, and the scripted input queue.
inline void reset_host_side() {
    settings = {};
    settings.pace = false;
    input = {};
}

// The machine's configuration selects the model.
inline void use_model(machine& m, int index) { select_model(m.config, index); }

// A ROM present for the machine: the services leave calls into it to the ROM's code.
inline void use_rom(machine& m, bool present) { m.config.rom_present = present; }

inline const char* model_name(int index) {
    return index == model_e200 ? "PC-E200" : index == model_g815 ? "PC-G815" : "PC-G850";
}

// Each key pressed and released again, in turn, through the scripted input queue.
inline void type_keys(std::initializer_list<int> keys) {
    for (int key : keys) {
        input.script.push_back({scripted_event::press, key});
        input.script.push_back({scripted_event::release, key});
    }
}

// The generator's sequence worked out on its own, to state what each register should receive.
struct reference_draws {
    uint32_t state = iocs_seed_start;
    uint32_t step() { return state = state * 65541u + 1u; }
    uint8_t r8() { return static_cast<uint8_t>(step() >> 24); }
    uint16_t r16() { return static_cast<uint16_t>(step() >> 16); }
};

// Each test works on its own machine, m, fresh and bound, with the host side at its defaults.
class iocs_test : public testing::Test {
  protected:
    iocs_test() : iocs_test(nullptr) {}
    // Works on `shared` instead of a machine of its own (see shared_machine_test).
    explicit iocs_test(machine* shared)
        : own(shared == nullptr ? std::make_unique<machine>() : nullptr), m(shared ? *shared : *own) {}

    void SetUp() override { reset_iocs_world(); }
    void TearDown() override { reset_iocs_world(); }

    // A fresh machine and host side, for each case of a table.
    void reset_iocs_world() {
        reset_host_side();
        m = machine{};
        machine_bind(m);
    }

    // The native routine at `target`, on m's own CPU record.
    int dispatch(uint16_t target) { return iocs_dispatch(m, &m.cpu, target); }

    std::unique_ptr<machine> own;
    machine& m;
};

// The path that still meets the program's machine through the LCD controller: the display start a
// scroll writes to the controller lands in the program's machine's LCD. Tests of it run on the
// program's machine, freshly reset.
class shared_machine_test : public iocs_test {
  protected:
    shared_machine_test() : iocs_test(&program_machine) {}
};

} // namespace vexo
