#pragma once
// The emulated keys of vexo's own that act on the host side: screenshot, turbo, and the quick
// save and load of the machine's state (slot 1).

namespace vexo {

// true when the code is one of them (it has then been handled).
bool run_key_press(int code);
bool run_key_release(int code);

} // namespace vexo
