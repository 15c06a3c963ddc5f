// The second machine on the cable. It is read and started before the first machine's start-up
// goes on, and refused whole rather than half made: a run of two machines that would lose a
// file, or run only one of them, is no run the user asked for.
#include "frontends/sdl/link.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "base/file_write.h"
#include "base/images.h"
#include "base/input_file.h"
#include "config/config.h"
#include "config/settings.h"
#include "frontends/sdl/caption.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/render.h"
#include "frontends/sdl/run_end.h"
#include "frontends/sdl/screenshot.h"
#include "frontends/sdl/video.h"
#include "hw/sio.h"
#include "machine/frame.h"
#include "machine/lcd_text.h"
#include "machine/machine.h"
#include "machine/run_seed.h"
#include "machine/state.h"
#include "platform/stop_signals.h"
#include "tools/monitor.h"

namespace vexo {

namespace {

struct link_state {
    std::string path;                  // the link setting's file
    std::unique_ptr<machine> m;        // the second machine; none without a link
    settings_state settings;           // its settings
    run_options_state options;         // its outputs (lcd_text, screenshot, state_save)
    std::deque<scripted_event> script; // its keys
    ram_session_state ram;             // its RAM image, held as the first machine's is
    bool started = false;
    bool ended = false;       // its run ended: no more frames
    bool finished = false;    // its outputs are written
    bool first_ended = false; // the first machine's run has ended
    bool second_shown = false; // the window shows the second machine, the keyboard drives it
};

link_state link;

// The RAM image session functions work on the program's session: the second machine's is put
// in its place for the call.
template <class F> auto with_link_ram(F&& f) {
    std::swap(ram_session, link.ram);
    struct swap_back {
        ~swap_back() { std::swap(ram_session, link.ram); }
    } back;
    return f();
}

// Refused before the run: the second machine's RAM image is let go first, so that an empty file
// its session made is not left behind.
[[noreturn]] void refuse(const std::string& line) {
    with_link_ram([] { ram_session_close(); });
    std::fprintf(stderr, "vexo: link %s: %s\n", link.path.c_str(), line.c_str());
    std::exit(2);
}

// One file, however it is named: "-" stands for the standard output.
std::string file_key(const std::string& path) {
    if (path == "-") return path;
    std::error_code error;
    const std::filesystem::path canonical =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    return error ? path : canonical.string();
}

struct named_file {
    const char* what;
    std::string path;
};

std::vector<named_file> files_of(const settings_state& s, const run_options_state& o) {
    std::vector<named_file> files;
    const auto add = [&files](const char* what, const std::string& path) {
        if (!path.empty()) files.push_back({what, path});
    };
    add("ram_path", s.ram_path);
    add("state_save", o.state_save_path);
    add("state_load", o.state_load_path);
    add("lcd_text", o.lcd_text_path);
    add("screenshot", o.screenshot_path);
    add("sio_out", s.sio_out);
    return files;
}

// Two machines on one file would write over each other, or one would read what the other
// writes: refused before the run. Only the same state read by both is harmless.
void refuse_shared_files() {
    for (const named_file& first : files_of(settings, run_options))
        for (const named_file& second : files_of(link.settings, link.options)) {
            if (std::string(first.what) == "state_load" && std::string(second.what) == "state_load") continue;
            if (file_key(first.path) != file_key(second.path)) continue;
            refuse(std::string(second.what) + " " + vexo::quoted(second.path) + " is the first machine's " +
                   first.what + " as well; each machine needs a file of its own");
        }
}

void start_second(machine& b, const configuration& c) {
    if (!link.settings.rom_dir.empty()) {
        std::string why;
        if (load_rom(b, link.settings.rom_dir.c_str(), &why) == 0 || !why.empty())
            refuse("cannot open the ROM files in " + link.settings.rom_dir +
                   (why.empty() ? ": " + rom_dir_problem(link.settings.rom_dir) : ": " + why));
    }
    bool ram_read = false;
    if (!link.settings.ram_path.empty()) {
        const ram_open_status status =
            with_link_ram([&] { return ram_session_open(b, link.settings.ram_path); });
        if (status != ram_open_status::none && status != ram_open_status::loaded) {
            refuse("RAM image " + link.settings.ram_path + ": " + link.ram.problem);
        }
        ram_read = status == ram_open_status::loaded;
    }
    if (!link.options.state_load_path.empty()) {
        if (const std::string why = state_load_file(b, link.options.state_load_path); !why.empty())
            refuse(why);
        machine_init(b);
        link.started = true;
        return;
    }
    if (!b.boot.program_path.empty()) {
        std::string why;
        uint16_t lowest = 0;
        const int span = link.options.binary_at >= 0
                             ? load_binary_program(b, static_cast<uint16_t>(link.options.binary_at),
                                                   b.boot.program_path.c_str(), &why)
                             : load_program(b, &lowest, b.boot.program_path.c_str(), &why);
        if (span < 0) refuse("cannot load the program " + why);
    }
    if (c.run_options.seeded) run_seed_apply(b, c.run_options.seed);
    machine_reset(b);
    power_on_ports(b);
    if (!ram_read) cold_start_caps(b);
    if (b.boot.start_address != 0) {
        prepare_program_start(b, b.boot.start_address);
        machine_start(b, run_mode::program);
    } else {
        machine_start(b, b.config.rom_present ? run_mode::rom : run_mode::monitor);
    }
    link.started = true;
}

// What one port sent goes to the other's input, as far as it has room; the rest waits.
void pass(sio_state& from, sio_state& to) {
    const std::size_t count = std::min(from.link.outgoing.size(), sio_link_room(to));
    if (count == 0) return;
    const std::vector<uint8_t> bytes(from.link.outgoing.begin(),
                                     from.link.outgoing.begin() + static_cast<std::ptrdiff_t>(count));
    sio_link_give(to, bytes.data(), bytes.size());
    sio_link_taken(from, count);
}

bool write_output(const char* what, const std::string& path, const std::string& bytes) {
    std::string why = "nothing to write";
    if (!bytes.empty() && path == "-") {
        std::fflush(stdout);
        why = write_descriptor(STDOUT_FILENO, bytes);
    } else if (!bytes.empty()) {
        why = write_file(path.c_str(), bytes);
    }
    if (why.empty()) return true;
    std::fprintf(stderr, "vexo: cannot write the second machine's %s %s: %s\n", what, path.c_str(),
                 why.c_str());
    return false;
}

bool save_second(const machine& b) {
    bool written = sio_flush(link.m->sio);
    if (!link.options.state_save_path.empty())
        if (const std::string why = state_save_file(b, link.options.state_save_path); !why.empty()) {
            std::fprintf(stderr, "vexo: %s\n", why.c_str());
            written = false;
        }
    if (const std::string problem = with_link_ram([&] { return ram_session_save(b); }); !problem.empty()) {
        std::fprintf(stderr, "vexo: %s\n", problem.c_str());
        written = false;
    }
    with_link_ram([] { ram_session_close(); });
    return written;
}

} // namespace

void link_open(machine& first) {
    if (settings.link.empty()) return;
    link.path = settings.link;
    if (std::string problem; !open_input_stream(link.path.c_str(), &problem)) refuse(problem);
    if (settings.sio_pty != 0)
        refuse("the 11-pin port is the pseudo-terminal (sio_pty); it takes no cable as well");
    link.m = std::make_unique<machine>();
    machine& b = *link.m;
    configuration c;
    c.tilde_directory = directory_of(link.path);
    c.settings.pace = settings.pace;
    c.stop_requested = [] { return stop_signal() != 0; };
    read_configuration(c, b, 0, nullptr, link.path);
    if (const int number = stop_signal(); number != 0) std::exit(128 + number);
    // Refused as the first machine's configuration is: every mistake said, nothing run.
    if (!c.errors.empty()) {
        for (const std::string& error : c.errors)
            std::fprintf(stderr, "vexo: link %s: %s\n", link.path.c_str(), error.c_str());
        std::exit(2);
    }
    for (const std::string& warning : c.warnings) std::fprintf(stderr, "vexo: %s\n", warning.c_str());
    if (!c.refused.empty()) {
        // No one is there to be told in a headless run; a window run says it and goes on.
        if (run_options.headless) refuse(c.refused.front().message);
        for (const refused_setting& r : c.refused) std::fprintf(stderr, "vexo: %s\n", r.message.c_str());
    }
    if (!c.settings.link.empty())
        refuse("names a link of its own (link " + c.settings.link + "); a cable joins two machines");
    if (c.settings.sio_pty != 0)
        refuse("the 11-pin port is the pseudo-terminal (sio_pty); it takes no cable as well");
    link.settings = c.settings;
    link.options = c.run_options;
    link.script = std::move(c.script);
    refuse_shared_files();
    configure_machine(b, link.settings);
    start_second(b, c);
    sio_attach_cable(first.sio, "machine B");
    sio_attach_cable(b.sio, "machine A");
}

bool link_on() { return link.m != nullptr; }

machine* link_machine() { return link.m.get(); }

void link_switch() {
    if (!link.m) return;
    link.second_shown = !link.second_shown;
    machine& shown = link.second_shown ? *link.m : program_machine;
    // The window takes the other machine's size (its model may be another) and is drawn anew.
    set_video_mode(shown, true);
    lcd_clear();
    caption_notice(link.second_shown ? "keyboard on machine B" : "keyboard on machine A", 2000);
}

machine& link_shown(machine& first) { return link.m && link.second_shown ? *link.m : first; }

const char* link_caption_mark() {
    if (!link.m) return "";
    return link.second_shown ? " [B]" : " [A]";
}

void link_frame(machine& first, bool first_ended, const frame_input* keys) {
    if (!link.m) return;
    if (first_ended) link.first_ended = true;
    machine& b = *link.m;
    if (!link.ended) {
        frame_input in;
        script_step(b, in, link.script);
        if (keys != nullptr)
            for (int i = 0; i < keys->count; ++i) in.add(keys->changes[static_cast<std::size_t>(i)]);
        if (machine_frame(b, in).ended != run_end::running) link.ended = true;
        for (const std::string& note : b.typing.notes) std::fprintf(stderr, "vexo: %s\n", note.c_str());
        b.typing.notes.clear();
    }
    pass(first.sio, b.sio);
    pass(b.sio, first.sio);
}

bool link_first_ended() { return link.first_ended; }

bool link_running() { return link.m != nullptr && !link.ended; }

bool link_finish() {
    if (!link.m || link.finished || !link.started) return true;
    link.finished = true;
    const machine& b = *link.m;
    bool written = save_second(b);
    if (!link.options.screenshot_path.empty()) {
        // The window shows the second machine for the picture, then the first again.
        lcd_redraw();
        lcd_refresh(b);
        if (!write_output("screenshot", link.options.screenshot_path, screenshot_png())) written = false;
        lcd_redraw();
    }
    if (!link.options.lcd_text_path.empty() &&
        !write_output("LCD text", link.options.lcd_text_path, lcd_text(b)))
        written = false;
    return written;
}

void link_abandon() {
    if (!link.m || link.finished) return;
    link.finished = true;
    with_link_ram([] { ram_session_close(); });
}

void link_save_unless_finished() {
    if (!link.m || link.finished || !link.started) return;
    link.finished = true;
    save_second(*link.m);
}

std::vector<state_part> link_state_parts() {
    if (!link.m) return {};
    return {{link_state_tag, state_write(*link.m)}};
}

std::string link_state_load(const std::string& bytes) {
    if (!link.m) return "it holds a second machine, and this run has no link";
    // The reader fills a copy and binds the machine it gives: a refusal leaves this one as it was.
    if (std::string why = state_read(*link.m, bytes); !why.empty()) return "the second machine: " + why;
    return {};
}

} // namespace vexo
