#pragma once
// Key scripts: typed text, {name} for a named key, {+name}/{-name} to hold and let go of one,
// {wait N} to let N frames pass, {text "..."} for a text that the machine's typer types with the
// keys that make its characters (machine/typing.h).
#include <functional>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/key_map.h"

namespace vexo {

struct key_script_result {
    std::deque<scripted_event> events;
    std::string error; // empty when the script was understood
};

// The most a run's pending key script holds, counted as its steps (presses, releases, waits,
// texts) and the characters of its texts: more than one run's scripts can give (a 1 MB key file
// and a 1 MB text file), and small enough that a state file carrying it (9 bytes a step at most)
// stays well within what a state file may be, so that every state saved can be loaded.
inline constexpr std::size_t script_weight_limit = 6u << 20;

template <class Events> std::size_t script_weight(const Events& events) {
    std::size_t weight = events.size();
    for (const scripted_event& event : events) weight += event.typed.size();
    return weight;
}

// key_named returns the key code of an emulated key name, or -1 when there is none.
// gap_frames is how long each typed key stays down.
key_script_result parse_key_script(std::string_view text, int gap_frames,
                                   const std::function<int(std::string_view)>& key_named);

} // namespace vexo
