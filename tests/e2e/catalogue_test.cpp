// A catalogue of bad input, each case run through the real program headless: what the user sees
// on the LCD and in the files afterwards, and that the run ends normally. The sanitizer build
// runs these against its own instrumented binary, where any memory fault or undefined
// behaviour would end the run with a report on the standard error stream.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

// A run that ended by itself, with nothing on the standard error stream: no message of ours
// (the LCD shows what the user is told) and no sanitizer report.
#define EXPECT_CLEAN_RUN(r)                                                                                  \
    do {                                                                                                     \
        EXPECT_EQ((r).status, 0) << describe(r);                                                             \
        EXPECT_EQ((r).signal, 0) << describe(r);                                                             \
        EXPECT_FALSE((r).timed_out) << describe(r);                                                          \
        EXPECT_EQ((r).err, "") << describe(r);                                                               \
    } while (0)

// Text rows on the screen: 4 on the PC-E200, 6 on the PC-G850 (the default); the LCD text has
// one more line for the status symbols.
constexpr std::size_t e200_lines = 5, g850_lines = 7;

// Bytes of every value, NUL, carriage return and "#" among them, the same in every run.
std::string binary_bytes(std::size_t count, uint32_t seed) {
    std::string bytes(count, '\0');
    for (char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<char>(seed >> 23);
    }
    return bytes;
}

// A run with a window, drawn by SDL's dummy driver, unpaced, with the LCD text in screen.txt.
run_result run_window(const workspace& w, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-pace=no", "-lcd_text=screen.txt"});
    return w.run(arguments, {{"SDL_VIDEODRIVER", "dummy"}});
}

const std::string small_program =
    ":090100003E05060380320070C9BF\n:00000001FF\n"; // 0100: 3E 05 06 03 80 32 00 70 C9

