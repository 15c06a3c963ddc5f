// The debugger's instance of the interpreter's loop, compiled apart from the plain and the
// trace instances (interpreter.cpp) so that each file stays quick to build.
#define VEXO_DEBUG_LOOP_ONLY
#include "interpreter.cpp"
