// The size of a state file of a machine in the middle of a run, and the time it takes to make
// its bytes, write them through the safe writer, read them back and take them into a machine;
// beside the length of a frame at 60 Hz, for scale.
//
//   state_bench [DIR]   the file goes to DIR (default: the system's temporary directory)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/file_write.h"
#include "machine/frame.h"
#include "machine/machine.h"
#include "machine/state.h"
#include "hw/ports.h"
#include "iocs/dispatch.h"

using namespace vexo;

namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <class F> double best_ms(int rounds, F&& f) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, ms_since(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = argc > 1 ? argv[1] : tmp ? tmp : "/tmp";
    const std::string path = dir + "/vexo-state-bench.state";

    auto m = std::make_unique<machine>();
    m->cpu.iocs_on = 1;
    machine_init(*m);
    machine_reset(*m);
    power_on_ports(*m);
    machine_start(*m, run_mode::monitor);
    for (int frame = 0; frame < 10; ++frame) machine_frame(*m, {});

    constexpr int rounds = 50;
    std::string bytes;
    const double encode = best_ms(rounds, [&] { bytes = state_write(*m); });
    const double write = best_ms(rounds, [&] {
        if (!write_file(path.c_str(), bytes).empty()) std::exit(1);
    });
    auto other = std::make_unique<machine>(*m);
    machine_init(*other);
    const double decode = best_ms(rounds, [&] {
        if (!state_read(*other, bytes).empty()) std::exit(1);
    });
    const double load = best_ms(rounds, [&] {
        if (!state_load_file(*other, path).empty()) std::exit(1);
    });
    std::remove(path.c_str());

    std::printf("state file of a PC-G850 at the monitor: %zu bytes (%.1f KB)\n", bytes.size(),
                bytes.size() / 1024.0);
    std::printf("best of %d, ms:   make %.3f   write (safe writer, synced) %.3f   read+take %.3f   "
                "load from file %.3f\n",
                rounds, encode, write, decode, load);
    constexpr double frame_ms = 1000.0 / 60;
    std::printf("against a frame at 60 Hz (%.1f ms): save %.0f%%, load %.0f%%\n", frame_ms,
                100 * (encode + write) / frame_ms, 100 * load / frame_ms);
    return 0;
}
