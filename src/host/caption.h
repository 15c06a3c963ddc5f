#pragma once
// The window caption as the emulator's status line.

namespace vexo {

void caption_refresh();
void pin_caption();

} // namespace vexo