TEST(Catalogue, ConfigurationFilesWithLongLinesAndBinaryBytes) {
    VEXO_E2E_WORKSPACE(w);
    struct config_case {
        const char* name;
        std::string file;
        std::size_t screen_lines; // shows which model the file selected
        bool ram_saved;           // whether a setting after the bad part was still read
    } cases[] = {
        // Lines are read whole: the 10 MB line is one unknown setting, and what follows it is read.
        {"a 10 MB line", "machine e200\n" + std::string(10'000'000, 'x') + "\nram_path ram.txt\n", e200_lines,
         true},
        // A line of blanks is an empty line.
        {"a 10 MB line of blanks", "machine e200\n" + std::string(10'000'000, ' ') + "\nram_path ram.txt\n",
         e200_lines, true},
        // The binary pieces are settings no one knows; a line among them still counts.
        {"a binary file",
         binary_bytes(2'000, 1) + "\nmachine e200\nram_path ram.txt\n" + binary_bytes(60'000, 2), e200_lines,
         true},
        {"a binary file without a setting", binary_bytes(64'000, 3), g850_lines, false},
    };
    for (const config_case& c : cases) {
        SCOPED_TRACE(c.name);
        w.write("vexoconfig.txt", c.file);
        std::filesystem::remove(w.file("ram.txt"));
        const run_result r = w.run_headless({"-frames=5"});
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(r.signal, 0) << describe(r);
        EXPECT_FALSE(r.timed_out) << describe(r);
        // The pieces that name no setting are warned of, a few of them, and the run goes on.
        std::istringstream warnings(r.err);
        std::size_t warning_count = 0;
        for (std::string line; std::getline(warnings, line); ++warning_count)
            EXPECT_EQ(line.rfind("vexo: " + w.file("vexoconfig.txt"), 0), 0u) << line;
        EXPECT_LE(warning_count, 11u);
        const lines screen = w.screen();
        EXPECT_EQ(screen.size(), c.screen_lines);
        EXPECT_EQ(screen.at(0), "MACHINE LANGUAGE MONITOR");
        EXPECT_EQ(w.exists("ram.txt"), c.ram_saved);
    }
}

// Values longer than the 127 characters of old are taken whole: a screenshot path that ends in
// "notes.txt.png" must not write over notes.txt, from the command line or the file.
TEST(Catalogue, LongPathsAreTakenWhole) {
    VEXO_E2E_WORKSPACE(w);
    const std::string directory(117, 'd');
    std::filesystem::create_directory(w.dir().path() / directory);
    const std::string notes = directory + "/notes.txt";
    const std::string shot = notes + ".png";
    ASSERT_EQ(shot.size(), 131u);
    struct path_case {
        const char* name;
        std::string file;
        std::vector<std::string> arguments;
    } cases[] = {
        {"command line", "", {"-screenshot=" + shot}},
        {"file line of 142 characters", "screenshot " + shot + "\n", {}},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.name);
        w.write(notes, "my notes\n");
        std::filesystem::remove(w.file(shot));
        w.write("vexoconfig.txt", c.file);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("-frames=3");
        const run_result r = w.run_headless(arguments);
        EXPECT_CLEAN_RUN(r);
        EXPECT_EQ(w.read(notes), "my notes\n");
        EXPECT_EQ(w.read(shot).substr(0, 4), "\x89PNG");
    }
}

TEST(Catalogue, HexFilesWithABadRecordAfterGoodOnes) {
    VEXO_E2E_WORKSPACE(w);
    const std::string bad =
        ":03010000010203F6\n:020103000405F1\nhello\n:00000001FF\n"; // 0100: 01 02 03 04 05
    auto expect_good_bytes_kept = [&] {
        std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ram[0x100 + i], i + 1) << i;
    };

    // A program, in a window: refused with its name, nothing started; the bytes before the bad
    // line stay.
    w.write("prog.hex", bad);
    run_result r = run_window(w, {"-frames=5", "-ram_path=ram.txt", "prog.hex", "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "vexo: cannot load the program prog.hex: line 3: does not start with ':'\n");
    EXPECT_EQ(w.screen().at(0), "!CANNOT OPEN prog.hex");
    expect_good_bytes_kept();

    // The RAM image: read all or nothing, so the run is refused and the file stays as it is.
    w.write("ram.txt", bad);
    r = w.run_headless({"-frames=5", "-ram_path=ram.txt"});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_EQ(r.err, "vexo: RAM image ram.txt: line 3: does not start with ':'\n");
    EXPECT_EQ(w.read("ram.txt"), bad);

    // A ROM bank: 16 KB of good records, then the bad line: the bank does not count.
    std::filesystem::create_directories(w.dir().path() / "rom");
    w.write("rom/base.bin", std::string(64, '\0'));
    std::string bank;
    for (int address = 0xC000; address < 0x10000; address += 16) {
        char record[64];
        std::snprintf(record, sizeof record, ":10%04X00%032d%02X\n", address, 0,
                      (0x100 - 0x10 - (address >> 8) - (address & 0xFF)) & 0xFF);
        bank += record;
    }
    w.write("rom/rom00.txt", bank + ":00000001FF\n");
    r = w.run_headless({"-frames=5", "-rom_dir=rom"});
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(w.screen().at(0), "") << "the good bank was taken";
    w.write("rom/rom00.txt", bank + "hello\n:00000001FF\n");
    r = w.run_headless({"-frames=5", "-rom_dir=rom"});
    EXPECT_EQ(r.status, 2) << "a run without a window has no ROM to run: it stops";
    EXPECT_EQ(r.err,
              "vexo: cannot open the ROM files in rom: rom/rom00.txt: line 1025: does not start with ':'\n");
}

TEST(Catalogue, RomBanksOfTheWrongSize) {
    VEXO_E2E_WORKSPACE(w);
    const std::string refused = "vexo: cannot open the ROM files in rom: ";
    struct rom_case {
        const char* name;
        std::map<std::string, std::size_t> files; // name in rom/, size (a ROM of zeros)
        std::string said;                         // empty: loaded, and nothing said
    } cases[] = {
        {"bank 0 short",
         {{"base.bin", 64}, {"rom00.bin", 16000}},
         refused + "rom/rom00.bin: 16000 bytes, a bank is 16384\n"},
        {"bank 0 empty", {{"base.bin", 64}, {"rom00.bin", 0}}, refused + "rom/rom00.bin: empty\n"},
        {"bank 1 short: named, and the run stops",
         {{"base.bin", 64}, {"rom00.bin", 16384}, {"rom01.bin", 16000}},
         "vexo: cannot read the ROM file rom/rom01.bin: 16000 bytes, a bank is 16384; banks 01 and after are "
         "not "
         "loaded\n"},
        {"bank 0 long: its first 16 KB", {{"base.bin", 64}, {"rom00.bin", 20000}}, ""},
        {"base image short",
         {{"base.bin", 10}, {"rom00.bin", 16384}},
         refused + "rom/base.bin: 10 bytes, the base image is 64\n"},
        {"base image long: its first 64 bytes", {{"base.bin", 100}, {"rom00.bin", 16384}}, ""},
        {"two banks, then none: the banks end there",
         {{"base.bin", 64}, {"rom00.bin", 16384}, {"rom01.bin", 16384}},
         ""},
    };
    for (const rom_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(w.dir().path() / "rom");
        std::filesystem::create_directories(w.dir().path() / "rom");
        for (const auto& [file, size] : c.files) w.write("rom/" + file, std::string(size, '\0'));
        const run_result r = w.run_headless({"-frames=5", "-rom_dir=rom"});
        if (c.said.empty()) {
            EXPECT_CLEAN_RUN(r);
            // With the ROM loaded its code runs (here nothing but NOPs), which leaves the LCD blank.
            EXPECT_EQ(w.screen().at(0), "");
        } else {
            EXPECT_EQ(r.status, 2) << describe(r);
            EXPECT_EQ(r.err, c.said);
        }
    }
}

// A bank after bank 0 that does not read whole is named, with the line and the fault, on the
// standard error and on the LCD; the banks after it are said not to be loaded. A run without a
// window stops there, as for bank 0; with one the ROM runs on with the banks before it.
TEST(Catalogue, ADamagedLaterBankIsNamedOnTheLcd) {
    VEXO_E2E_WORKSPACE(w);
    std::filesystem::create_directories(w.dir().path() / "rom");
    w.write("rom/base.bin", std::string(64, '\0'));
    w.write("rom/rom00.bin", std::string(16384, '\0'));
    w.write("rom/rom02.bin", std::string(16384, '\0'));
    std::string bank;
    for (int address = 0xC000, line = 1; address < 0x10000; address += 16, ++line) {
        const int sum = (0x100 - 0x10 - (address >> 8) - (address & 0xFF)) & 0xFF;
        char record[64];
        // Line 12 has its checksum one off.
        std::snprintf(record, sizeof record, ":10%04X00%032d%02X\n", address, 0,
                      line == 12 ? (sum + 1) & 0xFF : sum);
        bank += record;
    }
    w.write("rom/rom01.txt", bank + ":00000001FF\n");
    const std::string said =
        "vexo: cannot read the ROM file rom/rom01.txt: line 12: wrong checksum (read 81, expected "
        "80); banks 01 and after are not loaded\n";

    run_result r = w.run_headless({"-frames=5", "-rom_dir=rom"});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_EQ(r.err, said);

    r = w.run({"-pace=no", "-lcd_text=screen.txt", "-frames=5", "-rom_dir=rom"},
              {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, said);
    EXPECT_EQ(w.screen(), (lines{"!CANNOT READ ROM FILE", "rom/rom01.txt: line 12:",
                                 "wrong checksum (read 81,", " expected 80)", "", "", ""}));
}

// The RAM image is written at the end of every run; where that cannot be done, the user is told
// and the exit status says so, and nothing is left behind. A path that names a directory is no
// image at all and stops the run before it starts.
TEST(Catalogue, RamPathWhereNoFileCanBeWritten) {
    VEXO_E2E_WORKSPACE(w);
    std::filesystem::create_directories(w.dir().path() / "a-directory");
    struct ram_case {
        const char* name;
        std::string path;
        int status;
        std::string message;
    } cases[] = {
        {"a missing directory", "no/such/dir/ram.txt", 1,
         "vexo: cannot save the RAM image no/such/dir/ram.txt: no such file or directory\n"},
        {"the path of a directory", "a-directory", 2, "vexo: RAM image a-directory: is a directory\n"},
        // No one creates files in /proc, root included.
        {"a directory that takes no new files", "/proc/vexo-ram.txt", 1,
         "vexo: cannot save the RAM image /proc/vexo-ram.txt: no such file or directory\n"},
    };
    for (const ram_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(w.file("screen.txt"));
        const run_result r = w.run_headless({"-frames=5", "-ram_path=" + c.path});
        EXPECT_EQ(r.status, c.status) << describe(r);
        EXPECT_EQ(r.err, c.message);
        // Nothing made, nothing left behind: no directory, no temporary file.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(w.dir().path()))
            names.insert(entry.path().filename().string());
        std::set<std::string> expected = {"a-directory", "home", "vexo"};
        if (c.status == 1) expected.insert("screen.txt"); // the run itself went as usual
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(std::filesystem::is_empty(w.dir().path() / "a-directory"));
        EXPECT_FALSE(std::filesystem::exists("/proc/vexo-ram.txt"));
    }
}

// The serial input buffer holds 131072 bytes; a file that fills it is too long to stream, and a
// headless run is refused with its size and the limit.
TEST(Catalogue, SerialInputFileOfExactlyTheBufferSize) {
    VEXO_E2E_WORKSPACE(w);
    const std::string records = ":04020000DEADBEEFC2\n:00000001FF\n";
    struct serial_case {
        std::size_t size;
        const char* refusal; // empty: the run goes on, and R reads the file
    } cases[] = {
        {131071, ""},
        {131072, "vexo: sio_in \"in.hex\" is 131072 bytes; the serial input takes at most 131071 bytes\n"},
        {131073, "vexo: sio_in \"in.hex\" is 131073 bytes; the serial input takes at most 131071 bytes\n"}};
    for (const serial_case& c : cases) {
        SCOPED_TRACE(c.size);
        // Lines after the end record are never read.
        w.write("in.hex", records + std::string(c.size - records.size(), '\n'));
        std::filesystem::remove(w.file("screen.txt"));
        const run_result r = w.run_headless({"-frames=200", "-sio_in=in.hex", "-keys=R{return}"});
        if (*c.refusal != '\0') {
            EXPECT_EQ(r.status, 2) << describe(r);
            EXPECT_EQ(r.err, c.refusal);
            EXPECT_FALSE(w.exists("screen.txt"));
            continue;
        }
        EXPECT_CLEAN_RUN(r);
        EXPECT_EQ(w.screen(),
                  (lines{"MACHINE LANGUAGE MONITOR", "*R", "INFO:0200-0203", "*_", "", "", "CAPS"}));
    }
}

// Program paths hold at most 259 characters; a longer one is refused even when it names a file.
TEST(Catalogue, ProgramPathOf300Characters) {
    VEXO_E2E_WORKSPACE(w);
    // A path of exactly length characters, through directories of 50-character names.
    auto program_at = [&](std::size_t length) {
        std::string path;
        for (int level = 0; path.size() + 1 + 8 < length; ++level) {
            const std::size_t room = length - 8 - path.size() - 1;
            path += std::string(room < 50 ? room : 50, static_cast<char>('a' + level)) + "/";
        }
        path += "prog.hex";
        std::filesystem::create_directories(w.dir().path() / std::filesystem::path(path).parent_path());
        w.write(path, small_program);
        return path;
    };
    const std::string fits = program_at(259), too_long = program_at(300);
    ASSERT_EQ(fits.size(), 259u);
    ASSERT_EQ(too_long.size(), 300u);

    // 259 characters: loaded and run; it stores A = 5 + 3 at 7000.
    run_result r = w.run_headless({"-frames=5", "-ram_path=ram.txt", fits, "100"});
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7000], 0x08);

    // 300: without a window the run stops with the reason.
    r = w.run_headless({"-frames=5", too_long, "100"});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_EQ(r.err,
              "vexo: cannot load the program " + too_long + ": the path is longer than 259 characters\n");

    // In a window the message names it, as far as the message box's 255 characters reach,
    // scrolling up the screen; nothing runs.
    std::filesystem::remove(w.file("ram.txt"));
    r = run_window(w, {"-frames=5", "-ram_path=ram.txt", too_long, "100"});
    EXPECT_EQ(r.status, 0) << describe(r);
    const std::string message = ("CANNOT OPEN " + too_long).substr(0, 255);
    const lines screen = w.screen();
    ASSERT_EQ(screen.size(), g850_lines);
    EXPECT_EQ(screen[0][0], '!');
    std::string shown;
    for (std::size_t row = 1; row + 1 < screen.size() && !screen[row].empty(); ++row) shown += screen[row];
    EXPECT_GE(shown.size(), 24u * 4);
    EXPECT_NE(message.find(shown), std::string::npos) << shown;
    EXPECT_EQ(message.substr(message.size() - screen[5].size()), screen[5])
        << "the message ends on the last row";
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7000], 0x00);
}

