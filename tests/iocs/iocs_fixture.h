#pragma once
// Start-up state for the service tests, the three models' console values, and typed keys.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/model.h"
#include "app/settings.h"
#include "cpu/z80.h"
#include "host/input.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/random.h"

namespace vexo {

inline void reset_iocs_world() {
    lcd = {};
    console = {};
    z80_memory = {};
    settings = {};
    settings.pace = false;
    ports = {};
    input = {};
    cpu_state = {.mem = z80_memory.data()};
    cpu_state.bus = default_bus();
    iocs_seed = iocs_seed_start;
}

// One model's values from the model table, as the configuration step copies them.
inline void use_model(int index) { select_machine_model(index, 0); }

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

class iocs_test : public testing::Test {
  protected:
    void SetUp() override { reset_iocs_world(); }
    void TearDown() override { reset_iocs_world(); }
};

} // namespace vexo
