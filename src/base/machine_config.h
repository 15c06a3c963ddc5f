#pragma once
// What the machine is configured to be for a run: its model, read through a pointer into the
// built-in model table, and the run settings its own code reads. A default-constructed
// configuration is a PC-G850 at its own clock with every setting at its default, as a run
// without any configuration is.
#include "base/model.h"
#include "base/setting_catalogue.h"

namespace vexo {

struct machine_config {
    const machine_model* model = &machine_model_get(model_g850);
    int clock_hz = model->clock_hz; // the clock in effect: the setting times 1000, or the model's
    int refresh = setting_of(setting::refresh).fallback; // frames per second, 1..360
    bool rom_present = false; // a ROM directory was given: the ROM's own code answers calls into it
    int emulate_iocs = setting_of(setting::emulate_iocs).fallback;
    int lcd_scales = setting_of(setting::lcd_scales).fallback;
    int file_filter = setting_of(setting::file_filter).fallback;
    int serial_test = setting_of(setting::serial_test).fallback;
    int debug = setting_of(setting::debug).fallback;
};

// The clock a clock setting in kHz gives the model: 0 kHz or less means the model's own, and a
// huge one stops at what fits in Hz.
int clock_hz_for(const machine_model& model, int clock_setting_khz);

// The model of the table at model_index (the PC-G850 for an index out of range), at the clock
// the setting gives it.
void select_model(machine_config& config, int model_index, int clock_setting_khz = 0);

} // namespace vexo
