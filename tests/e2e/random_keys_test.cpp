// Whatever a script types, the program keeps running and ends cleanly when its frames run out
// (the sanitizer build runs the same scripts and catches what a plain build would not).
#include <random>
#include <string>

#include "config/config_names.h"
#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// Every emulated key by name, with plain characters and waits in between. The trace key is
// left out: a program started by chance would print a trace line for every instruction.
std::string random_script(std::mt19937& random, int events) {
    std::string script;
    const std::string characters = "0123456789ABCDEFGRUWDX,.;=+-*/() ";
    for (int i = 0; i < events; ++i) {
        switch (random() % 4) {
        case 0: {
            const config_name& key = emulated_key_names[random() % emulated_key_names.size()];
            if (std::string(key.name) == "trace") break;
            script += std::string("{") + key.name + "}";
            break;
        }
        case 1: script += "{wait " + std::to_string(random() % 20) + "}"; break;
        default: script += characters[random() % characters.size()]; break;
        }
    }
    return script;
}

TEST(RandomKeys, NothingAScriptTypesBreaksARun) {
    VEXO_E2E_WORKSPACE(w);
    w.write("in.hex", ":04010000DEADBEEFC3\n:00000001FF\n");
    const char* models[] = {"g850", "e200", "g815"};
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        const std::string script = random_script(random, 600);
        SCOPED_TRACE(script);
        std::filesystem::remove(w.file("screen.txt"));
        const run_result r = w.run_headless({"-frames=3000", std::string("-machine=") + models[seed % 3],
                                             "-sio_in=in.hex", "-sio_out=out.hex", "-ram_path=ram.txt",
                                             "-key_gap=" + std::to_string(seed % 4), "-keys=" + script});
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_TRUE(w.exists("screen.txt"));
    }
}

} // namespace
} // namespace vexo::e2e
