#include "app/settings.h"

#include "app/machine_config.h"
#include "app/model.h"

namespace vexo {

settings_state settings{};

void select_machine_model(settings_state& s, int model_index, int clock_setting_khz) {
    const machine_model& model = machine_model_get(model_index);
    s.model_index = model.index;
    s.key_hold_cycles = model.key_hold_cycles;
    s.cell_width = model.cell_width;
    s.cell_height = model.cell_height;
    s.text_columns = model.text_columns;
    s.text_rows = model.text_rows;
    s.vram_stride = model.vram_stride;
    s.lcd_lines = model.lcd_lines;
    s.iocs_columns = model.iocs_columns;
    s.vram_rows = model.vram_rows;
    s.lcd_width = lcd_width_of(model);
    s.lcd_height = lcd_height_of(model);
    s.clock_hz = clock_hz_for(model, clock_setting_khz);
}

void select_machine_model(int model_index, int clock_setting_khz) {
    select_machine_model(settings, model_index, clock_setting_khz);
}

} // namespace vexo