// A program file that cannot be loaded stops a run without a window before anything runs or
// is written, with the reason on the standard error stream; a window shows it on the LCD too.
TEST(Catalogue, ProgramFilesThatCannotBeLoaded) {
    VEXO_E2E_WORKSPACE(w);
    std::filesystem::create_directories(w.dir().path() / "a-directory");
    ASSERT_EQ(mkfifo(w.file("fifo.hex").c_str(), 0600), 0);
    const std::string image = ":01700000424D\n:00000001FF\n"; // 7000: 42
    struct program_case {
        const char* name;
        std::string path;
        std::string text; // written to path when not empty
        std::string fault;
    } cases[] = {
        {"a wrong checksum", "prog.hex", ":03010000010203F6\n:020103000405F1\n:0201050006070A\n:00000001FF\n",
         "line 3: wrong checksum (read 0A, expected EB)"},
        {"a missing file", "missing.hex", "", "cannot open: No such file or directory"},
        {"a directory", "a-directory", "", "is a directory"},
        {"only the end record", "end.hex", ":00000001FF\n", "holds no data"},
        {"a FIFO no one writes to", "fifo.hex", "", "is a FIFO, not a file"},
        {"an unknown record type", "seven.hex", ":00000007F9\n", "line 1: unknown record type 07"},
    };
    for (const program_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty()) w.write(c.path, c.text);
        w.write("ram.txt", image);
        std::filesystem::remove(w.file("screen.txt"));
        const std::string message = "vexo: cannot load the program " + c.path + ": " + c.fault + "\n";
        run_result r = w.run_headless({"-frames=5", "-ram_path=ram.txt", c.path, "100"});
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(w.read("ram.txt"), image) << "the RAM image is not written";
        EXPECT_FALSE(w.exists("screen.txt"));

        r = run_window(w, {"-frames=5", "-ram_path=ram.txt", c.path, "100"});
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(w.screen().at(0), "!CANNOT OPEN " + c.path);
        EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7000], 0x42);
    }
}

