// The RAM image across runs, through the real program: an image that does not read whole is
// never saved over, a second run on an image in use is refused, and a save that fails at the
// end says so and leaves the old image whole.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// A RAM image as the program writes it, 0x0040-0x7FFF in 16-byte records, each byte from its
// address, so that any byte lost or moved shows.
std::string full_image() {
    std::string text;
    for (int address = 0x40; address < 0x8000; address += 16) {
        char record[48];
        unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
        int at = std::snprintf(record, sizeof record, ":10%04X00", address);
        for (int i = 0; i < 16; ++i) {
            const unsigned value = (address + i) * 7 & 0xFF;
            sum += value;
            at += std::snprintf(record + at, sizeof record - static_cast<std::size_t>(at), "%02X", value);
        }
        std::snprintf(record + at, sizeof record - static_cast<std::size_t>(at), "%02X\n",
                      (0x100 - (sum & 0xFF)) & 0xFF);
        text += record;
    }
    return text + ":00000001FF\n";
}

// The text with line n (from 1) replaced.
std::string with_line(const std::string& text, int n, const std::string& line) {
    std::size_t begin = 0;
    for (int i = 1; i < n; ++i) begin = text.find('\n', begin) + 1;
    const std::size_t end = text.find('\n', begin);
    return text.substr(0, begin) + line + text.substr(end);
}

std::string line_of(const std::string& text, int n) {
    std::size_t begin = 0;
    for (int i = 1; i < n; ++i) begin = text.find('\n', begin) + 1;
    return text.substr(begin, text.find('\n', begin) - begin);
}

std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A run with a window, on SDL's off-screen driver: the messages go to the LCD as well.
const std::map<std::string, std::string> window = {{"SDL_VIDEODRIVER", "dummy"}};
const std::vector<std::string> window_run = {"-pace=no", "-frames=5", "-lcd_text=screen.txt",
                                             "-ram_path=ram.txt"};

struct damage {
    const char* name;
    std::string file;
    const char* fault; // what the message names
};

std::vector<damage> damages() {
    const std::string good = full_image();
    std::string bad_digit = line_of(good, 1001);
    bad_digit[20] = 'G';
    std::string bad_sum = line_of(good, 1500);
    bad_sum.back() = bad_sum.back() == '0' ? '1' : '0';
    std::string bad_type = line_of(good, 7);
    bad_type[8] = '7';
    return {
        {"a bad hex digit on line 1001", with_line(good, 1001, bad_digit), "line 1001"},
        {"a wrong checksum", with_line(good, 1500, bad_sum), "line 1500: wrong checksum"},
        {"an unknown record type", with_line(good, 7, bad_type), "line 7"},
        {"cut short between two lines", good.substr(0, good.find('\n', 30000) + 1), "no end record"},
        {"cut short inside a line", good.substr(0, 30000), "line"},
    };
}

