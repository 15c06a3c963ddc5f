// The key script parser on any text, with the emulated key names of the configuration and a
// few key gaps. A script it takes holds only presses and releases of real key codes, waits
// of at least one frame and texts of characters that keys type, and every typed key is let go
// again; one it refuses says at which
// character, within the text.
#include <map>
#include <string>
#include <string_view>

#include "config/config.h"
#include "config/config_names.h"
#include "config/key_script.h"
#include "machine/typing.h"
#include "fuzz/fuzz_support.h"

namespace vexo::fuzz {
namespace {

int key_named(std::string_view name) {
    for (const config_name& key : emulated_key_names)
        if (same_name(name, key.name)) return key.value;
    return -1;
}

bool is_key_code(int code) {
    for (const config_name& key : emulated_key_names)
        if (key.value == code) return true;
    return false;
}

void check(std::string_view text, int gap) {
    const key_script_result result = parse_key_script(text, gap, key_named);
    if (!result.error.empty()) {
        const std::string prefix = "key script, character ";
        FUZZ_CHECK(result.error.compare(0, prefix.size(), prefix) == 0, "message \"%s\"",
                   result.error.c_str());
        const unsigned long position = std::stoul(result.error.substr(prefix.size()));
        FUZZ_CHECK(position >= 1 && position <= text.size(), "character %lu of %zu", position, text.size());
        return;
    }
    // Keys held by {+name} may stay down; every other press has its release.
    std::map<int, int> down;
    for (const scripted_event& event : result.events) {
        switch (event.kind) {
        case scripted_event::wait: FUZZ_CHECK(event.value > 0, "a wait of %d frames", event.value); break;
        case scripted_event::press:
            FUZZ_CHECK(is_key_code(event.value), "press of %d", event.value);
            ++down[event.value];
            break;
        case scripted_event::release:
            FUZZ_CHECK(is_key_code(event.value), "release of %d", event.value);
            --down[event.value];
            break;
        case scripted_event::text:
            FUZZ_CHECK(event.value == gap, "a text's keys down for %d frames", event.value);
            for (char c : event.typed)
                FUZZ_CHECK(typing_key_of(c).code != 0, "a text holding 0x%02X",
                           static_cast<unsigned char>(c));
            break;
        default: FUZZ_CHECK(false, "event kind %d", static_cast<int>(event.kind));
        }
    }
    if (text.find("{+") == std::string_view::npos && text.find("{-") == std::string_view::npos)
        for (const auto& [code, count] : down)
            FUZZ_CHECK(count == 0, "key %d pressed %d times more than released", code, count);
}

} // namespace
} // namespace vexo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int gap : {0, 3, 1000}) vexo::fuzz::check(text, gap);
    return 0;
}
