#pragma once
// Serial files streamed through the 11-pin lines.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/file_write.h"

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
    // The whole bytes of the last reception, waiting for the next flush to reach the output
    // file: a stream of short receptions then costs one write a frame, not one each.
    std::vector<uint8_t> sio_pending;
    bool sio_pending_due = false; // false after a failed write, until another reception ends
    // The steps the output file is written with; the tools write the machine's files with
    // them too.
    const file_write_ops* file_ops = &system_file_write;
};


int sio_open_input(sio_state& sio, const char* path);
int sio_open_output(sio_state& sio, const char* path);
uint8_t sio_input_step(sio_state& sio, uint8_t lines);
uint8_t sio_output_step(sio_state& sio, uint8_t lines);
// Writes the pending bytes of the last reception over the output file, if a reception has
// ended since the last write. Called once a frame and when the run ends. A failed write is
// reported on stderr; its bytes wait for the next reception to end before they are tried
// again. Returns false when a write failed just now.
bool sio_flush(sio_state& sio);

} // namespace vexo
