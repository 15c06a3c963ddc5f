// Stand-ins until the application frame lands.
#include "app/config.h"
#include "app/images.h"
#include "app/machine.h"
#include "app/model.h"
#include "app/settings.h"

namespace vexo {

machine_state machine{};
rom_state rom{};

int load_config(int, char**) { return 0; }
void machine_reset() {}
void power_on_ports() {}
void prepare_program_start(uint16_t) {}
int load_program(uint16_t*, const char*) { return 0; }
int load_rom(const char*) { return 1; }
void load_ram_image(const char*) {}
int save_ram_image(const char*) { return 0; }
int hex_write_file(const char*, const uint8_t*, int, int) { return 0; }
unsigned read_binary(const char*, uint8_t*, unsigned) { return 0; }
int write_binary(const char*, const uint8_t*, int) { return 0; }

} // namespace vexo
