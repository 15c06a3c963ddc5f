#include "app/settings.h"

#include <limits>

#include "app/model.h"

namespace vexo {

settings_state settings{};

void select_machine_model(int model_index, int clock_setting_khz) {
    const machine_model& model = machine_model_get(model_index);
    settings.model_index = model.index;
    settings.key_hold_cycles = model.key_hold_cycles;
    settings.cell_width = model.cell_width;
    settings.cell_height = model.cell_height;
    settings.text_columns = model.text_columns;
    settings.text_rows = model.text_rows;
    settings.vram_stride = model.vram_stride;
    settings.lcd_lines = model.lcd_lines;
    settings.iocs_columns = model.iocs_columns;
    settings.vram_rows = model.vram_rows;
    settings.lcd_width = model.cell_width * model.text_columns;
    settings.lcd_height = model.text_rows * 8;
    // A clock of 0 kHz or less means "the model's own"; a huge one stops at what fits in Hz.
    constexpr int max_khz = std::numeric_limits<int>::max() / 1000;
    if (clock_setting_khz <= 0)
        settings.clock_hz = model.clock_hz;
    else
        settings.clock_hz = (clock_setting_khz > max_khz ? max_khz : clock_setting_khz) * 1000;
}

} // namespace vexo
