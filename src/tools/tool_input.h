#pragma once
// Key input and line editing shared by the built-in tools.
#include <cstdint>

namespace vexo {

void tool_clear();
void wait_key_release();
uint8_t key_repeat_poll();
uint8_t tool_get_key();
char key_to_ascii(uint8_t key, bool caps, bool shift);
uint8_t line_edit(char* text);
uint8_t line_input(char* text);
int hex_field_input(uint8_t col, uint8_t row, const char* label);
int parse_hex(const char* text);
bool is_hex_digit(char c);

} // namespace vexo
