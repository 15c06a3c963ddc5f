// A program file into the machine's memory.
#include <cstring>
#include <string>

#include "base/images.h"
#include "hw/hw_machine.h"

namespace vexo {

int load_program(hw_machine& m, uint16_t* out_start, const char* path, std::string* why) {
    if (path == nullptr || *path == '\0') return 0;
    auto refuse = [&](const std::string& fault) {
        if (why) *why = std::string(path) + ": " + fault;
        return -1;
    };
    // Program paths hold at most 259 characters: a longer one is refused rather than cut.
    if (std::strlen(path) > program_path_limit)
        return refuse("the path is longer than " + std::to_string(program_path_limit) + " characters");
    uint16_t lowest = 0;
    hex_error error;
    const int span = hex_read(path, m.memory.data(), &lowest, 0x8000, &error);
    if (!error.fault.empty()) return refuse(error.text());
    if (span <= 0) {
        // Measured again to tell a file of only the end record from one whose data all lies
        // in the ROM windows.
        const bool above_ram = hex_read(path, nullptr, nullptr, 0x10000) > 0;
        return refuse(above_ram ? "holds no data below address 8000" : "holds no data");
    }
    if (out_start) *out_start = lowest;
    return span;
}

} // namespace vexo
