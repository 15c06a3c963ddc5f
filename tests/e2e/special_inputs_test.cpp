// The real program started on inputs that are not regular files: each of its start-up inputs
// named as a FIFO (with and without a writer), a directory, a socket or /dev/null. Every run
// ends by itself within its time limit with the message and exit status of a file that cannot
// be read; none waits for the FIFO.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "support/special_files.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;
using testing_support::special_case;
using testing_support::special_cases;
using testing_support::special_entry;
using testing_support::special_kind;

// Far more than any of these runs takes, and far less than a hang would.
constexpr int run_seconds = 30;

run_result run_headless(const workspace& w, std::vector<std::string> arguments, int frames = 5) {
    arguments.insert(arguments.begin(), {"-headless=yes", "-pace=no", "-lcd_text=screen.txt",
                                         "-frames=" + std::to_string(frames)});
    return w.run(arguments, {}, {}, run_seconds);
}

TEST(SpecialInputs, StartUpInputsThatAreNotFiles) {
    VEXO_E2E_WORKSPACE(w);
    std::filesystem::create_directories(w.dir().path() / "rom");
    w.write("rom/base.bin", std::string(64, '\0'));
    struct input_case {
        const char* name;
        const char* path; // where the entry is made
        std::vector<std::string> arguments;
        // For an entry refused, with its reason after it; for /dev/null, what the run says.
        std::string refused;
        int refused_status;
        std::string device;
        int device_status;
        const char* screen_top = nullptr; // the LCD's first row after the run, when it is checked
    } cases[] = {
        {"the program file",
         "prog.hex",
         {"prog.hex", "100"},
         "vexo: cannot load the program prog.hex: ",
         2,
         "vexo: cannot load the program prog.hex: holds no data\n",
         2},
        {"the RAM image", "ram.txt", {"-ram_path=ram.txt"}, "vexo: RAM image ram.txt: ", 2, "", 0},
        {"ROM bank 0",
         "rom/rom00.bin",
         {"-rom_dir=rom"},
         "vexo: cannot open the ROM files in rom: rom/rom00.bin: ",
         2,
         "vexo: cannot open the ROM files in rom: rom/rom00.bin: empty\n",
         2},
        {"the serial input",
         "in.bin",
         {"-sio_in=in.bin"},
         "vexo: cannot read the serial input in.bin: ",
         0,
         "",
         0},
        {"the key file", "keys.txt", {"-keys_file=keys.txt"}, "vexo: keys_file \"keys.txt\": ", 2, "", 0},
    };
    for (const input_case& i : cases) {
        for (const special_case& c : special_cases) {
            SCOPED_TRACE(std::string(i.name) + " as " + c.name);
            const special_entry entry(c.kind, w.file(i.path));
            if (!entry.made()) continue;
            std::filesystem::remove(w.file("screen.txt"));
            const run_result r = run_headless(w, i.arguments);
            EXPECT_FALSE(r.timed_out) << describe(r);
            const bool device = c.problem[0] == '\0';
            EXPECT_EQ(r.status, device ? i.device_status : i.refused_status) << describe(r);
            EXPECT_EQ(r.err, device ? i.device : i.refused + c.problem + "\n");
            if (i.screen_top) {
                EXPECT_EQ(w.screen().at(0), i.screen_top);
            }
        }
    }
}

// With a window the RAM image refused is said on the LCD too, and the run goes on without it.
TEST(SpecialInputs, ARamImageThatIsAFifoInAWindow) {
    VEXO_E2E_WORKSPACE(w);
    const special_entry fifo(special_kind::fifo_with_writer, w.file("ram.txt"));
    ASSERT_TRUE(fifo.made());
    const run_result r = w.run({"-pace=no", "-lcd_text=screen.txt", "-frames=5", "-ram_path=ram.txt"},
                               {{"SDL_VIDEODRIVER", "dummy"}}, {}, run_seconds);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(
        r.err,
        "vexo: RAM image ram.txt: is a FIFO, not a file; it will not be saved at the end of this run\n");
    EXPECT_EQ(w.screen(), (lines{"!CANNOT READ RAM IMAGE,", "NOT SAVED", "", "", "", "", ""}));
}

// A serial output FIFO that no one reads is taken without being opened; nothing is sent, so
// nothing is written, and the run ends as usual.
TEST(SpecialInputs, ASerialOutputFifoWithoutAReader) {
    VEXO_E2E_WORKSPACE(w);
    const special_entry fifo(special_kind::fifo, w.file("out.bin"));
    ASSERT_TRUE(fifo.made());
    const run_result r = run_headless(w, {"-sio_out=out.bin"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");
}

// The File screen's chooser with the program-text filter on, over a directory holding FIFOs,
// a socket and a device: only the program and the directories are offered.
TEST(SpecialInputs, TheFilteredChooserOverADirectoryWithFifos) {
    VEXO_E2E_WORKSPACE(w);
    std::filesystem::create_directories(w.dir().path() / "d");
    w.write("d/prog.hex", ":0102000042BB\n:00000001FF\n");
    w.write("d/notes.txt", "hello\n");
    std::vector<std::unique_ptr<special_entry>> entries;
    const char* names[] = {"fifo", "fifo2", "sub", "socket", "null"};
    for (std::size_t i = 0; i < std::size(special_cases); ++i)
        entries.push_back(
            std::make_unique<special_entry>(special_cases[i].kind, w.file(std::string("d/") + names[i])));
    const run_result r = run_headless(w, {"-file_filter=yes", "-keys={menu}frd/{tab}"}, 300);
    EXPECT_FALSE(r.timed_out) << describe(r);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen(), (lines{"\u25B6../", " sub/", " prog.hex", "", "", "", "CAPS"}));
}

} // namespace
} // namespace vexo::e2e
