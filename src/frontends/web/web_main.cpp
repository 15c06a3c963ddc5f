/*
 * Hands the command line to vexo_main, whose result becomes the exit status.
 */
#include "frontends/sdl/startup.h"

int main(int argc, char** argv) { return vexo::vexo_main(argc, argv); }
