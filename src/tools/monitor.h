#pragma once
// The machine language monitor that runs when no ROM is configured.

namespace vexo {

void monitor();

} // namespace vexo
