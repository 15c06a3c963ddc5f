#include "app/settings.h"

#include "app/machine_config.h"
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
    settings.lcd_width = lcd_width_of(model);
    settings.lcd_height = lcd_height_of(model);
    settings.clock_hz = clock_hz_for(model, clock_setting_khz);
}

} // namespace vexo
