#pragma once
// The settings of a run as the configuration reads them: read once at start-up, fixed afterwards (but for the trace switch
// and the menu's shading override). Defaults are those of a run without any configuration.
#include <cstdint>
#include <string>

#include "base/machine_config.h"
#include "base/setting_catalogue.h"

namespace vexo {

struct settings_state {
    // What the machine is made as (its model and clock, refresh, ROM present, native services,
    // shading, file filter, serial watch, trace): held here once, and handed to machine_init.
    machine_config machine;
    std::string sio_in;
    std::string sio_out;
    int sio_pty = setting_of(setting::sio_pty).fallback;
    std::string sio_link; // expanded; the front-end makes it
    std::string link;     // expanded: the second machine's configuration file
    int jiskey = setting_of(setting::jiskey).fallback;
    int software_key = setting_of(setting::software_key).fallback;
    std::string ram_path;
    std::string rom_dir;
    int zoom = setting_of(setting::zoom).fallback;
    uint32_t lcd_back = setting_of(setting::lcd_back).fallback;
    uint32_t lcd_off = setting_of(setting::lcd_off).fallback;
    uint32_t lcd_on = setting_of(setting::lcd_on).fallback;
    int close_as_off = setting_of(setting::close_as_off).fallback;

    // Frames wait for real time; tests and unthrottled runs switch this off.
    bool pace = setting_of(setting::pace).fallback != 0;
};

} // namespace vexo
