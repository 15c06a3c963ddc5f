#include "frontends/sdl/state_slots.h"

#include <cstdio>
#include <utility>

#include "config/settings.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/lcd_notice.h"
#include "frontends/sdl/link.h"
#include "frontends/sdl/load_config.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/render_state.h"
#include "machine/core.h"
#include "machine/machine.h"
#include "machine/state.h"
#include "platform/platform.h"

namespace vexo {

namespace {

constexpr state_tag host_tag = {'H', 'O', 'S', 'T'};

} // namespace

template <class V, class S>
requires std::same_as<std::remove_const_t<S>, scripted_event>
void visit_fields(V& v, S& s) { v.choice(s.kind, scripted_event::text), v(s.value), v(s.typed); }

template <class V, class S>
requires std::same_as<std::remove_const_t<S>, held_key_event>
void visit_fields(V& v, S& s) { v(s.down), v(s.symbol); }

// The input's fields; the counts of the test hold it to input_state (tests/frontends/sdl/state_slots_test.cpp).
template <class V, class S>
requires std::same_as<std::remove_const_t<S>, input_state>
void visit_fields(V& v, S& s) {
    v.skip(s.host_key_map); // this run's bindings
    v(s.lock_key_countdown), v(s.held_keys);
    std::string down = s.keys_down.to_string();
    v(down);
    if constexpr (!std::is_const_v<S>) {
        if (down.size() != host_key_count || down.find_first_not_of("01") != std::string::npos)
            v.fail("the keys held are not a set of host keys");
        else
            s.keys_down = std::bitset<host_key_count>(down);
    }
    v(s.shift_release_waits), v(s.lock_light), v(s.pen_key), v(s.script);
    v.skip(s.closed_once), v.skip(s.close_frames_left); // a close ends the run that saves
}

int input_state_field_count() {
    state_field_counter counter;
    visit_fields(counter, std::as_const(input));
    return counter.fields;
}

std::vector<state_part> host_state_parts() {
    state_writer w;
    w(input);
    return {{host_tag, std::move(w.out)}};
}

std::string program_state_save(const machine& m, const std::string& path) {
    std::vector<state_part> parts = host_state_parts();
    for (state_part& part : link_state_parts()) parts.push_back(std::move(part));
    return state_save_file(m, path, parts);
}

std::string program_state_load(machine& m, const std::string& path) {
    // The host's part is read into a copy first, so that a refusal leaves the input alone too.
    machine loaded = m;
    std::vector<state_part> parts;
    // With a second machine on the cable its part follows the host's; a state saved without
    // one leaves the second machine as this run started it.
    std::string why =
        link_on() ? state_load_file(loaded, path, &parts, {host_tag, link_state_tag}) : "no link";
    if (!why.empty()) why = state_load_file(loaded, path, &parts, {host_tag});
    if (!why.empty()) {
        // A state the core saved (the Python module's): its machine goes on here, with this run's
        // input; the keys it had queued are the core's own.
        machine from_core = m;
        if (!state_load_file(from_core, path, nullptr, {core_state_tag}).empty()) return why;
        m = std::move(from_core);
        machine_init(m);
        renderer.last_start_line = 255;
        return {};
    }
    const state_part* host = nullptr;
    const state_part* second = nullptr;
    for (const state_part& part : parts) (part.tag == host_tag ? host : second) = &part;
    if (host == nullptr) return "the state " + path + " is refused: damaged: it has no part \"HOST\"";
    input_state next = input;
    state_reader r(host->bytes);
    r(next);
    if (!r.failed() && !r.at_end()) r.fail("longer than its fields");
    if (r.failed()) return "the state " + path + " is refused: damaged: part \"HOST\": " + r.fault();
    if (second != nullptr)
        if (std::string why = link_state_load(second->bytes); !why.empty())
            return "the state " + path + " is refused: " + why;
    m = std::move(loaded);
    machine_init(m);
    input = std::move(next);
    renderer.last_start_line = 255; // the picture is another: drawn again whole
    return {};
}

std::string state_slot_path(int slot) {
    const std::string suffix = ".state" + std::to_string(slot);
    if (const std::string& ram = ram_session.path; !ram.empty()) {
        const std::size_t slash = ram.rfind('/');
        const std::size_t dot = ram.rfind('.');
        const bool has_extension =
            dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
        return (has_extension ? ram.substr(0, dot) : ram) + suffix;
    }
    const std::string dir = config.tilde_directory.empty() ? program_directory() : config.tilde_directory;
    return dir + "/vexo" + suffix;
}

void state_slot_save(machine& m, int slot) {
    const std::string path = state_slot_path(slot);
    const std::string why = program_state_save(m, path);
    if (!why.empty()) std::fprintf(stderr, "vexo: %s\n", why.c_str());
    lcd_notice_show(why.empty() ? "STATE " + std::to_string(slot) + " SAVED:" : "STATE NOT SAVED:",
                    base_name(path));
}

void state_slot_load(machine& m, int slot) {
    const std::string path = state_slot_path(slot);
    const std::string why = program_state_load(m, path);
    if (!why.empty()) std::fprintf(stderr, "vexo: %s\n", why.c_str());
    lcd_notice_show(why.empty() ? "STATE " + std::to_string(slot) + " LOADED:" : "STATE NOT LOADED:",
                    base_name(path));
}

} // namespace vexo
