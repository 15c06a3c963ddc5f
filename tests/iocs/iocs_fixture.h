#pragma once
// Start-up state for the service tests, the three models' console values, and typed keys.
#include <gtest/gtest.h>

#include <initializer_list>

#include "machine/machine.h"
#include "base/model.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "iocs/random.h"
#include "support/front_end.h"

namespace vexo {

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

// Each test works on its own machine, m, fresh and bound, with the host's input queue empty.
class iocs_test : public testing::Test {
  protected:
    void SetUp() override { restart(); }
    void TearDown() override { reset_front_end(); }

    // A fresh machine and an empty input queue, for each case of a table.
    void restart() {
        reset_front_end();
        m = machine{};
        machine_init(m);
    }

    // The native routine at `target`, on m's own CPU record.
    int dispatch(uint16_t target) { return iocs_dispatch(m, &m.cpu, target); }

    machine m;
};

} // namespace vexo
