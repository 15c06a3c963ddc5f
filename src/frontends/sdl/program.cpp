/*
 * Defines the single machine and settings objects, both value-initialised.
 */
#include "frontends/sdl/program.h"

namespace vexo {

machine program_machine{};
settings_state settings{};

} // namespace vexo
