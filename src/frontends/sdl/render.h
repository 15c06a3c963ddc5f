#pragma once
// Drawing the LCD memory onto the host window, only where it changed.

namespace vexo {

struct lcd_state; // hw/lcd.h
struct machine;   // machine/machine.h

// What the host does after every frame: window_refresh, then the machine's LCD drawn in the
// shading in effect; 1 when the window was updated.
int lcd_refresh(const machine& m);
// The palette and the caption derived from the machine as the frame left it; each is rebuilt
// or handed to SDL only when it differs from the last frame's.
void window_refresh(const machine& m);
// Fills the LCD panel with the background and forces a full redraw; the next run of a renderer
// draws every cell and updates the whole window, once.
void lcd_clear();
// The next run of a renderer draws every cell, over whatever the window shows there now.
void lcd_redraw();
// Dots in the off or on colour; 0 when nothing changed (no SDL update is made then).
int render_two_level(const lcd_state& lcd);
// Dots shaded by how long they were lit through the last afterglow_frames frames (the LCD's
// record of lit time, averaged over the frames), to the nearest of the grey_levels steps;
// updates every run.
int render_afterglow(const lcd_state& lcd);

} // namespace vexo