TEST(RamImage, ADamagedImageStopsAHeadlessRunAndStaysAsItWas) {
    VEXO_E2E_WORKSPACE(w);
    for (const damage& d : damages()) {
        SCOPED_TRACE(d.name);
        w.write("ram.txt", d.file);
        const run_result r = w.run_headless({"-frames=5", "-ram_path=ram.txt"});
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_NE(r.err.find("ram.txt"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(d.fault), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(w.read("ram.txt"), d.file) << "the image must stay byte for byte";
        EXPECT_EQ(names_in(w.dir().path()), (std::set<std::string>{"home", "ram.txt", "vexo"}));
    }
}

TEST(RamImage, ADamagedImageIsKeptBesideTheFreshOneOfAWindowRun) {
    VEXO_E2E_WORKSPACE(w);
    int run = 0;
    for (const damage& d : damages()) {
        SCOPED_TRACE(d.name);
        w.write("ram.txt", d.file);
        const run_result r = w.run(window_run, window);
        EXPECT_EQ(r.status, 0) << describe(r);
        // Each run keeps its damaged file under a name of its own.
        const std::string kept = run == 0 ? "ram.txt.bad" : "ram.txt.bad." + std::to_string(run);
        ++run;
        EXPECT_EQ(w.read(kept), d.file) << "the damaged file is kept byte for byte";
        EXPECT_NE(r.err.find(d.fault), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(kept), std::string::npos) << r.err;
        EXPECT_NE(w.screen().at(0).find("RAM IMAGE DAMAGED"), std::string::npos) << w.screen().at(0);
        // The run started with cleared RAM and saved it whole.
        const std::map<int, int> saved = hex_bytes(w.read("ram.txt"));
        EXPECT_EQ(saved.size(), 0x7FC0u);
        EXPECT_EQ(saved.at(0x1001), 0);
        EXPECT_EQ(saved.at(0x6543), 0);
        EXPECT_NE(w.read("ram.txt").find(":00000001FF"), std::string::npos);
    }
}

TEST(RamImage, FormsOtherToolsWriteLoadWhole) {
    VEXO_E2E_WORKSPACE(w);
    const std::string good = full_image();
    std::string crlf;
    for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"an extended linear address record of 0 first", ":020000040000FA\n" + good},
        {"CR LF line ends", crlf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.write("ram.txt", c.file);
        const run_result r = w.run_headless({"-frames=5", "-ram_path=ram.txt"});
        EXPECT_EQ(r.status, 0) << describe(r);
        const std::map<int, int> saved = hex_bytes(w.read("ram.txt"));
        for (int a : {0x40, 0x1001, 0x6543, 0x7FFF}) EXPECT_EQ(saved.at(a), a * 7 & 0xFF) << std::hex << a;
    }
}

// Waits until the running program holds the lock on the file.
bool wait_until_locked(const std::string& path) {
    for (int i = 0; i < 2000; ++i) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
            close(fd);
            if (held) return true;
        }
        usleep(5000);
    }
    return false;
}

