#include "app/settings.h"


namespace vexo {

settings_state settings{};

} // namespace vexo
