#include <gtest/gtest.h>

#include <cstdlib>

// The SDL 1.2 compatibility layer keeps a little memory each time a window is made, which the
// tests do many times and the program once. Its stacks end inside SDL's own libraries.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\nleak:libSDL-1.2.so\n"; }

int main(int argc, char** argv) {
    // Host tests draw into a real SDL surface without needing a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
