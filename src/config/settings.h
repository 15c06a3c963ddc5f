#pragma once
// The settings of a run as the configuration reads them: read once at start-up, fixed afterwards (but for the trace switch
// and the menu's shading override). Defaults are those of a run without any configuration.
#include <cstdint>
#include <string>

#include "base/setting_catalogue.h"

namespace vexo {

struct settings_state {
    int debug = setting_of(setting::debug).fallback;
    int refresh = setting_of(setting::refresh).fallback; // frames per second, 1..360
    std::string sio_in;
    std::string sio_out;
    int sio_pty = setting_of(setting::sio_pty).fallback;
    std::string sio_link; // expanded; the front-end makes it
    int serial_test = setting_of(setting::serial_test).fallback;
    int jiskey = setting_of(setting::jiskey).fallback;
    int software_key = setting_of(setting::software_key).fallback;
    std::string ram_path;
    std::string rom_dir;
    bool rom_dir_set = false;
    int model_index = setting_of(setting::machine).fallback;
    int emulate_iocs = setting_of(setting::emulate_iocs).fallback;
    int lcd_scales = setting_of(setting::lcd_scales).fallback;
    int clock_hz = 9000000; // the clock in effect: the setting times 1000, or the model's
    int zoom = setting_of(setting::zoom).fallback;
    uint32_t lcd_back = setting_of(setting::lcd_back).fallback;
    uint32_t lcd_off = setting_of(setting::lcd_off).fallback;
    uint32_t lcd_on = setting_of(setting::lcd_on).fallback;
    int close_as_off = setting_of(setting::close_as_off).fallback;
    int file_filter = setting_of(setting::file_filter).fallback;

    // Frames wait for real time; tests and unthrottled runs switch this off.
    bool pace = setting_of(setting::pace).fallback != 0;
};

} // namespace vexo
