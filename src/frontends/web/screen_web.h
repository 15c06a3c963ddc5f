#pragma once
// The page's canvas, drawn from the window surface in the program's memory.

namespace vexo {

// Puts what changed on the surface since the last call onto the canvas, in one piece: the
// rectangle round every update since then. The page's loop calls it once a frame.
void web_screen_flush();

} // namespace vexo
