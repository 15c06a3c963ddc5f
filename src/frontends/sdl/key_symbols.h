#pragma once
// The browser's SDL names keys by their new-style key codes (the keys without a character as
// scan code + 1024) and passes on some browser key codes as they are; the host key map and the
// configured bindings are in SDL 1.2 key symbols, as a window reports them.

namespace vexo {

// The SDL 1.2 key symbol of a key the browser's SDL reported; 0 for a key SDL 1.2 has no
// symbol for.
int web_host_symbol(int web_symbol);

// Whether some key of the browser gives this SDL 1.2 key symbol: false for help, sysreq, break,
// power and the others that a page never sees.
bool web_host_symbol_reachable(int sdl12);

} // namespace vexo
