/*
 * Turns the text of a key script into a flat list of press, wait and release events. The parser
 * walks the text once, and the caller's key_named turns lower-case names into key codes. Parsing
 * stops at the first fault, with result.error set and the events found before it still in the
 * list.
 */
#include "app/key_script.h"

#include <cctype>
#include <charconv>

namespace vexo {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, which a plain char may hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void type_key(std::vector<scripted_event>& events, int code, int gap_frames) {
    events.push_back({scripted_event::press, code});
    // With a gap of 0 the release follows the press directly.
    if (gap_frames > 0) events.push_back({scripted_event::wait, gap_frames});
    events.push_back({scripted_event::release, code});
}

std::string at(std::size_t position, const std::string& what) {
    return "key script, character " + std::to_string(position + 1) + ": " + what;
}

} // namespace

key_script_result parse_key_script(std::string_view text, int gap_frames,
                                   const std::function<int(std::string_view)>& key_named) {
    key_script_result result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') continue; // lets a script file be wrapped
        if (c == '}') {
            result.error = at(i, "\"}\" without \"{\"");
            return result;
        }
        if (c != '{') {
            // Letter case is dropped here, so "A" and "a" type the same key.
            const std::string name = c == ' ' ? std::string("space") : lower(std::string_view(&c, 1));
            const int code = key_named(name);
            if (code <= 0) {
                result.error = at(i, "no key types \"" + std::string(1, c) + "\"");
                return result;
            }
            type_key(result.events, code, gap_frames);
            continue;
        }
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) {
            result.error = at(i, "\"{\" without \"}\"");
            return result;
        }
        std::string inner = lower(text.substr(i + 1, close - i - 1));
        // Without a space after "wait", the text is looked up as a key name.
        if (inner.rfind("wait", 0) == 0 && inner.size() > 4 && inner[4] == ' ') {
            std::string_view digits = std::string_view(inner).substr(5);
            while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
            int frames = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), frames);
            // Rejects "{wait }", "{wait 5x}", negative numbers and those too large for an int.
            if (ec != std::errc() || end != digits.data() + digits.size() || frames < 0) {
                result.error = at(i, "{wait N} needs a number of frames");
                return result;
            }
            if (frames > 0) result.events.push_back({scripted_event::wait, frames});
        } else {
            char hold = 0;
            // A lone "+" or "-" is a key name itself; "{+x}" only presses x and "{-x}" only
            // releases it.
            if (!inner.empty() && (inner[0] == '+' || inner[0] == '-') && inner.size() > 1) {
                hold = inner[0];
                inner.erase(0, 1);
            }
            const int code = key_named(inner);
            if (code <= 0) {
                result.error = at(i, "unknown key {" + inner + "}");
                return result;
            }
            if (hold == '+') result.events.push_back({scripted_event::press, code});
            else if (hold == '-') result.events.push_back({scripted_event::release, code});
            else type_key(result.events, code, gap_frames);
        }
        // Resume after the brace: in "a{wait 5}b" i goes from 1 to 8, and the loop's increment
        // reaches "b" at 9.
        i = close;
    }
    return result;
}

} // namespace vexo
