#include "app/startup.h"

namespace vexo {

int vexo_main(int, char**) { return 0; }

} // namespace vexo
