// Bad input that must cost the user nothing, through the real program: an output naming one of
// the run's inputs, files the user may not write, endless devices, files cut short or too long,
// an image replaced during the run, state files crafted or grown run after run, and messages
// that must stay readable. Each case names what it gives the program, what the program must
// answer, and what must still be there afterwards.
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "machine/state.h"
#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

const std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

std::string greeting() { return temp_dir::read(source_path("examples/greeting.hex")); }

// The first n lines of a text.
std::string first_lines(const std::string& text, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i) at = text.find('\n', at + 1);
    return text.substr(0, at == std::string::npos ? text.size() : at + 1);
}

// A RAM image whose every byte from 0040h is 5Ah.
std::string full_image() {
    std::string text;
    for (int address = 0x40; address < 0x8000; address += 16) {
        char line[48];
        unsigned sum = 16 + (address >> 8) + (address & 0xFF) + 16 * 0x5A;
        std::snprintf(line, sizeof line, ":10%04X00", address);
        text += line;
        for (int i = 0; i < 16; ++i) text += "5A";
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\n";
}

// The state file with the bytes at the offset of a part's fields replaced, its checksum made
// good again, so that only the range checks behind the checksum can refuse it.
std::string patched_state(std::string file, std::string_view tag, std::size_t offset,
                          std::string_view bytes) {
    for (std::size_t at = state_magic.size() + 4; at + 8 <= file.size() - 4;) {
        std::size_t length = 0;
        for (std::size_t k = 0; k < 4; ++k)
            length |= std::size_t{static_cast<uint8_t>(file[at + 4 + k])} << (8 * k);
        if (std::string_view(file).substr(at, 4) == tag) {
            file.replace(at + 8 + offset, bytes.size(), bytes);
            break;
        }
        at += 8 + length;
    }
    const uint32_t crc = state_crc32(std::string_view(file).substr(0, file.size() - 4));
    for (std::size_t k = 0; k < 4; ++k) file[file.size() - 4 + k] = static_cast<char>(crc >> (8 * k));
    return file;
}

struct lost_case {
    const char* name;
    std::function<void(workspace&)> prepare;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> said; // each must be in the standard error
    std::function<void(workspace&, const run_result&)> check = {};
    bool unprivileged = false; // run as nobody, for the cases where permissions matter
};

TEST(NothingLost, EachBadInputIsRefusedOrSaidAndNothingOfTheUsersIsLost) {
    VEXO_E2E_WORKSPACE(w);
    const std::string program = greeting();
    const std::string image = full_image();
    // A sound state of the monitor, for the cases that read one.
    ASSERT_EQ(w.run({"-headless=yes", "-pace=no", "-frames=5", "-state_save=made.state"}).status, 0);
    const std::string state = w.read("made.state");
    ASSERT_FALSE(state.empty());
    const auto unchanged = [](std::string name, std::string bytes) {
        return [name, bytes](workspace& ws, const run_result&) { EXPECT_EQ(ws.read(name), bytes) << name; };
    };
    const std::string headless[] = {"-headless=yes", "-pace=no", "-frames=20"};
    auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> all(std::begin(headless), std::end(headless));
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };

    std::string long_setting(100002, 'x');
    long_setting.front() = '-';
    long_setting.back() = '1';
    long_setting[long_setting.size() - 2] = '=';
    const lost_case cases[] = {
        // 1. An output that is also an input: refused before the run, both settings named.
        {"the LCD text over the program file",
         [&](workspace& ws) { ws.write("prog.hex", program); },
         args({"-lcd_text=prog.hex", "prog.hex", "100"}),
         2,
         {"lcd_text \"prog.hex\" is the program file \"prog.hex\""},
         unchanged("prog.hex", program)},
        {"the LCD text over the program file through a link",
         [&](workspace& ws) {
             ws.write("prog.hex", program);
             std::filesystem::create_symlink("prog.hex", ws.file("link.hex"));
         },
         args({"-lcd_text=link.hex", "prog.hex", "100"}),
         2,
         {"lcd_text \"link.hex\" is the program file \"prog.hex\""},
         unchanged("prog.hex", program)},
        {"the LCD text over the state loaded",
         [&](workspace& ws) { ws.write("s", state); },
         args({"-state_load=s", "-lcd_text=s"}),
         2,
         {"lcd_text \"s\" is state_load \"s\""},
         unchanged("s", state)},
        {"a state saved where it was loaded from: allowed, it is read whole first",
         [&](workspace& ws) { ws.write("s", state); },
         args({"-state_load=s", "-state_save=s"}),
         0,
         {},
         [](workspace& ws, const run_result& r) {
             EXPECT_EQ(r.err, "");
             EXPECT_EQ(ws.read("s").substr(0, 8), "VEXOSTAT");
         }},
        {"the LCD text over the RAM image",
         [&](workspace& ws) { ws.write("img", image); },
         args({"-ram_path=img", "-lcd_text=img"}),
         2,
         {"lcd_text \"img\" and ram_path \"img\" are the same file"},
         unchanged("img", image)},
        {"the state saved over the RAM image",
         [&](workspace& ws) { ws.write("img", image); },
         args({"-ram_path=img", "-state_save=img"}),
         2,
         {"state_save \"img\" and ram_path \"img\" are the same file"},
         unchanged("img", image)},
        {"the RAM image over the configuration file",
         [&](workspace& ws) { ws.write("vexoconfig.txt", "zoom 2\n"); },
         args({"-ram_path=vexoconfig.txt"}),
         2,
         {"ram_path \"vexoconfig.txt\" is the configuration file"},
         unchanged("vexoconfig.txt", "zoom 2\n")},
        // 10. Two outputs on the standard output.
        {"the picture and the text both on the standard output",
         {},
         args({"-screenshot=-", "-lcd_text=-"}),
         2,
         {"lcd_text \"-\" and screenshot \"-\" both go to the standard output"},
         [](workspace&, const run_result& r) { EXPECT_EQ(r.out, ""); }},
        // 2. A file the user may not write is not replaced; the rest of the run's files are written.
        {"a read-only RAM image",
         [&](workspace& ws) {
             ws.write("ro.hex", image);
             chmod(ws.file("ro.hex").c_str(), 0444);
         },
         args({"-ram_path=ro.hex", "-lcd_text=screen.txt", "-keys={capslock}E7000{return}9{cls}"}),
         1,
         {"cannot save the RAM image ro.hex: permission denied"},
         [&](workspace& ws, const run_result&) {
             EXPECT_EQ(ws.read("ro.hex"), image);
             EXPECT_FALSE(ws.read("screen.txt").empty()) << "the other outputs are written";
         },
         true},
        {"a read-only state file",
         [&](workspace& ws) {
             ws.write("ro.state", "mine\n");
             chmod(ws.file("ro.state").c_str(), 0444);
         },
         args({"-state_save=ro.state", "-lcd_text=screen.txt"}),
         1,
         {"cannot write the state ro.state: permission denied"},
         [](workspace& ws, const run_result&) {
             EXPECT_EQ(ws.read("ro.state"), "mine\n");
             EXPECT_FALSE(ws.read("screen.txt").empty());
         },
         true},
        {"a read-only LCD text file",
         [&](workspace& ws) {
             ws.write("ro.txt", "mine\n");
             chmod(ws.file("ro.txt").c_str(), 0444);
         },
         args({"-lcd_text=ro.txt", "-ram_path=ram.hex"}),
         1,
         {"cannot write the LCD text ro.txt: permission denied"},
         [](workspace& ws, const run_result&) {
             EXPECT_EQ(ws.read("ro.txt"), "mine\n");
             EXPECT_EQ(ws.read("ram.hex").substr(0, 9), ":10004000") << "the RAM image is saved";
         },
         true},
        // 3. An endless configuration file ends its reading.
        {"a configuration file linked to /dev/zero",
         [](workspace& ws) { std::filesystem::create_symlink("/dev/zero", ws.file("vexoconfig.txt")); },
         args({}),
         0,
         {"vexoconfig.txt, line 1: the file is larger than 16 MB; what follows is not read"}},
        // 4. A program file cut short, and bytes above RAM.
        {"a program file without its end record",
         [&](workspace& ws) { ws.write("cut.hex", first_lines(program, 3)); },
         args({"cut.hex", "100"}),
         2,
         {"cannot load the program cut.hex: no end record: the file is cut short"}},
        {"program bytes at 8000h and above",
         [](workspace& ws) { ws.write("high.hex", ":01700000C9C6\n:0280000001027B\n:00000001FF\n"); },
         args({"high.hex"}),
         0,
         {"high.hex: the bytes at 8000-8001 lie above RAM (0000-7FFF) and are not loaded"}},
        {"a program file of endless records",
         [](workspace& ws) {
             std::string records;
             for (int i = 0; i < 1'300'000; ++i) records += ":01700000424D\n";
             ws.write("endless.hex", records);
         },
         args({"endless.hex"}),
         2,
         {"cannot load the program endless.hex: larger than 16 MB"}},
        // 5. A serial input over the limit.
        {"a serial input of 200000 bytes",
         [](workspace& ws) { ws.write("big.bin", std::string(200000, 'x')); },
         args({"-sio_in=big.bin"}),
         2,
         {"sio_in \"big.bin\" is 200000 bytes; the serial input takes at most 131071 bytes"}},
        // 8. Crafted state files with a good checksum.
        {"a state whose frame loop owes almost every T-state",
         [&](workspace& ws) {
             ws.write("bad.state", patched_state(state, "LOOP", 0, std::string("\x00\x00\x00\x80", 4)));
         },
         args({"-state_load=bad.state"}),
         2,
         {"the state bad.state is refused: damaged: the CPU owes more T-states than a run can"}},
        {"a state whose timer counts down from below zero",
         [&](workspace& ws) {
             ws.write("bad.state", patched_state(state, "LOOP", 8, std::string("\xFF\xFF\xFF\xFF", 4)));
         },
         args({"-state_load=bad.state"}),
         2,
         {"damaged: the timer counts frames outside its period"}},
        {"a state of a model of none",
         [&](workspace& ws) { ws.write("bad.state", patched_state(state, "CONF", 0, "\x07")); },
         args({"-state_load=bad.state"}),
         2,
         {"damaged: part \"CONF\": the model number 7 is none of the three"},
         [](workspace&, const run_result& r) { EXPECT_EQ(r.err.find("another model"), std::string::npos); }},
        // 9. What the configuration says stays readable.
        {"a byte-order mark before the first setting",
         [](workspace& ws) { ws.write("vexoconfig.txt", "\xEF\xBB\xBFmachine e200\n"); },
         args({"-lcd_text=screen.txt"}),
         0,
         {},
         [](workspace& ws, const run_result& r) {
             EXPECT_EQ(r.err, "");
             const std::string screen = ws.read("screen.txt");
             EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 5)
                 << "the PC-E200's four rows and the symbols";
         }},
        {"a configuration file of binary bytes",
         [](workspace& ws) { ws.write("vexoconfig.txt", "\xFF\xFE\x01 x\nzoom \xFF\x80\n"); },
         args({}),
         0,
         {"unknown setting \"\\xFF\\xFE\\x01\"", "zoom \"\\xFF\\x80\": give a whole number"},
         [](workspace&, const run_result& r) {
             EXPECT_EQ(r.err.find('\xFF'), std::string::npos) << "no raw byte reaches the terminal";
         }},
        {"100000 nested braces in a key script",
         {},
         args({"-keys={" + std::string(100000, '{') + "}"}),
         2,
         {"keys: key script, character 1: unknown key {{{{"},
         [](workspace&, const run_result& r) { EXPECT_LT(r.err.size(), 200u) << r.err.substr(0, 300); }},
        {"a setting name of 100000 characters",
         {},
         args({long_setting}),
         2,
         {"unknown setting \"xxxxxxxx"},
         [](workspace&, const run_result& r) { EXPECT_LT(r.err.size(), 200u) << r.err.substr(0, 300); }},
    };
    const bool root = geteuid() == 0;
    for (const lost_case& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(ws);
        if (c.prepare) c.prepare(ws);
        if (c.unprivileged) {
            if (!root) {
                std::printf("[ skipped ] %s: needs root to run as nobody\n", c.name);
                continue;
            }
            // Nobody reaches the program and its files and may make new files in the directory:
            // only the read-only file itself is not theirs to write.
            chmod(ws.dir().path().c_str(), 0777);
            ws.set_wrapper(as_nobody);
        }
        const run_result r = ws.run(c.arguments, {}, {}, 60);
        ws.set_wrapper({});
        EXPECT_EQ(r.status, c.status) << describe(r);
        EXPECT_FALSE(r.timed_out);
        for (const std::string& words : c.said)
            EXPECT_NE(r.err.find(words), std::string::npos) << words << "\n" << r.err;
        if (c.check) c.check(ws, r);
        for (const auto& entry : std::filesystem::directory_iterator(ws.dir().path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << "a temporary file was left";
    }
}

// 6. The image replaced by the user while the run goes on is kept, and the run's RAM goes beside
// it. The run holds the image locked from the moment it has read it: once the lock is seen, the
// user's file is moved over it and the run is asked to stop.
TEST(NothingLost, ARamImageReplacedDuringTheRunIsKeptAndTheRunsRamGoesBesideIt) {
    VEXO_E2E_WORKSPACE(w);
    const std::string image = full_image();
    const std::string users = ":0170000042CD\n:00000001FF\n";
    w.write("img.hex", image);
    w.write("new.hex", users);
    const run_result r = w.run(
        {"-headless=yes", "-pace=no", "-ram_path=img.hex"}, {},
        [&](pid_t pid) {
            // The lock is looked for in the kernel's list rather than tried: a lock taken to
            // try it, at the moment the run takes its own, would make the run refuse the image.
            struct stat image {};
            ::stat(w.file("img.hex").c_str(), &image);
            std::string inode = std::to_string(image.st_ino);
            inode.insert(inode.begin(), ':');
            inode.push_back(' ');
            const auto locked = [&inode] {
                std::ifstream locks("/proc/locks");
                for (std::string line; std::getline(locks, line);)
                    if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
                return false;
            };
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!locked() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::filesystem::rename(w.file("new.hex"), w.file("img.hex"));
            kill(pid, SIGTERM);
        },
        60);
    EXPECT_EQ(r.status, 143) << describe(r);
    EXPECT_EQ(w.read("img.hex"), users) << "the user's file stays";
    std::string beside;
    for (const auto& entry : std::filesystem::directory_iterator(w.dir().path()))
        if (entry.path().filename().string().starts_with("img.ram-"))
            beside = entry.path().filename().string();
    ASSERT_FALSE(beside.empty()) << describe(r);
    EXPECT_EQ(beside.size(), std::string("img.ram-YYYYMMDD-HHMMSS.hex").size()) << beside;
    EXPECT_EQ(hex_bytes(w.read(beside)).at(0x7000), 0x5A) << "the run's RAM, read from the image it had";
    EXPECT_NE(
        r.err.find("the RAM image img.hex was replaced during the run and stays as it is; this run's RAM is "
                   "saved as img.ram-"),
        std::string::npos)
        << r.err;
}

// 7. A key script carried in state files stays within a bound, so that every state a run saves
// loads again: a script that would grow past it is refused with its size and the bound.
TEST(NothingLost, KeyScriptsCarriedInStatesStayWithinTheirBound) {
    VEXO_E2E_WORKSPACE(w);
    w.write("keys.txt", std::string(1 << 20, 'a'));
    const std::vector<std::string> run = {"-headless=yes", "-pace=no", "-frames=5", "-keys_file=keys.txt"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = run;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    ASSERT_EQ(w.run(with({"-state_save=s1"})).status, 0);
    const run_result second = w.run(with({"-state_load=s1", "-state_save=s2"}));
    ASSERT_EQ(second.status, 0) << describe(second);
    EXPECT_LT(std::filesystem::file_size(w.file("s2")), state_file_limit);
    const run_result third = w.run(with({"-state_load=s2", "-state_save=s3"}));
    EXPECT_EQ(third.status, 2) << describe(third);
    EXPECT_NE(third.err.find("the key script of the state s2 and this run's keys hold"), std::string::npos)
        << third.err;
    EXPECT_FALSE(w.exists("s3"));
    // What was saved loads.
    const run_result again = w.run({"-headless=yes", "-pace=no", "-frames=5", "-state_load=s2"});
    EXPECT_EQ(again.status, 0) << describe(again);
}

} // namespace
} // namespace vexo::e2e
