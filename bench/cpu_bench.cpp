// The CPU benchmark: the first T-states of the documented-instruction exerciser, run on this
// core in frame-sized slices as the main loop runs it, and (when built with it) on libz80ex in
// the same process, so the two rates can be compared on a shared, noisy machine.
//
//   vexo-bench-cpu [EXERCISER.cim] [T-STATES]
//
// Prints T-states and instructions per second for each core and the ratio. Never fails on time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cpm_program.h"

#ifdef VEXO_HAVE_Z80EX
#include <z80ex/z80ex.h>
#endif

namespace {

using clock_type = std::chrono::steady_clock;

struct figures {
    uint64_t tstates = 0;
    uint64_t instructions = 0;
    double seconds = 0;
    std::string output;
};

void print(const char* name, const figures& f) {
    double s = f.seconds > 0 ? f.seconds : 1e-9;
    std::printf("%-28s %6.2f s  %8.3f G T-states/s  %7.1f M instructions/s\n", name, f.seconds,
                static_cast<double>(f.tstates) / s / 1e9, static_cast<double>(f.instructions) / s / 1e6);
}

figures run_vexo(const std::vector<uint8_t>& program, uint64_t tstates, bool counted) {
    vexo::cpm::load(program);
    auto start = clock_type::now();
    vexo::cpm::outcome o = vexo::cpm::run(tstates, counted);
    figures f;
    f.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    f.tstates = o.tstates;
    f.instructions = o.instructions;
    f.output = vexo::cpm::current.output;
    return f;
}

#ifdef VEXO_HAVE_Z80EX
// libz80ex with the same memory rules (writes at 0x8000 and above dropped) and the BDOS trap
// checked before every instruction, as a core without a dispatcher needs.
Z80EX_BYTE z80ex_read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void*) { return vexo::cpm::memory[address]; }
void z80ex_write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void*) {
    if (address < 0x8000) vexo::cpm::memory[address] = value;
}
Z80EX_BYTE z80ex_port_read(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0x78; }
void z80ex_port_write(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE z80ex_int_read(Z80EX_CONTEXT*, void*) { return 0xFF; }

figures run_z80ex(const std::vector<uint8_t>& program, uint64_t tstates) {
    vexo::cpm::load(program);
    Z80EX_CONTEXT* z = z80ex_create(z80ex_read, nullptr, z80ex_write, nullptr, z80ex_port_read, nullptr,
                                    z80ex_port_write, nullptr, z80ex_int_read, nullptr);
    z80ex_set_reg(z, regPC, vexo::cpm::load_address);
    z80ex_set_reg(z, regSP, vexo::cpm::stack_top);
    figures f;
    auto start = clock_type::now();
    while (f.tstates < tstates) {
        if (z80ex_last_op_type(z) == 0) {
            Z80EX_WORD pc = z80ex_get_reg(z, regPC);
            if (pc == 0x0000) break;
            if (pc == vexo::cpm::bdos_entry) {
                vexo::cpm::cpu.set_bc(z80ex_get_reg(z, regBC));
                vexo::cpm::cpu.set_de(z80ex_get_reg(z, regDE));
                vexo::cpm::bdos(nullptr, &vexo::cpm::cpu, pc);
                Z80EX_WORD sp = z80ex_get_reg(z, regSP);
                z80ex_set_reg(
                    z, regPC,
                    static_cast<Z80EX_WORD>(vexo::cpm::memory[sp] | vexo::cpm::memory[(sp + 1) & 0xFFFF] << 8));
                z80ex_set_reg(z, regSP, static_cast<Z80EX_WORD>(sp + 2));
                continue;
            }
            ++f.instructions;
        }
        f.tstates += static_cast<uint64_t>(z80ex_step(z));
    }
    f.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    f.output = vexo::cpm::current.output;
    z80ex_destroy(z);
    return f;
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "";
    if (path.empty()) {
        const char* shared = std::getenv("VEXO_SHARED");
        path = std::string(shared ? shared : VEXO_DEFAULT_SHARED) + "/z80-exerciser/zexdoc.cim";
    }
    uint64_t tstates = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 4'000'000'000ull;
    std::vector<uint8_t> program = vexo::cpm::read_file(path);
    if (program.empty()) {
        std::fprintf(stderr, "vexo-bench-cpu: cannot read %s\n", path.c_str());
        return 1;
    }
    std::printf("workload: %s, first %llu T-states, slices of %d T-states\n", path.c_str(),
                static_cast<unsigned long long>(tstates), vexo::cpm::slice);

    figures counted = run_vexo(program, tstates, true);
    figures vexo_core = run_vexo(program, tstates, false);
    vexo_core.instructions = counted.instructions; // the same instructions, counted on the first run
    print("vexo core", vexo_core);
    print("vexo core, counting", counted);
#ifdef VEXO_HAVE_Z80EX
    figures z80ex = run_z80ex(program, tstates);
    print("libz80ex", z80ex);
    if (z80ex.output != vexo_core.output.substr(0, z80ex.output.size()) &&
        vexo_core.output != z80ex.output.substr(0, vexo_core.output.size()))
        std::printf("note: the two cores printed different text on this workload\n");
    double ratio = (static_cast<double>(vexo_core.tstates) / vexo_core.seconds) /
                   (static_cast<double>(z80ex.tstates) / z80ex.seconds);
    std::printf("ratio vexo/libz80ex (T-states per second): %.2f\n", ratio);
#else
    std::printf("libz80ex not found at build time: no comparison\n");
#endif
    return 0;
}
