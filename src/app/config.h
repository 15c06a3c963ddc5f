#pragma once
// Settings from vexoconfig.txt and -name=value arguments.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vexo {

struct config_entry {
    int line = 0;
    std::array<char, 32> key{};    // terminated
    std::array<char, 128> value{}; // terminated
};

struct config_name {
    const char* name;
    int value;
};

// The whole configuration step; 1 when at least one entry was collected.
int load_config(int argc, char** argv);

const char* config_text(const char* name, const char* fallback);
int config_int(const char* name, int fallback);
int config_hex(const char* name, int fallback);
int config_choice(const char* name, std::span<const config_name> table, int fallback);
std::string expand_path(const std::string& text);

} // namespace vexo
