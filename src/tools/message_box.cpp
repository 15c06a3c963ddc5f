// The start-up message box: a text on the emulated LCD with a blinking mark.
#include <cstdarg>
#include <cstdio>

#include "tools/tools_machine.h"
#include "iocs/console.h"
#include "iocs/dispatch.h"
#include "tools/menu.h"

namespace vexo {

// The count rises before the drawing: at a refresh of 60, counts 1 to 29 draw the mark, 30 to 59 a
// blank, and the 60th call only resets the count, leaving the blank standing.
void message_blink_step(tools_machine& m, const char* mark, int* frame) {
    console_locate(m, 0, 0);
    ++*frame;
    if (*frame < m.config.refresh / 2) {
        console_printf(m, "%s", mark);
    } else if (*frame < m.config.refresh) {
        console_printf(m, " ");
    } else {
        *frame = 0;
    }
}

// Draws nothing: the text is formatted here, cut to 255 characters, and queued until message_step
// reaches it.
void show_message(tools_machine& m, const char* mark, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    message_box_state box;
    box.mark = mark;
    box.text = text;
    m.tools.messages.push_back(std::move(box));
}

bool message_step(tools_machine& m) {
    if (m.tools.messages.empty()) return false;
    message_box_state& box = m.tools.messages.front();
    switch (box.phase) {
    case message_box_state::phase::waiting:
        // The box is a screen of its own, drawn over the machine's picture, which comes back
        // when it closes.
        menu_enter(m);
        box.phase = message_box_state::phase::opening;
        break;
    case message_box_state::phase::opening:
        // A key still held from before would close the box as soon as it showed, so the text waits
        // for its release.
        if (key_scan(m) != 0) break;
        console_locate(m, 1, 0);
        console_printf(m, "%s", box.text.c_str());
        // Counting from 0 puts the mark up together with the text.
        box.frame = 0;
        message_blink_step(m, box.mark.c_str(), &box.frame);
        box.phase = message_box_state::phase::showing;
        break;
    case message_box_state::phase::showing:
        if (key_scan(m) != 0) {
            box.phase = message_box_state::phase::closing;
            break;
        }
        message_blink_step(m, box.mark.c_str(), &box.frame);
        break;
    case message_box_state::phase::closing:
        // The box stays until the closing key is up, so that press does not reach whatever polls
        // the keys next.
        if (key_scan(m) != 0) break;
        menu_leave(m);
        m.tools.messages.pop_front();
        break;
    }
    // Still true after a box closes if another is queued.
    return !m.tools.messages.empty();
}

} // namespace vexo
