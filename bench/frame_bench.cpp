// Host time per emulated frame.
//
//   frame_bench                  each model running a ROM-like loop (keyboard scan and LCD
//                                writes) unpaced, beside a loop of plain instructions; and the
//                                PC-G850 writing every byte of its picture changed, over and over
//   frame_bench --idle-scan S    S seconds in real time of a machine polling its keyboard
//   frame_bench --idle-halt S    S seconds in real time of a machine halted between interrupts
//   frame_bench --lcd-commands   a window (the dummy video driver) at zoom 3 and 16: a loop of
//                                LCD commands that change contrast and reverse video, beside a
//                                loop of plain instructions
//
// The idle runs are meant to be measured from outside, with /usr/bin/time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "frontends/sdl/main_loop.h"
#include "base/model.h"
#include "config/settings.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/sdl_video.h"
#include "frontends/sdl/video.h"
#include "base/keys.h"
#include "hw/lcd.h"
#include "hw/ports.h"
#include "frontends/sdl/program.h"
#include "iocs/dispatch.h"

namespace {

using namespace vexo;

// Z80 code written into RAM from address 0, with relative jumps back to a label.
struct program {
    std::vector<uint8_t> bytes;
    uint16_t here() const { return static_cast<uint16_t>(bytes.size()); }
    void emit(std::initializer_list<uint8_t> code) {
        for (const uint8_t byte : code) bytes.push_back(byte);
    }
    void jr_back(uint8_t opcode, uint16_t label) {
        emit({opcode, static_cast<uint8_t>(label - (here() + 2))});
    }
    void load() const { std::memcpy(program_machine.memory.data(), bytes.data(), bytes.size()); }
};

void fresh_machine(int model) {
    program_machine.ports = {};
    program_machine.lcd = {};
    settings = {};
    settings.pace = false;
    program_machine.config = {};
    select_model(program_machine.config, model);
    pace = {};
    program_machine.boot = {};
    input.script.clear();
    program_machine.memory.fill(0);
    program_machine.cpu = {};
    program_machine.cpu.mem = program_machine.memory.data();
    program_machine.cpu.im = 1;
    program_machine.cpu.bus = default_bus();
    program_machine.cpu.bus.port_in = bus_port_in;
    program_machine.cpu.bus.port_out = bus_port_out;
    machine_init(program_machine);
    program_machine.ports.power_flag = 1;
    program_machine.ports.irq_mask = 0x0F;
}

// Column 0 of page 0 on the model's controller, then the port its data goes to.
// clang-format off
uint8_t emit_lcd_home(program& p, int model) {
    switch (model) {
    case 0:
        p.emit({0x3E, 0x40, 0xD3, 0x58,    //            LD A,40h / OUT (58h),A   column 0
                0x3E, 0x80, 0xD3, 0x58});  //            LD A,80h / OUT (58h),A   page 0
        return 0x5A;
    case 1:
        p.emit({0x3E, 0x40, 0xD3, 0x50,    //            LD A,40h / OUT (50h),A   both controllers
                0x3E, 0x80, 0xD3, 0x50});  //            LD A,80h / OUT (50h),A
        return 0x52;
    default:
        p.emit({0x3E, 0x00, 0xD3, 0x40,    //            LD A,00h / OUT (40h),A   column low nibble
                0x3E, 0x10, 0xD3, 0x40,    //            LD A,10h / OUT (40h),A   column high nibble
                0x3E, 0xB0, 0xD3, 0x40});  //            LD A,B0h / OUT (40h),A   page 0
        return 0x41;
    }
}
// clang-format on

// Scans the eight low key rows into RAM, sums a page of RAM, then copies 120 bytes of RAM to
// the LCD, for ever.
// clang-format off
program rom_like_loop(int model) {
    program p;
    p.emit({0x31, 0x00, 0x7F});  //            LD SP,7F00h
    const uint16_t top = p.here();
    p.emit({0x21, 0x00, 0x70,    // top:       LD HL,7000h
            0x0E, 0x01});        //            LD C,01h
    const uint16_t row = p.here();
    p.emit({0x79,                // row:       LD A,C
            0xD3, 0x11,          //            OUT (11h),A
            0xDB, 0x10,          //            IN A,(10h)
            0x77,                //            LD (HL),A
            0x23,                //            INC HL
            0xCB, 0x21});        //            SLA C
    p.jr_back(0x30, row);        //            JR NC,row
    p.emit({0x06, 0x00});        //            LD B,0           256 turns
    const uint16_t sum = p.here();
    p.emit({0x86,                // sum:       ADD A,(HL)
            0x23});              //            INC HL
    p.jr_back(0x10, sum);        //            DJNZ sum
    p.emit({0x32, 0x00, 0x71});  //            LD (7100h),A
    const uint8_t data = emit_lcd_home(p, model);
    p.emit({0x21, 0x00, 0x60,    //            LD HL,6000h
            0x06, 120});         //            LD B,120
    const uint16_t column = p.here();
    p.emit({0x7E,                // column:    LD A,(HL)
            0xD3, data,          //            OUT (data),A
            0x23});              //            INC HL
    p.jr_back(0x10, column);     //            DJNZ column
    p.jr_back(0x18, top);        //            JR top
    return p;
}
// clang-format on

// clang-format off
program plain_loop() {
    program p;
    const uint16_t top = p.here();
    p.emit({0x3C,          // top:       INC A
            0x81,          //            ADD A,C
            0xAE,          //            XOR (HL)
            0x23});        //            INC HL
    p.jr_back(0x18, top);  //            JR top
    return p;
}
// clang-format on

// Every byte of the PC-G850's picture rewritten, the pattern inverted each time round: every cell
// differs from one frame to the next, as after a palette change.
// clang-format off
program lcd_rewrite_loop() {
    program p;
    p.emit({0x3E, 0x55});               //            LD A,55h
    const uint16_t top = p.here();
    p.emit({0x2F,                       // top:       CPL
            0x57,                       //            LD D,A
            0x0E, 0xB0});               //            LD C,B0h          page 0
    const uint16_t page = p.here();
    p.emit({0x79, 0xD3, 0x40,           // page:      LD A,C / OUT (40h),A
            0x3E, 0x00, 0xD3, 0x40,     //            LD A,00h / OUT (40h),A   column 0
            0x3E, 0x10, 0xD3, 0x40,     //            LD A,10h / OUT (40h),A
            0x7A,                       //            LD A,D
            0x06, 144});                //            LD B,144
    const uint16_t column = p.here();
    p.emit({0xD3, 0x41});               // column:    OUT (41h),A
    p.jr_back(0x10, column);            //            DJNZ column
    p.emit({0x0C,                       //            INC C
            0x79, 0xFE, 0xB6});         //            LD A,C / CP B6h   six pages
    p.jr_back(0x20, page);              //            JR NZ,page
    p.emit({0x7A});                     //            LD A,D
    p.jr_back(0x18, top);               //            JR top
    return p;
}
// clang-format on

// Row 0 of the PC-G850 drawn with the dot routine BFD0 (performed natively), from two buffers in
// turn, so that every byte it draws is a change.
// clang-format off
program dot_routine_loop() {
    program p;
    p.emit({0x31, 0x00, 0x7F});             //            LD SP,7F00h
    const uint16_t top = p.here();
    for (const uint8_t buffer : {0x60, 0x61}) {
        p.emit({0x21, 0x00, buffer,         // top:       LD HL,6000h (6100h)
                0x11, 0x00, 0x00,           //            LD DE,0000h     row 0, column 0
                0x06, 144,                  //            LD B,144
                0xCD, 0xD0, 0xBF});         //            CALL BFD0h
    }
    p.jr_back(0x18, top);                   //            JR top
    return p;
}
// clang-format on

// Runs the loaded program for `frames` frames; host seconds spent.
double run_frames(int frames) {
    input.script = {{scripted_event::wait, frames - 1}, {scripted_event::press, key_reset}};
    const auto start = std::chrono::steady_clock::now();
    run_machine(program_machine, run_mode::rom);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int frame_figures() {
    constexpr int frames = 600; // ten emulated seconds at 60 frames per second
    std::printf("%-8s %-22s %8s %10s %12s %10s\n", "model", "workload", "frames", "ms/frame", "emul. MT/s",
                "of a frame");
    for (int model = 0; model < 3; ++model) {
        double seconds[2] = {};
        for (int kind = 0; kind < 2; ++kind) {
            fresh_machine(model);
            (kind == 0 ? rom_like_loop(model) : plain_loop()).load();
            seconds[kind] = run_frames(frames);
            const double per_frame_ms = seconds[kind] * 1000.0 / static_cast<double>(pace.frames);
            const double budget = program_machine.config.clock_hz / program_machine.config.refresh;
            std::printf("%-8s %-22s %8llu %10.4f %12.1f %9.2f%%\n", machine_model_get(model).name,
                        kind == 0 ? "key scan + LCD writes" : "plain instructions",
                        static_cast<unsigned long long>(pace.frames), per_frame_ms,
                        budget / (per_frame_ms / 1000.0) / 1e6, 100.0 * per_frame_ms / frame_ms());
        }
        std::printf("%-8s ROM-like / plain time per frame: %.2f\n", machine_model_get(model).name,
                    seconds[0] / seconds[1]);
    }
    // Every LCD write a change: what the record of each dot's lit time costs a write.
    fresh_machine(2);
    lcd_rewrite_loop().load();
    const double rewrite = run_frames(frames);
    const double rewrite_ms = rewrite * 1000.0 / static_cast<double>(pace.frames);
    fresh_machine(2);
    plain_loop().load();
    const double plain = run_frames(frames);
    const double budget = program_machine.config.clock_hz / program_machine.config.refresh;
    std::printf("%-8s %-22s %8llu %10.4f %12.1f %9.2f%%\n", machine_model_get(2).name, "every byte rewritten",
                static_cast<unsigned long long>(pace.frames), rewrite_ms, budget / (rewrite_ms / 1000.0) / 1e6,
                100.0 * rewrite_ms / frame_ms());
    std::printf("%-8s rewritten / plain time per frame: %.2f\n", machine_model_get(2).name, rewrite / plain);

    // The record of lit time as the fading shading keeps it, and as two-level shading (lcd_scales
    // 2) leaves it: the same loops with the record off.
    std::printf("%-8s %-34s %10s %10s %8s\n", "model", "workload", "record on", "off", "on/off");
    for (int kind = 0; kind < 3; ++kind) {
        double seconds[2] = {};
        for (int recording = 1; recording >= 0; --recording) {
            fresh_machine(2);
            program_machine.lcd.lit.recording = recording != 0;
            if (kind == 2) {
                program_machine.cpu.bus.iocs_dispatch = bus_iocs_dispatch;
                program_machine.cpu.iocs_on = 1;
                std::memset(&program_machine.memory[0x6000], 0x55, 144);
                std::memset(&program_machine.memory[0x6100], 0xAA, 144);
            }
            (kind == 0 ? plain_loop() : kind == 1 ? lcd_rewrite_loop() : dot_routine_loop()).load();
            seconds[1 - recording] = run_frames(frames) * 1000.0 / static_cast<double>(pace.frames);
        }
        const char* const names[] = {"plain instructions", "every byte rewritten (controller)",
                                     "row 0 drawn by BFD0 (native)"};
        std::printf("%-8s %-34s %10.4f %10.4f %8.2f\n", machine_model_get(2).name, names[kind], seconds[0],
                    seconds[1], seconds[0] / seconds[1]);
    }
    std::printf(
        "(record on, off: ms/frame with the LCD's record of lit time kept, as the fading shading keeps it,\n"
        " and not, as with lcd_scales 2)\n"
        "(ms/frame: host time per emulated frame, unpaced; emul. MT/s: emulated T-states per host second;\n"
        " of a frame: the share of the %d ms a paced frame lasts, i.e. of one host core at real-time "
        "speed)\n",
        frame_ms());
    return 0;
}

// Polls the whole keyboard until a key comes, which none does.
// clang-format off
program idle_scan_program() {
    program p;
    p.emit({0x3E, 0xFF, 0xD3, 0x11,    //            LD A,FFh / OUT (11h),A   every strobe line
            0x3E, 0x03, 0xD3, 0x12});  //            LD A,03h / OUT (12h),A
    const uint16_t wait = p.here();
    p.emit({0xDB, 0x10,                // wait:      IN A,(10h)
            0xB7});                    //            OR A
    p.jr_back(0x28, wait);             //            JR Z,wait
    p.jr_back(0x18, wait);             //            JR wait
    return p;
}
// clang-format on

// Halts, woken by the timer interrupt every 28 frames.
// clang-format off
program idle_halt_program() {
    program p;
    p.emit({0x31, 0x00, 0x7F,  //            LD SP,7F00h
            0xFB});            //            EI
    const uint16_t wait = p.here();
    p.emit({0x76});            // wait:      HALT
    p.jr_back(0x18, wait);     //            JR wait
    while (p.here() < 0x38) p.emit({0x00});
    p.emit({0xDB, 0x16,        // 0038h:     IN A,(16h)
            0xD3, 0x16,        //            OUT (16h),A      every cause seen is dismissed
            0xFB,              //            EI
            0xC9});            //            RET
    return p;
}
// clang-format on

int idle(const char* kind, int seconds) {
    fresh_machine(2);
    settings.pace = true;
    const program p = std::strcmp(kind, "--idle-scan") == 0 ? idle_scan_program() : idle_halt_program();
    p.load();
    const int frames = seconds * 1000 / frame_ms();
    const double host = run_frames(frames);
    std::printf("%s: %llu frames in %.2f s of host time\n", kind,
                static_cast<unsigned long long>(pace.frames), host);
    return 0;
}

// Contrast and reverse video changed three times in a loop, for ever: each command used to rebuild
// the palette and repaint the window.
// clang-format off
program lcd_command_loop() {
    program p;
    const uint16_t top = p.here();
    p.emit({0x3E, 0x85, 0xD3, 0x40,    // top:       LD A,85h / OUT (40h),A   contrast 5
            0x3E, 0xA7, 0xD3, 0x40,    //            LD A,A7h / OUT (40h),A   reverse video
            0x3E, 0xA6, 0xD3, 0x40});  //            LD A,A6h / OUT (40h),A   normal video
    p.jr_back(0x18, top);              //            JR top
    return p;
}
// clang-format on

int lcd_commands() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    constexpr int frames = 120;
    std::printf("%-6s %-22s %8s %10s %10s\n", "zoom", "workload", "frames", "ms/frame", "palettes");
    const char* const names[] = {"LCD commands", "plain instructions", "every cell rewritten"};
    for (const int zoom : {3, 16}) {
        double seconds[3] = {};
        for (int kind = 0; kind < 3; ++kind) {
            fresh_machine(2);
            settings.zoom = zoom;
            if (video_setup(program_machine) != 0) {
                std::fprintf(stderr, "frame_bench: no window at zoom %d\n", zoom);
                return 1;
            }
            (kind == 0 ? lcd_command_loop() : kind == 1 ? plain_loop() : lcd_rewrite_loop()).load();
            const int builds = video.palette_builds;
            seconds[kind] = run_frames(frames);
            std::printf("%-6d %-22s %8llu %10.4f %10d\n", zoom, names[kind],
                        static_cast<unsigned long long>(pace.frames),
                        seconds[kind] * 1000.0 / static_cast<double>(pace.frames), video.palette_builds - builds);
        }
        std::printf("zoom %d: LCD commands / plain instructions per frame: %.2f; / every cell rewritten: %.2f\n", zoom,
                    seconds[0] / seconds[1], seconds[0] / seconds[2]);
    }
    std::printf("(palettes: palettes built during the run; a palette that differs at a frame's end is built once\n"
                " for that frame and the whole window repainted in it, as a frame that changes every cell)\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--lcd-commands") == 0) return lcd_commands();
    if (argc == 3 && (std::strcmp(argv[1], "--idle-scan") == 0 || std::strcmp(argv[1], "--idle-halt") == 0))
        return idle(argv[1], std::atoi(argv[2]));
    if (argc != 1) {
        std::fprintf(stderr, "usage: frame_bench [--idle-scan SECONDS | --idle-halt SECONDS | --lcd-commands]\n");
        return 2;
    }
    return frame_figures();
}
