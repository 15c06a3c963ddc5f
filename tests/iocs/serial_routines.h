#pragma once
// The PC-G850's serial routines by their addresses, for the tests that call them.
#include <cstdint>

namespace vexo::serial_routine {

inline constexpr uint16_t initialise = 0x871A;
inline constexpr uint16_t receive_timed = 0xBCDF;
inline constexpr uint16_t receive_other = 0xBCE2;
inline constexpr uint16_t receive = 0xBCE5;
inline constexpr uint16_t open = 0xBCE8;
inline constexpr uint16_t close = 0xBCEB;
inline constexpr uint16_t receive_line = 0xBD15;
inline constexpr uint16_t send_byte = 0xBFAF;
inline constexpr uint16_t send_text = 0xBFB2;

} // namespace vexo::serial_routine
