#pragma once
// The machine as the built-in tools see it: the native services under them, the tools' key
// input, their screens, and the LCD state a tool screen keeps to give back when it closes.
#include "iocs/iocs_machine.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {

struct tools_machine : iocs_machine {
    tool_input_state tool_input{};
    tools_state tools{};
    menu_saved_state menu_saved{};
};

} // namespace vexo
