#pragma once
// The host window and the LCD palette.

namespace vexo {

// SDL, the window icon, key repeat off, the window; exits with status 1 on failure. Returns 0.
int video_setup();
// The window of the selected model at the configured zoom, its drawing buffers and key panel.
void set_video_mode();
// New colours from the LCD controller state and a full redraw.
void palette_rebuild();
// 0..32 from the LCD controller state.
int contrast_level();
// Registered with atexit by video_setup.
void shutdown_sdl();

} // namespace vexo
