/*
 * Acts on the screenshot and turbo keys, turbo through a shared flag held from press to release;
 * other codes return false.
 */
#include "host/run_keys.h"

#include "host/run_end.h"
#include "host/screenshot.h"

namespace vexo {

bool run_key_press(int code) {
    switch (code) {
    case key_screenshot: screenshot_key(); return true;
    case key_turbo: run_options.turbo_held = true; return true;
    default: return false;
    }
}

bool run_key_release(int code) {
    switch (code) {
    // The press did the work, yet its release still counts as handled.
    case key_screenshot: return true;
    case key_turbo: run_options.turbo_held = false; return true;
    default: return false;
    }
}

} // namespace vexo
