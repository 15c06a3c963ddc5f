/*
 * Turns the text of a key script into a queue of input steps, or into an error message.
 * parse_key_script walks the text with one index; a plain character becomes a typed key, while a
 * brace group is read whole and leaves the index on its closing brace. Quoted texts are handed to
 * read_text, and key names are resolved through the caller's key_named. Parsing stops at the first
 * mistake, but the steps gathered before it stay in the result, so error has to be checked before
 * events are used.
 */
#include "config/key_script.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "machine/typing.h"

namespace vexo {
namespace {

// The detour through unsigned char is needed because std::tolower is undefined for negative
// values, which bytes from 0x80 up have where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// With a gap of 5 the steps are press, wait 5, release; with 0 the release follows the press
// directly. No wait comes after the release.
void type_key(std::deque<scripted_event>& events, int code, int gap_frames) {
    events.push_back({scripted_event::press, code});
    if (gap_frames > 0) events.push_back({scripted_event::wait, gap_frames});
    events.push_back({scripted_event::release, code});
}

// Turns the index into a count from 1. Bytes are counted, skipped line breaks included: in "a",
// line break, "b", the b is character 3.
std::string at(std::size_t position, const std::string& what) {
    return "key script, character " + std::to_string(position + 1) + ": " + what;
}

// Line breaks do not count as blanks, so one between "text" and its quote keeps opens_text from
// matching.
bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether the braces opened at i hold {text "..."}: "text" in any case, blanks, a quote.
bool opens_text(std::string_view text, std::size_t i) {
    // i is the index of a brace, so pos is at most the size and substr cannot throw; a tail that
    // is too short just compares unequal.
    std::size_t pos = i + 1;
    while (pos < text.size() && blank(text[pos])) ++pos;
    if (lower(text.substr(pos, 4)) != "text") return false;
    pos += 4;
    while (pos < text.size() && blank(text[pos])) ++pos;
    return pos < text.size() && text[pos] == '"';
}

std::string shown(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) return std::string{'"', c, '"'};
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
}

// What stands between braces, for a message: bytes that are not printable ASCII as \xNN, and
// cut after 32 characters, more than any key's name.
std::string shown_inner(std::string_view inner) {
    // The limit counts bytes of the script, not of the message: 32 unprintable bytes become 128
    // characters.
    constexpr std::size_t longest = 32;
    std::string out;
    for (const char c : inner.substr(0, longest)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    if (inner.size() > longest) out += "...";
    return out;
}

// {text "..."} opened at i: a text event for the machine's typer, its escapes \" \\ \n (RETURN)
// and \t (a blank) read; line breaks in it are ignored, as everywhere in a script. Returns the
// index of the closing brace, or npos with the error set.
std::size_t read_text(std::string_view text, std::size_t i, int gap_frames, key_script_result& result) {
    // Relies on opens_text having accepted i, so the first quote found is the opening one. Without
    // a quote, npos would wrap to 0 at the ++pos below.
    std::size_t pos = text.find('"', i);
    std::string typed;
    for (++pos; pos < text.size() && text[pos] != '"'; ++pos) {
        char c = text[pos];
        if (c == '\n' || c == '\r') continue;
        if (c == '\\') {
            // A backslash at the very end of the script yields '\0' and so ends in the
            // unknown-escape error.
            const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
            switch (next) {
            case '"':
            case '\\': c = next; break;
            case 'n': c = typing_return; break;
            case 't': c = ' '; break;
            default:
                result.error = at(pos, "{text} knows the escapes \\\" \\\\ \\n and \\t");
                return std::string_view::npos;
            }
            // Steps over the escaped character, so that an escaped quote is not taken for the
            // closing one.
            ++pos;
        } else if (c == '\t') {
            c = ' ';
        } else if (typing_key_of(c).code == 0) {
            result.error = at(pos, "no key types " + shown(c));
            return std::string_view::npos;
        }
        typed.push_back(c);
    }
    // The loop ran off the end of the script; the message points at the opening brace, where the
    // group began.
    if (pos >= text.size()) {
        result.error = at(i, "{text \"...\"} without its closing quote");
        return std::string_view::npos;
    }
    ++pos;
    while (pos < text.size() && blank(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] != '}') {
        result.error = at(i, "{text \"...\"} without \"}\" after the quote");
        return std::string_view::npos;
    }
    // Added only once the closing brace is seen, so a failed group leaves no partial text behind.
    // An empty pair of quotes still adds an event.
    result.events.push_back({scripted_event::text, gap_frames, std::move(typed)});
    return pos;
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
            // Letters are looked up in lower case, so "A" and "a" press the same key and no shift
            // is added.
            const std::string name = c == ' ' ? std::string("space") : lower(std::string_view(&c, 1));
            const int code = key_named(name);
            if (code <= 0) {
                result.error = at(i, "no key types " + shown(c));
                return result;
            }
            type_key(result.events, code, gap_frames);
            continue;
        }
        // Has to come before the search for "}", since a quoted text may contain one, as in {text
        // "a}b"}.
        if (opens_text(text, i)) {
            const std::size_t end = read_text(text, i, gap_frames, result);
            if (end == std::string_view::npos) return result;
            i = end;
            continue;
        }
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) {
            result.error = at(i, "\"{\" without \"}\"");
            return result;
        }
        std::string inner = lower(text.substr(i + 1, close - i - 1));
        // Without the blank, as in {wait}, the group is looked up as a key name instead.
        if (inner.rfind("wait", 0) == 0 && inner.size() > 4 && inner[4] == ' ') {
            std::string_view digits = std::string_view(inner).substr(5);
            while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
            int frames = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), frames);
            // The whole rest must be one number: {wait 30x}, {wait 30 }, an empty rest and a value
            // too large for int are refused. {wait 0} is accepted and adds no step.
            if (ec != std::errc() || end != digits.data() + digits.size() || frames < 0) {
                result.error = at(i, "{wait N} needs a number of frames");
                return result;
            }
            if (frames > 0) result.events.push_back({scripted_event::wait, frames});
        } else {
            char hold = 0;
            // The size test leaves {+} and {-} as names of the keys themselves, while {++} holds
            // the plus key.
            if (!inner.empty() && (inner[0] == '+' || inner[0] == '-') && inner.size() > 1) {
                hold = inner[0];
                inner.erase(0, 1);
            }
            const int code = key_named(inner);
            if (code <= 0) {
                result.error = at(i, "unknown key {" + shown_inner(inner) + "}");
                return result;
            }
            // A held key gets no wait and no automatic release; it stays down until a later step
            // lets go of it.
            if (hold == '+') result.events.push_back({scripted_event::press, code});
            else if (hold == '-') result.events.push_back({scripted_event::release, code});
            else type_key(result.events, code, gap_frames);
        }
        i = close;
    }
    return result;
}

} // namespace vexo
