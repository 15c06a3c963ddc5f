#pragma once
// Drawing the LCD memory onto the host window, only where it changed.

namespace vexo {

// Refreshes the caption, then draws; 1 when the window was updated.
int lcd_refresh();
void lcd_clear();

} // namespace vexo
