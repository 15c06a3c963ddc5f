// A program file into the machine's memory.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/images.h"
#include "base/input_file.h"
#include "hw/hw_machine.h"

namespace vexo {

namespace {

// An Intel HEX program from the stream into RAM, as load_program says; name begins its messages.
int read_program(hw_machine& m, std::FILE* file, uint16_t* out_start, const std::string& name,
                 std::string* why, std::string* warning) {
    auto refuse = [&](const std::string& fault) {
        if (why) *why = name + ": " + fault;
        return -1;
    };
    uint16_t lowest = 0;
    hex_error error;
    // As every HEX read: the bytes before a bad line stay stored.
    hex_past_limit past;
    const int span = hex_read_stream(file, m.memory.data(), &lowest, 0x8000, &error, false, &past);
    // Not a damaged Intel HEX file but none at all: most likely an assembler's binary output.
    if (error.line == 1 && error.fault == "does not start with ':'")
        return refuse("not Intel HEX: assemble with pasmo --hex, or give binary_at=ADDRESS");
    if (!error.fault.empty()) return refuse(error.text());
    if (span <= 0) return refuse(past.first >= 0 ? "holds no data below address 8000" : "holds no data");
    if (!past.ended) return refuse("no end record: the file is cut short");
    if (warning && past.first >= 0) {
        char range[16];
        std::snprintf(range, sizeof range, "%04X-%04X", static_cast<unsigned>(past.first),
                      static_cast<unsigned>(past.last));
        *warning = name + ": the bytes at " + range + " lie above RAM (0000-7FFF) and are not loaded";
    }
    if (out_start) *out_start = lowest;
    return span;
}

} // namespace

int load_program(hw_machine& m, uint16_t* out_start, const char* path, std::string* why,
                 std::string* warning) {
    if (warning) warning->clear();
    if (path == nullptr || *path == '\0') return 0;
    auto refuse = [&](const std::string& fault) {
        if (why) *why = std::string(path) + ": " + fault;
        return -1;
    };
    // Program paths hold at most 259 characters: a longer one is refused rather than cut.
    if (std::strlen(path) > program_path_limit)
        return refuse("the path is longer than " + std::to_string(program_path_limit) + " characters");
    std::string problem;
    const input_stream file = open_input_stream(path, &problem);
    if (!file) return refuse(problem);
    return read_program(m, file.get(), out_start, path, why, warning);
}

int load_program_text(hw_machine& m, uint16_t* out_start, std::string_view text, const std::string& name,
                      std::string* why) {
    if (text.empty()) {
        if (why) *why = name + ": holds no data";
        return -1;
    }
    std::string bytes(text);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    if (file == nullptr) {
        if (why) *why = name + ": cannot be read";
        return -1;
    }
    const int span = read_program(m, file, out_start, name, why, nullptr);
    std::fclose(file);
    return span;
}

int load_binary_program(hw_machine& m, uint16_t address, const char* path, std::string* why, bool* cut) {
    if (path == nullptr || *path == '\0') return 0;
    auto refuse = [&](const std::string& fault) {
        if (why) *why = std::string(path) + ": " + fault;
        return -1;
    };
    if (std::strlen(path) > program_path_limit)
        return refuse("the path is longer than " + std::to_string(program_path_limit) + " characters");
    // One byte more than RAM holds from the address on tells a file that does not fit.
    const unsigned room = 0x8000u - address;
    std::vector<uint8_t> bytes(room + 1);
    std::string problem;
    const input_stream file = open_input_stream(path, &problem);
    if (!file) return refuse(problem);
    const auto got = static_cast<unsigned>(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get())) return refuse("cannot read it");
    if (got == 0) return refuse("holds no data");
    const unsigned kept = std::min(got, room);
    std::copy_n(bytes.begin(), kept, m.memory.begin() + address);
    if (cut) *cut = got > room;
    return static_cast<int>(kept);
}

} // namespace vexo