// Programs as other tools write them: extended address records, start addresses, an empty
// data record, CR line ends and a byte-order mark.
TEST(Catalogue, ProgramFilesFromOtherTools) {
    VEXO_E2E_WORKSPACE(w);
    // 0100: 3E 05 06 03 80 32 00 70 C9, in two records, under segment 0010 (so from 0000).
    const std::string program = "\xEF\xBB\xBF:020000040000FA\r:020000020010EC\r:05000000"
                                "3E050603802F\r:00000500FB\r:040005003200"
                                "70C98C\r:0400000300000100F8\r:00000001FF\r";
    w.write("prog.hex", program);
    const run_result r = w.run_headless({"-frames=5", "-ram_path=ram.txt", "prog.hex", "100"});
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(hex_bytes(w.read("ram.txt"))[0x7000], 0x08);
}

// The file chooser of the File screen ({menu} f r, then tab at the "FILE:" prompt).
class FileChooser : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!w.ready()) GTEST_SKIP() << "VEXO_BIN names the program; ctest sets it";
        // 5,000 entries: 4,980 programs and 20 directories, far more than the 16 KB name list takes.
        std::filesystem::create_directories(w.dir().path() / "many");
        for (int i = 0; i < 4980; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "many/f%04d.hex", i);
            std::ofstream(w.file(name)) << program_text;
        }
        for (int i = 0; i < 20; ++i)
            std::filesystem::create_directory(w.dir().path() / ("many/d" + std::to_string(10 + i)));
        // Names of 255 bytes, the most a Linux file system takes; in the directory, a file whose
        // path would be 511 bytes long.
        for (char c : {'x', 'y', 'z'}) w.write(long_name('L', c), program_text);
        const std::string long_directory = long_name('Q', 'q');
        std::filesystem::create_directory(w.dir().path() / long_directory);
        w.write(long_directory + "/E" + std::string(254, 'r'), program_text);
    }

    // first, then 254 times rest.
    static std::string long_name(char first, char rest) {
        std::string name(255, rest);
        name[0] = first;
        return name;
    }

    run_result choose(const std::string& keys) const {
        return w.run_headless({"-frames=3000", "-keys={menu}fr" + keys});
    }

    static constexpr const char* program_text = ":0102000042BB\n:00000001FF\n"; // 0200: 42
    workspace w;
};

