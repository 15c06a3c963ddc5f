/*
 * Keeps one program-wide queue: posting appends a message at its back, taking removes the one at
 * its front.
 */
#include "frontends/sdl/window_messages.h"

namespace vexo {

window_message_state window_messages{};

void post_window_message(uint32_t message, uint32_t wparam) {
    window_messages.queue.push_back({message, wparam});
}

bool take_window_message(uint32_t* message, uint32_t* wparam) {
    if (window_messages.queue.empty()) return false;
    const window_message taken = window_messages.queue.front();
    window_messages.queue.pop_front();
    // Either pointer may be null; the message has left the queue all the same.
    if (message) *message = taken.message;
    if (wparam) *wparam = taken.wparam;
    return true;
}

} // namespace vexo
