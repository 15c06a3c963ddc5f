// Stand-ins until the host services land.
#include "platform/platform.h"

namespace vexo {

std::string program_directory() { return {}; }
uint32_t random_seed() { return 0; }
bool delete_file(const char*) { return false; }
// Answers as for an unreadable directory, without calling visit.
bool list_directory(const char*, const std::function<bool(const dir_entry&)>&) { return false; }
void post_window_message(uint32_t, uint32_t) {}
// Neither output is written, so the caller's variables keep their old values.
bool take_window_message(uint32_t*, uint32_t*) { return false; }

} // namespace vexo
