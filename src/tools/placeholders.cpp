// Stand-ins until the built-in tools land.
#include <cstdarg>
#include <cstdio>

#include "tools/menu.h"
#include "tools/monitor.h"

namespace vexo {

// Until the message box exists, start-up messages go to the standard error stream.
void show_message(const char*, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
void menu_enter() {}
void menu_leave() {}
int system_menu() { return 0; }
void monitor() {}

} // namespace vexo
