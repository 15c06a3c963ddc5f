// SIGTERM, SIGINT and SIGHUP end a run the way a power-off does, whatever is running: the RAM
// image and the LCD text are written, and the exit status is 128 + the signal's number.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

// The RAM image the runs start from: one byte, at 6000h, that none of them touches.
constexpr const char* ram_image = ":01600000425D\n:00000001FF\n";
// DI, then JR to itself: a program that never looks at a key, OFF included.
constexpr const char* spin_program = ":03010000F318FEF3\n:00000001FF\n";

struct signal_case {
    int number;
    const char* name;
};
constexpr signal_case stop_signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

bool screenshot_taken(const workspace& w) {
    for (const auto& entry : std::filesystem::directory_iterator(w.dir().path()))
        if (entry.path().filename().string().rfind("vexo-", 0) == 0) return true;
    return false;
}

// Waits until pred holds, or twenty seconds have gone by (the test then fails on what it finds).
void when(const std::function<bool()>& pred) {
    for (int i = 0; i < 2000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void remove_outputs(const workspace& w) {
    for (const auto& entry : std::filesystem::directory_iterator(w.dir().path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("vexo-", 0) == 0 || name == "screen.txt" || name == "ram.txt")
            std::filesystem::remove(entry.path());
    }
}

// Each run is paced, so that it is still going when the signal comes; the key script's
// screenshot key tells the test that the run has reached the state it is to be stopped in.
TEST(Signals, EndTheRunAsAPowerOffWhateverRuns) {
    VEXO_E2E_WORKSPACE(w);
    w.write("spin.hex", spin_program);
    const std::map<std::string, std::string> window = {{"SDL_VIDEODRIVER", "dummy"}};
    struct run_case {
        const char* name;
        std::vector<std::string> arguments;
        bool windowed;
        lines screen_top; // the first rows of the LCD text
        bool ram_saved;   // false: the run ended before the image was read, and left it alone
    };
    const run_case cases[] = {
        {"the monitor waiting for a key",
         {"-keys={wait 3}{screenshot}"},
         false,
         {"MACHINE LANGUAGE MONITOR"},
         true},
        {"a program in a native key wait",
         {"-keys={wait 10}{screenshot}", source_path("examples/greeting.hex"), "100"},
         false,
         {"HELLO FROM VEXO!", "", "PRESS ANY KEY"},
         true},
        {"the system menu",
         {"-keys={wait 3}{menu}{wait 3}{screenshot}"},
         false,
         {"      *** MENU ***"},
         true},
        {"a key script waiting",
         {"-keys={wait 3}{screenshot}{wait 999999999}"},
         false,
         {"MACHINE LANGUAGE MONITOR"},
         true},
        {"a message box after the RAM image was read",
         {"-keys={wait 3}{screenshot}", "missing.hex", "100"},
         true,
         {"!CANNOT OPEN missing.hex"},
         true},
        {"a message box before the RAM image was read",
         {"-keys={wait 3}{screenshot}", "-rom_dir=/nonexistent"},
         true,
         {"!CANNOT OPEN ROM FILES"},
         false},
        {"close_as_off and a program that ignores OFF",
         {"-close_as_off=yes", "-keys={wait 3}{screenshot}", "spin.hex", "100"},
         false,
         {""},
         true},
    };
    for (const run_case& c : cases) {
        for (const signal_case& s : stop_signals) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            remove_outputs(w);
            w.write("ram.txt", ram_image);
            std::vector<std::string> arguments = {"-pace=yes", "-frames=3000", "-ram_path=ram.txt",
                                                  "-lcd_text=screen.txt"};
            if (!c.windowed) arguments.push_back("-headless=yes");
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            const run_result r =
                w.run(arguments, c.windowed ? window : std::map<std::string, std::string>{}, [&](pid_t pid) {
                    when([&] { return screenshot_taken(w); });
                    kill(pid, s.number);
                });
            EXPECT_EQ(r.status, 128 + s.number) << describe(r);
            EXPECT_EQ(r.signal, 0) << "ended by itself, not killed";
            EXPECT_NE(r.err.find("vexo: screenshot vexo-"), std::string::npos) << r.err;
            const lines screen = w.screen();
            ASSERT_GE(screen.size(), c.screen_top.size());
            EXPECT_EQ(lines(screen.begin(), screen.begin() + static_cast<long>(c.screen_top.size())),
                      c.screen_top);
            const std::string saved = w.read("ram.txt");
            if (c.ram_saved) {
                const std::map<int, int> ram = hex_bytes(saved);
                EXPECT_EQ(ram.count(0x7FFF), 1u) << "the whole image was written";
                EXPECT_EQ(ram.count(0x6000) ? ram.at(0x6000) : -1, 0x42) << "over the one it was read from";
            } else {
                EXPECT_EQ(saved, ram_image);
            }
        }
    }
}

// Without close_as_off a signal saves too: it is not taken for a closed window.
TEST(Signals, SaveWithoutCloseAsOff) {
    VEXO_E2E_WORKSPACE(w);
    remove_outputs(w);
    const run_result r = w.run({"-headless=yes", "-close_as_off=no", "-ram_path=ram.txt",
                                "-lcd_text=screen.txt", "-frames=3000", "-keys={wait 3}{screenshot}"},
                               {}, [&](pid_t pid) {
                                   when([&] { return screenshot_taken(w); });
                                   kill(pid, SIGTERM);
                               });
    EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
    EXPECT_EQ(hex_bytes(w.read("ram.txt")).count(0x7FFF), 1u);
    EXPECT_EQ(w.screen().at(0), "MACHINE LANGUAGE MONITOR");
}

// A second signal while the run's files are being written ends the program at once. The LCD
// text goes to a FIFO whose buffer the test has filled, so the write waits for good once the
// RAM image is written; without the second signal the run would never end.
TEST(Signals, ASecondSignalWhileSavingEndsAtOnce) {
    VEXO_E2E_WORKSPACE(w);
    const std::string fifo = w.file("screen.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const int held = open(fifo.c_str(), O_RDWR | O_NONBLOCK); // a reader that never reads
    ASSERT_GE(held, 0) << std::strerror(errno);
    const std::string filler(4096, 'x');
    while (write(held, filler.data(), filler.size()) > 0) {
    }
    for (const signal_case& s : stop_signals) {
        SCOPED_TRACE(s.name);
        remove_outputs(w);
        const run_result r = w.run(
            {"-headless=yes", "-ram_path=ram.txt", "-lcd_text=screen.fifo", "-frames=3000",
             "-keys={wait 3}{screenshot}"},
            {},
            [&](pid_t pid) {
                when([&] { return screenshot_taken(w); });
                kill(pid, SIGTERM);
                when([&] {
                    std::error_code error;
                    return std::filesystem::file_size(w.file("ram.txt"), error) > 0 && !error;
                });
                kill(pid, s.number);
            },
            60);
        EXPECT_FALSE(r.timed_out) << describe(r);
        EXPECT_EQ(r.status, 128 + s.number) << describe(r);
        EXPECT_EQ(hex_bytes(w.read("ram.txt")).count(0x7FFF), 1u) << "written before the LCD text";
    }
    close(held);
}

} // namespace
} // namespace vexo::e2e
