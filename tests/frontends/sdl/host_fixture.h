#pragma once
// Shared set-up of the host tests: a window in the dummy video driver, and reading pixels back.
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "machine/machine.h"
#include "base/model.h"
#include "support/front_end.h"

namespace vexo::test {

// A fresh machine, bound, for a test to draw and type into.
std::unique_ptr<machine> new_machine();

// SDL's video and timer, started unless they are already.
void start_sdl();
// A fresh window for the model, SDL started and the front-end back at start-up, showing m,
// which starts afresh, at a middle contrast. bits 0: the display's depth.
void open_window(machine& m, int model_index, int zoom = 3, bool software_key = false, int bits = 0);

uint32_t read_pixel(int x, int y);
uint32_t background_pixel();
uint32_t off_pixel();
uint32_t on_pixel();
uint32_t shade_pixel(int step);

} // namespace vexo::test
