#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/images.h"
#include "frontends/sdl/load_config.h"
#include "machine/machine.h"
#include "config/settings.h"
#include "frontends/sdl/startup.h"
#include "support/temp_dir.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"
#include "support/front_end.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// A program named with a start address runs, and the RAM image is written at the end. vexo_main
// works on the program's machine and the front-end: both start afresh.
TEST(Startup, LoadsRunsAndSavesTheRamImage) {
    reset_front_end();
    reset_program_machine();
    settings.pace = false;
    temp_dir dir;
    const std::string program = dir.write("prog.txt", ":01700000C9C6\n:00000001FF\n"); // 7000 RET
    const std::string ram = dir.file("ram.txt");
    dir.write("ram.txt", ":017100005539\n:00000001FF\n"); // kept from an earlier run
    std::string ram_argument = "-ram_path=" + ram;
    std::string address = "7000";
    std::vector<char*> argv = {const_cast<char*>("vexo"), ram_argument.data(),
                               const_cast<char*>(program.c_str()), address.data(), nullptr};
    EXPECT_EQ(vexo_main(4, argv.data()), 0);

    EXPECT_EQ(program_machine.cpu.bus.port_in, &bus_port_in);
    EXPECT_EQ(program_machine.cpu.bus.port_out, &bus_port_out);
    EXPECT_EQ(program_machine.cpu.bus.iocs_dispatch, &bus_iocs_dispatch);
    EXPECT_EQ(program_machine.cpu.mem, program_machine.memory.data());
    EXPECT_EQ(program_machine.memory[0x0000], 0xC9); // reset put the restart vectors in place

    program_machine.memory = {};
    load_ram_image(program_machine, ram.c_str());
    EXPECT_EQ(program_machine.memory[0x7000], 0xC9);
    EXPECT_EQ(program_machine.memory[0x7100], 0x55);
    reset_front_end();
    reset_program_machine();
}

} // namespace
} // namespace vexo
