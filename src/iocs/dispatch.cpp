// Which called addresses run natively. The CPU offers every taken CALL, JP and RST (and the
// interrupt entry) here with PC already at the target; a result of 0 or more means the routine was
// performed and the CPU returns to the caller, charging the result as T-states.
#include "iocs/dispatch.h"

#include <bit>
#include <span>

#include "base/keys.h"
#include "base/model.h"
#include "hw/ports.h"
#include "iocs/console.h"
#include "iocs/graphics.h"
#include "iocs/iocs_machine.h"
#include "iocs/serial_services.h"
#include "iocs/services.h"

namespace vexo {

namespace {

struct service_entry {
    uint16_t address;
    int (*service)(iocs_machine& m, z80_state* cpu);
};

int g850_8aad(iocs_machine&, z80_state*) { return 1500; }

// clang-format off
constexpr service_entry common_services[] = {
    {0xBCFD, iocs_wait_key},
    {0xBD09, iocs_prompt_a},
    {0xBD0F, iocs_prompt_hl},
    {0xBE53, iocs_scan_key},
    {0xBE56, iocs_key_to_char},
    {0xBE5F, iocs_put_char},
    {0xBE62, iocs_put_char_or_space},
    {0xBE65, iocs_move_rows_down},
    {0xBFD0, iocs_put_dots},
    {0xBFEB, iocs_scroll},
    {0xBFEE, iocs_repeat_char},
    {0xBFF1, iocs_put_text},
    {0xC110, iocs_power_off},
};

constexpr service_entry g815_services[] = {
    {0x93CD, graphics_bank_call},
    {0x9490, graphics_bank_call},
};

// The PC-G850 ROM reaches some common routines through entries of its own as well.
constexpr service_entry g850_services[] = {
    {0x8440, iocs_put_char_or_space},
    {0x871A, serial_initialise},
    {0x89BE, iocs_scan_key},
    {0x8AAD, g850_8aad},
    {0x93CB, graphics_bank_call},
    {0x93CD, graphics_bank_call},
    {0xBB6B, graphics_bank_call},
    {0xBCC4, iocs_wait_char},
    {0xBCDF, serial_receive_timed},
    {0xBCE2, serial_receive},
    {0xBCE5, serial_receive},
    {0xBCE8, serial_open},
    {0xBCEB, serial_close},
    {0xBD00, iocs_get_dots},
    {0xBD03, show_all_registers},
    {0xBD15, serial_receive_line},
    {0xBFAF, serial_send_byte},
    {0xBFB2, serial_send_text},
    {0xBFCD, iocs_wait_key},
    {0xF9BD, iocs_hex_text},
};
// clang-format on

constexpr int missing_rom_cost = 100;

// A register display stays until a key is pressed; the frames that follow wait for it, and the
// registers come back as they were.
int wait_over_registers(iocs_machine& m) {
    m.service_wait.kind = service_kind::registers;
    key_wait_begin(m, m.service_wait.key);
    return z80_service_waits;
}

const service_entry* find_service(std::span<const service_entry> table, uint16_t target) {
    for (const service_entry& entry : table)
        if (entry.address == target) return &entry;
    return nullptr;
}

std::span<const service_entry> model_services(const iocs_machine& m) {
    switch (m.config.model->index) {
    case model_g815: return g815_services;
    case model_g850: return g850_services;
    default: return {};
    }
}

} // namespace

int bus_iocs_dispatch(void* context, z80_state* cpu, uint16_t target) {
    return iocs_dispatch(static_cast<iocs_machine&>(bus_machine(context)), cpu, target);
}

namespace {

constexpr uint16_t register_display_entry = 0x0030; // RST 30h
constexpr uint16_t interrupt_entry = 0x0038;        // the mode-1 interrupt's RST 38h

// A routine of the missing ROM: every address of the ROM windows while no ROM is there.
bool missing_rom_routine(const iocs_machine& m, uint16_t target) {
    return target >= 0x8000 && !m.config.rom_present;
}

} // namespace

int iocs_dispatch(iocs_machine& m, z80_state* cpu, uint16_t target) {
    if (target > 0x0040 && target < 0x8000) return -1; // RAM: the program's own code
    if (target == register_display_entry) return show_registers(m, cpu);
    if (target == interrupt_entry) {
        // Dismisses the interrupt at once, with interrupts enabled again.
        cpu->halted = 0;
        cpu->iff = 3;
        m.ports.irq_mask = 0x0F;
        return 1000;
    }
    const service_entry* entry = find_service(common_services, target);
    if (entry == nullptr) entry = find_service(model_services(m), target);
    if (entry != nullptr) {
        // What the routine draws is entered from the call's moment on; the routine moves it on.
        m.lcd.lit.routine_offset = 0;
        const int cost = entry->service(m, cpu);
        m.lcd.lit.routine_offset = 0;
        return cost;
    }
    // A routine of the missing ROM returns at once.
    return missing_rom_routine(m, target) ? missing_rom_cost : -1;
}

bool iocs_native_entry(const iocs_machine& m, uint16_t address) {
    if (m.cpu.iocs_on == 0) return false;
    return address == register_display_entry || address == interrupt_entry || missing_rom_routine(m, address);
}

uint8_t key_scan(const iocs_machine& m) {
    if (m.ports.on_key != 0) return key_on;
    const auto& matrix = m.ports.key_matrix;
    std::size_t first = 0;
    while (first < matrix.size() && matrix[first] == 0) ++first;
    if (first == matrix.size()) return 0;

    int value = key_several;
    if (std::has_single_bit(matrix[first]))
        value = 1 + 8 * static_cast<int>(first) + std::countr_zero(matrix[first]);
    for (std::size_t i = first + 1; i < matrix.size(); ++i)
        if (matrix[i] != 0) value = key_several;
    if (m.ports.shift_key != 0) value |= 0x80;
    return static_cast<uint8_t>(value);
}

int show_registers(iocs_machine& m, z80_state* cpu) {
    console_clear(m);
    console_print_at(m, 0, 0, "PC=%04X  AF=%02X %02X", cpu->PC, cpu->A, cpu->F);
    console_print_at(m, 0, 1, "SP=%04X  BC=%02X %02X", cpu->SP, cpu->B, cpu->C);
    console_print_at(m, 0, 2, "IX=%04X  DE=%02X %02X", cpu->IX, cpu->D, cpu->E);
    console_print_at(m, 0, 3, "IY=%04X  HL=%02X %02X", cpu->IY, cpu->H, cpu->L);
    return wait_over_registers(m);
}

int show_all_registers(iocs_machine& m, z80_state* cpu) {
    const auto pair = [&](uint8_t row, const char* name, uint8_t high, uint8_t low, uint16_t alternate) {
        console_print_at(m, 0, row, "%s=%02X %02X  %s'=%02X %02X", name, high, low, name,
                         static_cast<unsigned>(alternate >> 8), static_cast<unsigned>(alternate & 0xFF));
    };
    console_clear(m);
    console_print_at(m, 0, 0, "PC=%04X   SP=%04X", cpu->PC, cpu->SP);
    pair(1, "AF", cpu->A, cpu->F, cpu->AF_alt);
    pair(2, "BC", cpu->B, cpu->C, cpu->BC_alt);
    pair(3, "DE", cpu->D, cpu->E, cpu->DE_alt);
    pair(4, "HL", cpu->H, cpu->L, cpu->HL_alt);
    console_print_at(m, 0, 5, "IX=%04X   IY=%04X", cpu->IX, cpu->IY);
    return wait_over_registers(m);
}

} // namespace vexo
