#pragma once
// Key scripts: typed text, {name} for a named key, {+name}/{-name} to hold and let go of one,
// {wait N} to let N frames pass, {text "..."} for a text that the machine's typer types with the
// keys that make its characters (machine/typing.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/key_map.h"

namespace vexo {

struct key_script_result {
    std::vector<scripted_event> events;
    std::string error; // empty when the script was understood
};

// key_named returns the key code of an emulated key name, or -1 when there is none.
// gap_frames is how long each typed key stays down.
key_script_result parse_key_script(std::string_view text, int gap_frames,
                                   const std::function<int(std::string_view)>& key_named);

} // namespace vexo
