// Stand-ins until the host front-end lands.
#include "host/caption.h"
#include "host/input.h"
#include "host/render.h"
#include "host/video.h"

namespace vexo {

std::array<uint16_t, host_key_count> default_host_key_map() { return {}; }
input_state input{};

int video_setup() { return 0; }
void palette_rebuild() {}
int contrast_level() { return 15; }
int lcd_refresh() { return 0; }
void lcd_clear() {}
void caption_refresh() {}
void pin_caption() {}
// Only the script is read until host events are handled.
int poll_input() {
    while (!input.script.empty()) {
        scripted_event& event = input.script.front();
        if (event.kind == scripted_event::wait) {
            // A wait of 2 returns 0 from two polls, counting down in the queue itself; the third
            // drops it and goes on to the next event in the same call.
            if (event.value-- > 0) return 0;
            input.script.pop_front();
            continue;
        }
        // Copied because pop_front destroys the element that event refers to.
        const scripted_event taken = event;
        input.script.pop_front();
        // One key event is taken per poll, and only a press passes its handler's result on.
        if (taken.kind == scripted_event::press) return key_press(taken.value);
        key_release(taken.value);
        return 0;
    }
    return 0;
}

} // namespace vexo
