#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Host tests draw into a real SDL surface without needing a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
