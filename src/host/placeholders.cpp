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
int poll_input() { return 0; }
int key_press(int) { return 0; }
void key_release(int) {}

} // namespace vexo
