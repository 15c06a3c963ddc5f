#pragma once
// The window's own message queue.
#include <cstdint>
#include <deque>

namespace vexo {

// Messages the program sends to its own window and receives back with the host's events:
// a first-in, first-out queue that the host input layer reads.
struct window_message {
    uint32_t message = 0;
    uint32_t wparam = 0;
};
struct window_message_state {
    std::deque<window_message> queue;
};
extern window_message_state window_messages;

void post_window_message(uint32_t message, uint32_t wparam);
// false, leaving both outputs alone, when no message is waiting.
bool take_window_message(uint32_t* message, uint32_t* wparam);

} // namespace vexo
