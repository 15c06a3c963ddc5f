// Choosing the model a machine is and the clock it runs at.
#include "base/machine_config.h"

#include <limits>

namespace vexo {

int clock_hz_for(const machine_model& model, int clock_setting_khz) {
    constexpr int max_khz = std::numeric_limits<int>::max() / 1000;
    if (clock_setting_khz <= 0) return model.clock_hz;
    return (clock_setting_khz > max_khz ? max_khz : clock_setting_khz) * 1000;
}

void select_model(machine_config& config, int model_index, int clock_setting_khz) {
    config.model = &machine_model_get(model_index);
    config.clock_hz = clock_hz_for(*config.model, clock_setting_khz);
}

} // namespace vexo
