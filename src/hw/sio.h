#pragma once
// Serial files streamed through the 11-pin lines.
#include <array>
#include <cstdint>
#include <string>

namespace vexo {

inline constexpr int sio_buffer_size = 131072;

struct sio_state {
    int sio_mode = 0; // 0 stopped, 1 input file, 2 output file
    std::array<uint8_t, sio_buffer_size> sio_buffer{};
    int sio_length = 0;
    int sio_counter = 0;
    bool sio_receiving = false;
    std::string sio_in_path;
    std::string sio_out_path;
};

extern sio_state sio;

int sio_open_input(const char* path);
int sio_open_output(const char* path);
uint8_t sio_input_step(uint8_t lines);
uint8_t sio_output_step(uint8_t lines);

} // namespace vexo
