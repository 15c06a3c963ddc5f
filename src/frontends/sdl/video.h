#pragma once
// The host window and the LCD palette.

namespace vexo {

struct lcd_state; // hw/lcd.h
struct machine;   // machine/machine.h

// SDL, the window icon, key repeat off, the window showing the given machine; exits with status 1
// on failure. Returns 0.
int video_setup(const machine& m);
// The window of the machine's model at the configured zoom, its drawing buffers and key panel,
// in the colours of its LCD controller's state. keep_window: a window of that size already is
// drawn anew rather than made again.
void set_video_mode(const machine& m, bool keep_window = false);
// New colours from the LCD controller's state and a full redraw of its memory.
void palette_rebuild(const lcd_state& lcd);
// palette_rebuild when the controller's state, the shading or the configured colours no longer
// match what the palette was built from; 1 when it rebuilt.
int palette_refresh(const lcd_state& lcd);
// 0..32 from the LCD controller's state.
int contrast_level(const lcd_state& lcd);
// Registered with atexit by video_setup; shuts SDL down only after allow_sdl_quit, which the
// program's own ends of a run call.
void shutdown_sdl();
void allow_sdl_quit();

} // namespace vexo
