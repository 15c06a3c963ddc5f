// vexo-exerciser FILE: runs a CP/M test program (prelim.com, zexdoc.cim) on the core, prints
// what it prints, then the instructions and T-states executed and the rate.
#include <chrono>
#include <cstdio>
#include <limits>

#include "cpm_program.h"

// Exit status is 2 for a wrong argument count, 1 for an unreadable or empty file or a run that
// stops elsewhere, 0 only when the HALT at 0x0000 is reached.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexo-exerciser FILE\n");
        return 2;
    }
    std::vector<uint8_t> program = vexo::cpm::read_file(argv[1]);
    if (program.empty()) {
        std::fprintf(stderr, "vexo-exerciser: cannot read %s\n", argv[1]);
        return 1;
    }
    vexo::cpm::load(program);
    // Must follow load(), which resets current and would turn echo off again.
    vexo::cpm::current.echo = true;
    auto start = std::chrono::steady_clock::now();
    // With no practical T-state limit, only a nonzero status from the core ends the run; a program
    // that loops for ever never returns here.
    vexo::cpm::outcome result = vexo::cpm::run(std::numeric_limits<uint64_t>::max(), true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\n%s\n", result.finished ? "program ended (jump to 0000h)" : "program stopped");
    std::printf("instructions executed: %llu\n", static_cast<unsigned long long>(result.instructions));
    std::printf("T-states executed:     %llu\n", static_cast<unsigned long long>(result.tstates));
    std::printf("time:                  %.3f s\n", seconds);
    // A zero clock difference prints a rate of 0 instead of dividing by it.
    std::printf("T-states per second:   %.0f\n",
                seconds > 0 ? static_cast<double>(result.tstates) / seconds : 0.0);
    return result.finished ? 0 : 1;
}