TEST_F(FileChooser, ADirectoryOf5000EntriesShowsTheNamesThatFitSorted) {
    const run_result r = choose("many/{tab}");
    EXPECT_CLEAN_RUN(r);
    const lines screen = w.screen();
    ASSERT_EQ(screen.size(), g850_lines);
    EXPECT_EQ(screen[0].rfind("\u25B6", 0), 0u) << "the selection mark on the first row";
    // The left column: the first names of the list, directories first, in order ignoring case;
    // which names are there depends on the order the file system gives them in.
    std::vector<std::string> names;
    for (std::size_t row = 0; row < 6; ++row) {
        const std::string& line = screen[row];
        const std::size_t start = row == 0 ? std::string("\u25B6").size() : 1;
        std::string name = line.substr(start, 12);
        name.erase(name.find_last_not_of(' ') + 1);
        ASSERT_FALSE(name.empty()) << "row " << row;
        names.push_back(name);
    }
    for (const std::string& name : names) {
        const bool directory = name.back() == '/';
        const std::string bare = directory ? name.substr(0, name.size() - 1) : name;
        EXPECT_TRUE(name == "../" || std::filesystem::exists(w.dir().path() / "many" / bare)) << name;
        EXPECT_EQ(directory, name == "../" || std::filesystem::is_directory(w.dir().path() / "many" / bare))
            << name;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const bool a_dir = a.back() == '/', b_dir = b.back() == '/';
        return a_dir != b_dir ? a_dir : strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
}

TEST_F(FileChooser, ThePageKeysStopAtTheLastOfTheNamesOffered) {
    // 256 names are offered: 43 pages of 6; more right keys than that stay on the last page,
    // which holds programs (the directories come first), and return reads the one chosen.
    std::string keys = "many/{tab}";
    for (int i = 0; i < 60; ++i) keys += "{right}";
    const run_result r = choose(keys + "{return}");
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(w.screen(),
              (lines{"      <<< FILE >>>", "", "  Read  Write", "", "READ OK:0200-0200", "", "CAPS"}));
}

TEST_F(FileChooser, NamesOf255BytesAndPathsPastTheLimit) {
    // A 255-byte name is chosen and read.
    run_result r = choose("L{tab}{down}{return}");
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(w.screen().at(4), "READ OK:0200-0200");

    // Choosing the file in the 255-byte directory would make a path of 511 bytes: refused, and
    // the list stays open; off then leaves the chooser with nothing read.
    r = choose("Q{tab}{return}{down}{return}");
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(w.screen(), (lines{"\u25B6../", " Errrrrrrrrrr", "", "", "", "", "CAPS"}));
    r = choose("Q{tab}{return}{down}{return}{off}");
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(w.screen(), (lines{"      <<< FILE >>>", "", "  Read  Write", "", "", "", "CAPS"}));

    // 300 characters typed at the prompt: the line editor keeps one screen of them, 144, and
    // a file of that name is read.
    w.write(std::string(144, 'a'), program_text);
    r = choose(std::string(300, 'a') + "{return}");
    EXPECT_CLEAN_RUN(r);
    EXPECT_EQ(w.screen().at(4), "READ OK:0200-0200");
}

} // namespace
} // namespace vexo::e2e