TEST(RamImage, AnImageInUseIsRefusedToASecondRun) {
    VEXO_E2E_WORKSPACE(w);
    const std::string image = full_image();
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "an image" : "no image yet");
        std::filesystem::remove(w.file("ram.txt"));
        if (exists) w.write("ram.txt", image);
        run_result second_headless, second_window;
        w.run({"-headless=yes", "-ram_path=ram.txt"}, {}, [&](pid_t first) {
            ASSERT_TRUE(wait_until_locked(w.file("ram.txt")));
            second_headless = w.run_headless({"-frames=5", "-ram_path=ram.txt"});
            second_window = w.run(window_run, window);
            kill(first, SIGKILL);
        });
        EXPECT_EQ(second_headless.status, 2) << describe(second_headless);
        EXPECT_NE(second_headless.err.find("in use"), std::string::npos) << second_headless.err;
        EXPECT_EQ(second_window.status, 0) << describe(second_window);
        EXPECT_NE(second_window.err.find("in use"), std::string::npos) << second_window.err;
        EXPECT_NE(w.screen().at(0).find("RAM IMAGE IN USE"), std::string::npos) << w.screen().at(0);
        // Neither the refused runs nor the killed one changed it.
        EXPECT_EQ(w.read("ram.txt"), exists ? image : "");
    }
    // The empty file a killed first run leaves is no image: the next run starts and saves.
    const run_result r = w.run_headless({"-frames=5", "-ram_path=ram.txt"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(hex_bytes(w.read("ram.txt")).size(), 0x7FC0u);
}

TEST(RamImage, ARunWithoutAnImageLeavesNoEmptyFileWhenRefused) {
    VEXO_E2E_WORKSPACE(w);
    w.write("prog.hex", ":0101000000FF\n:00000001FF\n"); // a wrong checksum: the run is refused
    const run_result r = w.run_headless({"-frames=5", "-ram_path=ram.txt", "prog.hex", "100"});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_FALSE(w.exists("ram.txt"));
}

// Where the image cannot be written at the end, the user is told and the exit status says so;
// the image of the run before stays whole.
TEST(RamImage, ASaveThatFailsAtTheEndIsReported) {
    VEXO_E2E_WORKSPACE(w);
    const std::string image = full_image();
    std::filesystem::create_directories(w.dir().path() / "read-only");
    const bool root = geteuid() == 0;
    struct save_case {
        const char* name;
        std::string path;
        std::vector<std::string> wrapper;
        bool needs_root;
    } cases[] = {
        {"a missing directory", "no/such/dir/ram.txt", {}, false},
        // No one creates files in /proc, root included.
        {"a directory that takes no new files", "/proc/vexo-ram.txt", {}, false},
        {"a read-only directory, as an unprivileged user",
         "read-only/ram.txt",
         {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
         true},
        // The limit stops the write part way as a full disk does; the signal it would send is
        // ignored, so the write fails instead, as on a full disk.
        {"a full disk",
         "ram.txt",
         {"sh", "-c", "trap '' XFSZ; exec prlimit --fsize=40000 \"$0\" \"$@\""},
         false},
        // A file mounted over itself cannot be replaced: rename fails with EBUSY.
        {"a bind-mounted file",
         "ram.txt",
         {"unshare", "-m", "sh", "-c", "mount --bind ram.txt ram.txt && exec \"$0\" \"$@\""},
         true},
    };
    for (const save_case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && !root) {
            std::printf("[ skipped ] %s: needs root to set up\n", c.name);
            continue;
        }
        const std::filesystem::path at = w.dir().path() / c.path;
        const bool has_image = c.path.find("no/such") == std::string::npos && c.path[0] != '/';
        if (has_image) w.write(c.path, image);
        if (c.path == "read-only/ram.txt") {
            // The unprivileged user reaches the program and the image, but the directory takes no new files.
            chmod(w.dir().path().c_str(), 0755);
            chmod(at.parent_path().c_str(), 0555);
        }
        w.set_wrapper(c.wrapper);
        // The monitor changes RAM, so the save has something new to write.
        const run_result r = w.run({"-headless=yes", "-pace=no", "-frames=300", "-ram_path=" + c.path,
                                    "-keys=E7000{return}9{cls}"});
        w.set_wrapper({});
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find("cannot save the RAM image"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (has_image) {
            EXPECT_EQ(temp_dir::read(at.string()), image) << "the image of the run before";
        }
        EXPECT_FALSE(std::filesystem::exists("/proc/vexo-ram.txt"));
        EXPECT_FALSE(std::filesystem::exists(w.dir().path() / "no"));
        chmod(w.dir().path().c_str(), 0700);
        chmod((w.dir().path() / "read-only").c_str(), 0755);
        for (const std::string& name : names_in(w.dir().path()))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file was left: " << name;
    }
}

// A window run without ram_path keeps the RAM as the pocket computer does: one image a model in
// the data directory, said where at its first save; a run without a window keeps nothing.
TEST(RamImage, AWindowRunWithoutRamPathKeepsTheRamInTheDataDirectory) {
    VEXO_E2E_WORKSPACE(w);
    const std::string g850 = w.file("xdg-data/vexo/ram-g850.hex");
    const std::vector<std::string> run = {"-pace=no", "-frames=100", "-lcd_text=screen.txt"};
    const auto with = [&run](std::vector<std::string> more) {
        more.insert(more.begin(), run.begin(), run.end());
        return more;
    };
    run_result r = w.run(with({"-keys=E100{return}c93e{cls}"}), window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.err.find("vexo: the RAM is kept in " + g850 + " for the next run"), std::string::npos) << r.err;
    ASSERT_TRUE(std::filesystem::exists(g850));
    EXPECT_EQ(std::filesystem::status(w.file("xdg-data/vexo")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    const std::map<int, int> ram = hex_bytes(temp_dir::read(g850));
    EXPECT_EQ(ram.size(), 0x7FC0u);
    EXPECT_EQ(ram.at(0x100), 0xC9);
    EXPECT_EQ(ram.at(0x101), 0x3E);

    // The next run finds the bytes again, and says nothing more about it.
    r = w.run(with({"-keys=D100{return}"}), window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err.find("kept in"), std::string::npos) << r.err;
    EXPECT_EQ(w.screen().at(0).substr(0, 13), "0100 : C9 3E ");

    // Another model has an image of its own; a run without a window keeps none.
    r = w.run(with({"-machine=e200"}), window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_TRUE(w.exists("xdg-data/vexo/ram-e200.hex"));
    r = w.run_headless({"-frames=5", "-machine=g815"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_FALSE(w.exists("xdg-data/vexo/ram-g815.hex"));

    // Without XDG_DATA_HOME it is ~/.local/share/vexo.
    r = w.run(with({"-machine=g815"}), {{"SDL_VIDEODRIVER", "dummy"}, {"XDG_DATA_HOME", ""}});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_TRUE(w.exists("home/.local/share/vexo/ram-g815.hex"));
}

// The data directory's image is refused and kept as a ram_path's is: damaged, in use, or no
// directory to keep it in.
TEST(RamImage, TheDataDirectorysImageIsGuardedAsRamPathsIs) {
    VEXO_E2E_WORKSPACE(w);
    const std::vector<std::string> run = {"-pace=no", "-frames=5", "-lcd_text=screen.txt"};
    std::filesystem::create_directories(w.dir().path() / "xdg-data/vexo");
    const damage d = damages().at(1);
    w.write("xdg-data/vexo/ram-g850.hex", d.file);
    run_result r = w.run(run, window);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.read("xdg-data/vexo/ram-g850.hex.bad"), d.file);
    EXPECT_NE(w.screen().at(0).find("RAM IMAGE DAMAGED"), std::string::npos) << w.screen().at(0);
    EXPECT_EQ(hex_bytes(w.read("xdg-data/vexo/ram-g850.hex")).size(), 0x7FC0u);

    const std::string image = w.read("xdg-data/vexo/ram-g850.hex");
    w.run({"-headless=yes", "-ram_path=" + w.file("xdg-data/vexo/ram-g850.hex")}, {}, [&](pid_t first) {
        ASSERT_TRUE(wait_until_locked(w.file("xdg-data/vexo/ram-g850.hex")));
        r = w.run(run, window);
        kill(first, SIGKILL);
    });
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(w.screen().at(0).find("RAM IMAGE IN USE"), std::string::npos) << w.screen().at(0);
    EXPECT_EQ(w.read("xdg-data/vexo/ram-g850.hex"), image);

    w.write("not-a-directory", "x");
    r = w.run(run, {{"SDL_VIDEODRIVER", "dummy"}, {"XDG_DATA_HOME", w.file("not-a-directory")}});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.err.find("vexo: the RAM is not kept: cannot make " + w.file("not-a-directory/vexo")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(w.read("not-a-directory"), "x");
}

// Caps lock is on when a machine without ROM starts afresh; a RAM image keeps what the last run
// left.
TEST(RamImage, CapsLockIsOnAtAColdStartAndKeptByTheImage) {
    VEXO_E2E_WORKSPACE(w);
    run_result r = w.run_headless({"-frames=30", "-ram_path=ram.txt", "-keys=D1{wait 5}{capslock}"});
    EXPECT_EQ(r.status, 0) << describe(r);
    ASSERT_FALSE(w.screen().empty());
    EXPECT_EQ(w.screen()[1], "*D1_") << "typed in capitals";
    EXPECT_EQ(w.screen().back(), "") << "then turned off";
    r = w.run_headless({"-frames=30", "-ram_path=ram.txt", "-keys=d1"});
    EXPECT_EQ(r.status, 0) << describe(r);
    ASSERT_FALSE(w.screen().empty());
    EXPECT_EQ(w.screen()[1], "*d1_") << "off, as the image has it";
    EXPECT_EQ(w.screen().back(), "");
}

} // namespace
} // namespace vexo::e2e
