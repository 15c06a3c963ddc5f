#pragma once
// The window surface as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace vexo {

// The window's pixels as 8-bit red, green, blue triples, row by row; empty without a window.
std::vector<uint8_t> window_rgb(int* width, int* height);
// RGB rows as the bytes of a PNG file; empty when libpng fails.
std::string encode_png(const std::vector<uint8_t>& rgb, int width, int height);
// The window as the bytes of a PNG file; empty without a window or when libpng fails.
std::string screenshot_png();
// The window as a PNG at path, replacing the file only once it is complete; false on failure.
bool write_screenshot(const char* path);
// "vexo-YYYYMMDD-HHMMSS.png" for the local time, with "-2", "-3" ... added when a file of that
// name exists already, so that two shots in one second both survive.
std::string screenshot_name_now();
// The screenshot key: writes screenshot_name_now() in the current directory and says so on
// stderr, for a second in the caption and for a moment over the LCD's bottom rows.
void screenshot_key();

} // namespace vexo
