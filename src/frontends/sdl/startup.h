#pragma once
// The program's whole life: settings, images, reset, the run, the RAM save.

namespace vexo {

int vexo_main(int argc, char** argv);

} // namespace vexo
