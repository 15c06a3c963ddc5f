// The SIO screen of the system menu.
#include "tools/sio_menu.h"

#include <array>
#include <cstdio>
#include <string>

#include "base/input_file.h"
#include "base/keys.h"
#include "hw/sio.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "tools/file_chooser.h"
#include "tools/menu.h"
#include "tools/tool_input.h"
#include "tools/tools_machine.h"

namespace vexo {

// The tests run in ascending order so that each skipped mode falls into the next test. From 0 with
// neither file set but a stream named, the mode passes 1 and 2 and ends at sio_mode_link; with no
// stream either, it comes back to 0.
int sio_next_mode(const sio_state& sio, int mode) {
    mode = mode >= sio_mode_link ? 0 : mode + 1;
    if (mode == 1 && sio.sio_in_path.empty()) mode = 2;
    if (mode == 2 && sio.sio_out_path.empty()) mode = sio_mode_link;
    if (mode == sio_mode_link && sio.link.name.empty()) mode = 0;
    return mode;
}

namespace {

// Each redraw also puts the screen back in its menu step, so a caller that has finished with the
// chooser need not reset it.
void draw_sio_screen(tools_machine& m) {
    m.tools.menu.sio.step = sio_screen_state::step::menu;
    tool_clear(m);
    // The stream's item only when the front-end opened one.
    const bool link = !m.sio.link.name.empty();
    console_printf(m, link ? "       <<< SIO >>>\n\n  In  Out  Pty  Switch\n\n\n"
                           : "       <<< SIO >>>\n\n  In   Out   Switch\n\n\n");
    // The mode goes on the second row from the bottom, which leaves the last row for the result of
    // a cable send.
    console_locate(m, 0, static_cast<uint8_t>(m.config.model->text_rows - 2));
    switch (m.sio.sio_mode) {
    case 0: console_printf(m, "MODE:STOP"); break;
    case 1: console_printf(m, "MODE:IN[%s]", m.sio.sio_in_path.c_str()); break;
    case 2: console_printf(m, "MODE:OUT[%s]", m.sio.sio_out_path.c_str()); break;
    case sio_mode_link:
        console_printf(m, m.sio.link.cable ? "MODE:CABLE[%s]" : "MODE:PTY[%s]", m.sio.link.name.c_str());
        break;
    default: break;
    }
}

// A file of at most what the serial input takes, onto the cable whole.
bool send_file(sio_state& sio, const char* path) {
    if (!sio_input_size_problem(path).empty()) return false;
    const input_stream file = open_input_stream(path);
    if (!file) return false;
    std::string bytes;
    std::array<char, 4096> chunk{};
    for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0;)
        bytes.append(chunk.data(), got);
    // A count of 0 from fread means either the end or an error; ferror tells them apart.
    return !std::ferror(file.get()) && !bytes.empty() && sio_cable_send(sio, bytes);
}

} // namespace

// The redraw replaces the releasing step that an exit by CLS or ON leaves behind; otherwise the
// reopened screen would close at once.
void sio_screen_open(tools_machine& m) { draw_sio_screen(m); }

// Returns true while the screen stays open and false once it is left.
bool sio_screen_step(tools_machine& m) {
    sio_screen_state& s = m.tools.menu.sio;
    chooser_state& chooser = m.tools.menu.chooser;
    switch (s.step) {
    // CLS and ON leave only when no key is down any more, so the press does not carry over.
    case sio_screen_state::step::releasing: return key_scan(m) != 0;
    case sio_screen_state::step::choose_in:
    case sio_screen_state::step::choose_out: {
        const int chosen = chooser_step(m, chooser);
        if (chosen == chooser_choosing) return true;
        // Any other finished result means no file was picked: the settings stay and the menu is
        // redrawn.
        if (chosen > 0) {
            if (s.step == sio_screen_state::step::choose_in && sio_cable_on(m.sio)) {
                // On the cable the file goes out to the other machine, as a machine's own SIO
                // screen sends one; the port stays on the cable.
                draw_sio_screen(m);
                // Written after the redraw, which clears the screen. The result stays readable
                // because polls without a key return before drawing.
                console_locate(m, 0, static_cast<uint8_t>(m.config.model->text_rows - 1));
                console_printf(m, send_file(m.sio, chooser.text.data()) ? "SENT" : "CANNOT SEND");
                return true;
            }
            if (s.step == sio_screen_state::step::choose_in) {
                sio_open_input(m.sio, chooser.text.data());
            } else {
                sio_open_output(m.sio, chooser.text.data());
            }
        }
        draw_sio_screen(m);
        return true;
    }
    case sio_screen_state::step::menu: break;
    }
    switch (tool_key_poll(m)) {
    case 0: return true;
    case key_off:
    case tool_key::basic:
    case tool_key::text: return false;
    case key_cls:
    case key_on: s.step = sio_screen_state::step::releasing; return true;
    case tool_key::s: m.sio.sio_mode = sio_next_mode(m.sio, m.sio.sio_mode); break;
    case key_p:
        // Back to the stream as it stands: the bytes kept each way are still there.
        if (!m.sio.link.name.empty()) m.sio.sio_mode = sio_mode_link;
        break;
    case tool_key::i:
        s.step = sio_screen_state::step::choose_in;
        chooser_open(m, chooser, "");
        return true;
    case tool_key::o:
        s.step = sio_screen_state::step::choose_out;
        chooser_open(m, chooser, "");
        return true;
    default: break;
    }
    // Keys without a function come here too, so they wipe a send result.
    draw_sio_screen(m);
    return true;
}

} // namespace vexo
