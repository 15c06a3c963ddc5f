// A program file into the machine's memory.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/images.h"
#include "base/input_file.h"
#include "hw/hw_machine.h"

namespace vexo {

int load_program(hw_machine& m, uint16_t* out_start, const char* path, std::string* why, std::string* warning) {
    if (warning) warning->clear();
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
    std::string problem;
    const input_stream file = open_input_stream(path, &problem);
    if (!file) return refuse(problem);
    // As every HEX read: the bytes before a bad line stay stored.
    hex_past_limit past;
    const int span = hex_read_stream(file.get(), m.memory.data(), &lowest, 0x8000, &error, false, &past);
    if (!error.fault.empty()) return refuse(error.text());
    if (span <= 0) return refuse(past.first >= 0 ? "holds no data below address 8000" : "holds no data");
    if (!past.ended) return refuse("no end record: the file is cut short");
    if (warning && past.first >= 0) {
        char range[16];
        std::snprintf(range, sizeof range, "%04X-%04X", static_cast<unsigned>(past.first),
                      static_cast<unsigned>(past.last));
        *warning = std::string(path) + ": the bytes at " + range +
                   " lie above RAM (0000-7FFF) and are not loaded";
    }
    if (out_start) *out_start = lowest;
    return span;
}

} // namespace vexo
