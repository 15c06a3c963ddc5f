#pragma once
// The browser's SDL names keys by their new-style key codes (the keys without a character as
// scan code + 1024) and passes on some browser key codes as they are; the host key map and the
// configured bindings are in SDL 1.2 key symbols, as a window reports them.

namespace vexo {

// The SDL 1.2 key symbol of a key the browser's SDL reported; 0 for a key SDL 1.2 has no
// symbol for.
int web_host_symbol(int web_symbol);

} // namespace vexo
