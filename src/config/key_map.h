#pragma once
// The host's side of the keyboard as the configuration sees it: the map from host key symbols
// to emulated keys, and the steps of a key script.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace vexo {

inline constexpr int host_key_count = 323; // SDL 1.2 key symbols 0..322

std::array<uint16_t, host_key_count> default_host_key_map();

// One scripted input step: press or release a key code, let frames pass, or type a text. The
// steps after a text wait until the machine's typer has typed it (machine/typing.h).
struct scripted_event {
    enum kind_type : uint8_t { press, release, wait, text } kind = press;
    int value = 0;     // key code, the number of frames to wait, or the frames a typed key stays down
    std::string typed; // the text, prepared for the typer

    scripted_event(kind_type k = press, int v = 0, std::string t = {})
        : kind(k), value(v), typed(std::move(t)) {}
};

} // namespace vexo
