/*
 * Checks how command-line arguments and a configuration file turn into run options, queued key
 * events and a single error message, and how a frame limit and the turbo key act on a run. The
 * RunOptions fixture writes the file into a temporary directory, passes it with the arguments to
 * read_configuration and leaves the outcome in conf for the test to examine. Further tests cover
 * which output paths count as writable, where the user's configuration file is looked for, what a
 * leading tilde means, and the help text. Tests that change the environment or the pacing clock
 * put them back, because both outlive a single test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/help.h"
#include "base/images.h"
#include "machine/machine.h"
#include "frontends/sdl/main_loop.h"
#include "frontends/sdl/ram_session.h"
#include "frontends/sdl/run_end.h"
#include "config/settings.h"
#include "support/temp_dir.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/run_keys.h"
#include "hw/lcd.h"
#include "hw/sio.h"
#include "platform/platform.h"
#include "support/front_end.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// The reading of the run options goes into a configuration of the test's own, conf, for a machine
// of its own, m; the run itself (its frame limit, its turbo key) works on the program's.
class RunOptions : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset_front_end(); }
    // Also called between the cases of a table, so that no error or queued event of one case is
    // still in conf for the next. It assigns to m instead of replacing owned, which keeps the
    // reference m valid.
    void reset() {
        conf = {};
        m = machine{};
        reset_front_end();
    }

    // The configuration step on these arguments, with the file content given.
    std::string configure(std::vector<std::string> arguments, std::string_view file = "") {
        // The program name goes in before any pointer is taken: inserting moves the strings, and
        // c_str() pointers collected earlier could then dangle.
        arguments.insert(arguments.begin(), "vexo");
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        // argv ends in a null pointer as it does for main; the count passed below is that of
        // arguments and leaves the null out.
        argv.push_back(nullptr);
        read_configuration(conf, m, static_cast<int>(arguments.size()), argv.data(),
                           dir.write("vexoconfig.txt", file));
        return conf.error;
    }

    std::vector<std::pair<scripted_event::kind_type, int>> script() const {
        std::vector<std::pair<scripted_event::kind_type, int>> out;
        for (const scripted_event& e : conf.script) out.emplace_back(e.kind, e.value);
        return out;
    }

    temp_dir dir;
    configuration conf;
    // Must be declared before m, since members are initialized in order of declaration and m binds
    // to what owned points to.
    std::unique_ptr<machine> owned = std::make_unique<machine>();
    machine& m = *owned;
};

using ev = scripted_event;

// No arguments and an empty file. The last check asks the program's own pacing, not conf.
TEST_F(RunOptions, DefaultsLeaveAnOrdinaryRunAsItIs) {
    EXPECT_EQ(configure({}), "");
    EXPECT_FALSE(conf.run_options.headless);
    EXPECT_EQ(conf.run_options.frame_limit, 0u);
    EXPECT_EQ(conf.run_options.key_gap, default_key_gap);
    EXPECT_EQ(conf.run_options.screenshot_path, "");
    EXPECT_EQ(conf.run_options.lcd_text_path, "");
    EXPECT_TRUE(conf.script.empty());
    EXPECT_TRUE(conf.settings.pace);
    EXPECT_TRUE(frames_paced());
}

TEST_F(RunOptions, ReadsEverySettingAndQueuesTheScripts) {
    // Set before configure, because the paths with "~" in the file are expanded against it while
    // the configuration is read.
    conf.tilde_directory = dir.path().string();
    dir.write("script.txt", "{return}\n");
    // The two sources add up here, as each setting is given in just one of them. The file's
    // key_gap of 1 applies to the script from the command line too: a becomes press, wait 1,
    // release, while {wait 4} adds its own wait and no gap.
    const std::string error = configure({"-headless=yes", "-frames=250", "-pace=no", "-keys=a{wait 4}"},
                                        "key_gap 1\nscreenshot ~/shot.png\nlcd_text " +
                                            dir.file("screen.txt") + "\nkeys_file ~/script.txt\n");
    EXPECT_EQ(error, "");
    EXPECT_TRUE(conf.run_options.headless);
    EXPECT_EQ(conf.run_options.frame_limit, 250u);
    EXPECT_EQ(conf.run_options.key_gap, 1);
    EXPECT_FALSE(conf.settings.pace);
    EXPECT_EQ(conf.run_options.screenshot_path, dir.file("shot.png")); // "~" is the configuration's directory
    EXPECT_EQ(conf.run_options.lcd_text_path, dir.file("screen.txt"));
    // keys first, then the file; each typed key is down for key_gap frames.
    EXPECT_EQ(script(), (std::vector<std::pair<ev::kind_type, int>>{{ev::press, 9},
                                                                    {ev::wait, 1},
                                                                    {ev::release, 9},
                                                                    {ev::wait, 4},
                                                                    {ev::press, 40},
                                                                    {ev::wait, 1},
                                                                    {ev::release, 40}}));
}

TEST_F(RunOptions, NamesVexosOwnKeysInScripts) {
    // Key names are matched whatever their case, so {-TURBO} releases what {+turbo} pressed. The
    // screenshot key, typed in between, goes down and up while turbo is held.
    EXPECT_EQ(configure({"-keys={+turbo}{screenshot}{-TURBO}", "-key_gap=0"}), "");
    EXPECT_EQ(script(), (std::vector<std::pair<ev::kind_type, int>>{{ev::press, key_turbo},
                                                                    {ev::press, key_screenshot},
                                                                    {ev::release, key_screenshot},
                                                                    {ev::release, key_turbo}}));
}

TEST_F(RunOptions, TakesAKeysArgumentWholeWhateverItsLength) {
    const std::string long_script(1000, 'a'); // longer than any other value may be
    // With a gap of 0 each a gives two events, a press and a release, so 1000 of them make 2000.
    // The b from the file would add two more and come last; the argument replaces it.
    EXPECT_EQ(configure({"-headless=yes", "-key_gap=0", "-keys=" + long_script}, "keys b\n"), "");
    EXPECT_EQ(conf.script.size(), 2000u);
    EXPECT_EQ(conf.script.back().value, 9);
    EXPECT_TRUE(conf.refused.empty());
}

TEST_F(RunOptions, RefusesUnusableSettingsWithOneMessage) {
    const std::string sio_out = dir.file("serial-out.bin");
    // The path configure writes its file to, needed because a message about a value in the file
    // names the file and the line.
    const std::string file_path = dir.file("vexoconfig.txt");
    // Numbers are refused rather than cut or wrapped: 12x is not read as 12, and a count too large
    // for 64 bits gets the same message as 0. Length limits are tested one character past the
    // edge, 260 against 259.
    struct bad_case {
        std::vector<std::string> arguments;
        std::string message;
        std::string file = "";
    } cases[] = {
        {{"-frames=0"}, "frames \"0\": give the number of frames to run, 1 or more"},
        {{"-frames=-5"}, "frames \"-5\": give the number of frames to run, 1 or more"},
        {{"-frames=12x"}, "frames \"12x\": give the number of frames to run, 1 or more"},
        {{"-frames=99999999999999999999999"},
         "frames \"99999999999999999999999\": give the number of frames to run, 1 or more"},
        {{"-key_gap=-1"}, "key_gap \"-1\": give the frames a typed key stays down, 0 to 1000"},
        {{"-key_gap=1001"}, "key_gap \"1001\": give the frames a typed key stays down, 0 to 1000"},
        {{"-keys=ab{nosuch}"}, "keys: key script, character 3: unknown key {nosuch}"},
        {{"-keys=a#"}, "keys: key script, character 2: no key types \"#\""},
        {{"-screenshot=" + dir.file("no-such-dir/shot.png")},
         "screenshot \"" + dir.file("no-such-dir/shot.png") + "\": cannot write a file there"},
        {{"-lcd_text=" + dir.path().string()},
         "lcd_text \"" + dir.path().string() + "\": cannot write a file there"},
        {{"-keys_file=" + dir.file("absent.txt")},
         "keys_file \"" + dir.file("absent.txt") + "\": cannot read it (or it is larger than 1 MB)"},
        // Headless, a value that would be cut stops the run: no one would see it kept its default.
        {{"-headless=yes", "-screenshot=" + std::string(260, 's')},
         "screenshot: the value is longer than 259 characters"},
        {{"-headless=yes"},
         "rom_dir: the value on line 2 of " + file_path + " is longer than 259 characters",
         "zoom 4\nrom_dir " + std::string(260, 'r') + "\n"},
    };
    for (bad_case& c : cases) {
        SCOPED_TRACE(c.message);
        reset();
        // Each case also gets two good settings, an output file and a script, to show that one bad
        // setting holds back the rest. The case of absent.txt thus carries keys_file twice, and
        // the message expected is about the first.
        c.arguments.push_back("-sio_out=" + sio_out);
        c.arguments.push_back("-keys_file=" + dir.write("ok.txt", "abc"));
        EXPECT_EQ(configure(c.arguments, c.file), c.message);
        EXPECT_TRUE(conf.script.empty()) << "nothing of a refused run is typed";
        EXPECT_FALSE(std::filesystem::exists(sio_out)) << "nor are its files opened";
    }
    // A script file's mistake names the file.
    reset();
    // The line break types nothing but still counts as a character, so the brace after "abc" and
    // the break is character 5. Without a number, {wait} is taken for a key name.
    const std::string script = dir.write("bad.txt", "abc\n{wait}");
    EXPECT_EQ(configure({"-keys_file=" + script}),
              "keys_file \"" + script + "\": key script, character 5: unknown key {wait}");
}

TEST_F(RunOptions, WritablePathsAreThoseWhoseDirectoryTakesNewFiles) {
    std::filesystem::create_directory(dir.path() / "locked");
    std::filesystem::permissions(dir.path() / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Permission bits do not stop root, so the answer for the locked directory depends on who runs
    // the test.
    const bool root = ::geteuid() == 0; // root writes anywhere
    EXPECT_TRUE(path_is_writable(dir.file("new.png")));
    EXPECT_TRUE(path_is_writable(dir.write("old.png", "x")));
    EXPECT_TRUE(path_is_writable("relative.png")); // the current directory
    EXPECT_FALSE(path_is_writable(dir.file("missing/new.png")));
    EXPECT_FALSE(path_is_writable(dir.path().string()));
    EXPECT_FALSE(path_is_writable(dir.path().string() + "/"));
    EXPECT_FALSE(path_is_writable(""));
    EXPECT_EQ(path_is_writable(dir.file("locked/new.png")), root);
    std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_all);
}

// Devices and FIFOs are written in place, and a link is written at its target, so those are
// what must take the bytes.
TEST_F(RunOptions, WritablePathsFollowLinksAndTakeDevicesAsTheyAre) {
    const std::string locked = dir.file("locked");
    std::filesystem::create_directory(locked);
    const std::string fifo = dir.file("fifo");
    // Nothing reads from this FIFO, so a plain open for writing would block; path_is_writable has
    // to answer without one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.file("new.png"), locked + "/out.png");
    std::filesystem::create_symlink(locked + "/new.png", dir.file("into-locked.png"));
    // A relative target is resolved from the directory the link is in, and there is no "missing"
    // directory there.
    std::filesystem::create_symlink("missing/new.png", dir.file("dangling.png"));
    std::filesystem::create_symlink(dir.path(), dir.file("to-dir"));
    // Taken away only after out.png has been made, since adding an entry to a directory needs
    // write permission on it.
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool root = ::geteuid() == 0; // root writes anywhere
    const struct {
        std::string path;
        bool writable;
    } cases[] = {
        {"-", true}, // the standard output
        {"/dev/null", true},
        {fifo, true},
        {locked + "/out.png", true}, // the link's own directory takes nothing, its target's does
        {dir.file("into-locked.png"), root},
        {dir.file("dangling.png"), false},
        {dir.file("to-dir"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_is_writable(c.path), c.writable);
    }
    // Given back because locked still holds out.png, and removing an entry needs write permission
    // on its directory as well.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(RunOptions, FrameLimitEndsTheRunAfterThatManyFramesWithItsFiles) {
    run_options.frame_limit = 3;
    run_options.lcd_text_path = dir.file("screen.txt");
    reset_program_machine();
    // The session and the options are set up ahead of EXPECT_EXIT, whose statement runs in a child
    // process. Changes the child makes in memory are lost here, but the files it writes on its way
    // out can be examined afterwards.
    ram_session_open(program_machine, dir.file("ram.txt"));
    program_machine.lcd.lcd_vram[0] = 0x7F; // something to see
    // With a limit of 3, three calls of count_frame return and the fourth ends the process with
    // status 0. The text on stderr proves that the third call came back, and status 5 would mean
    // that the fourth did too.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 3; ++i) count_frame();
            std::fputs("three frames ran", stderr);
            count_frame();
            std::exit(5);
        },
        ::testing::ExitedWithCode(0), "three frames ran");
    // Loaded into the test's own machine, so the check does not rest on what program_machine still
    // holds.
    EXPECT_TRUE(load_ram_image(m, dir.file("ram.txt").c_str())) << "the image was saved whole";
    EXPECT_TRUE(std::filesystem::exists(dir.file("screen.txt")));
}

TEST_F(RunOptions, TurboKeyUnpacesFramesWhileHeld) {
    // Static, so that the lambda below can count in it without a capture; set to 0 separately
    // because the initializer runs only once, even if the test is repeated in one process.
    static int delays = 0;
    delays = 0;
    const pace_clock saved = pace.clock;
    // The time stands still at 0 and a delay is counted instead of slept. With the mark at 1000, a
    // paced frame has to wait, which makes the count tell paced frames from unpaced ones.
    pace.clock = {[] { return uint64_t{0}; }, [](uint64_t) { ++delays; }};
    pace.pace_mark = 1000; // every frame is due in the future
    EXPECT_EQ(frame_pace(16), 0);
    EXPECT_TRUE(run_key_press(key_turbo)) << "the turbo key is the host's";
    EXPECT_FALSE(frames_paced());
    EXPECT_EQ(frame_pace(16), 1);
    EXPECT_EQ(frame_pace(16), 1);
    EXPECT_TRUE(run_key_release(key_turbo));
    // Puts the due time ahead of the clock again, whatever the unpaced frames left in the mark.
    pace.pace_mark = 1000;
    EXPECT_EQ(frame_pace(16), 0);
    // One delay from the frame before the key went down and one from the frame after its release;
    // the two frames in between returned 1 without waiting.
    EXPECT_EQ(delays, 2);
    // The checks above are EXPECTs, which do not leave the test when they fail, so the real clock
    // is put back in either case.
    pace.clock = saved;
    pace.pace_mark = 0;
}

TEST(UserConfigFile, FollowsXdgConfigHomeThenHome) {
    // A null pointer stands for a variable that is not set. An empty XDG_CONFIG_HOME counts as
    // unset, and with neither variable to go by the path is empty.
    struct env_case {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/conf", "/home/u", "/x/conf/vexo/vexoconfig.txt"},
        {nullptr, "/home/u", "/home/u/.config/vexo/vexoconfig.txt"},
        {"", "/home/u", "/home/u/.config/vexo/vexoconfig.txt"},
        {"relative/conf", "/home/u", "/home/u/.config/vexo/vexoconfig.txt"}, // not absolute: ignored
        {nullptr, nullptr, ""},
    };
    const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied into strings because a later setenv or unsetenv may invalidate what getenv returned.
    // The optional keeps an unset variable apart from an empty one, so that each is restored as it
    // was.
    const std::optional<std::string> saved_xdg = old_xdg ? std::optional<std::string>(old_xdg) : std::nullopt;
    const std::optional<std::string> saved_home =
        old_home ? std::optional<std::string>(old_home) : std::nullopt;
    for (const env_case& c : cases) {
        SCOPED_TRACE(c.expected);
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(user_config_file_path(), c.expected);
    }
    saved_xdg ? setenv("XDG_CONFIG_HOME", saved_xdg->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    saved_home ? setenv("HOME", saved_home->c_str(), 1) : unsetenv("HOME");
}

TEST(ExpandPath, TildeIsTheConfigurationsDirectory) {
    configuration c;
    // With no tilde_directory set, "~" falls back to the program's directory. Only a leading tilde
    // is expanded, as the last check shows.
    EXPECT_EQ(expand_path(c, "~/roms"), program_directory() + "/roms");
    c.tilde_directory = "/home/u/.config/vexo";
    EXPECT_EQ(expand_path(c, "~/roms"), "/home/u/.config/vexo/roms");
    EXPECT_EQ(expand_path(c, "/abs/~x"), "/abs/~x");
}

TEST(Help, InfoArgumentsPrintInsteadOfRunning) {
    // The arguments are found behind others too, and near misses such as -hh or a bare help are
    // not taken. These vectors have no null at the end, so info_argument must go by the count.
    struct info_case {
        std::vector<const char*> argv;
        bool handled;
        const char* begins;
    } cases[] = {
        {{"vexo", "--help"}, true, "vexo " VEXO_VERSION ": an emulator"},
        {{"vexo", "-machine=e200", "-h"}, true, "vexo " VEXO_VERSION ": an emulator"},
        {{"vexo", "prog.hex", "--version"}, true, "vexo " VEXO_VERSION "\n"},
        {{"vexo", "-help=1", "-hh", "help"}, false, ""},
    };
    for (const info_case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        // A value info_argument would not set by itself: still 7 afterwards means that status was
        // left alone, and 0 that the argument was handled.
        int status = 7;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(info_argument(static_cast<int>(c.argv.size()), c.argv.data(), &status), c.handled);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(out.rfind(c.begins, 0), 0u) << out;
        EXPECT_EQ(status, c.handled ? 0 : 7);
    }
}

TEST(Help, UsageListsEverySettingWithItsDefaultAndTheFileLocations) {
    const std::string usage = usage_text();
    for (const setting_entry& s : setting_catalogue) {
        SCOPED_TRACE(s.name);
        // The line break and two blanks tie the name to the start of a line, and the blank after
        // it keeps a name from matching a longer one: "keys " is not found in "keys_file".
        const std::size_t at = usage.find("\n  " + std::string(s.name) + " ");
        ASSERT_NE(at, std::string::npos);
        // Cuts out the setting's line without its line breaks: with at 10 and the next break at
        // 30, it takes 19 characters, 11 to 29.
        const std::string line = usage.substr(at + 1, usage.find('\n', at + 1) - at - 1);
        // A default that is an empty string is listed as "(empty)"; searching for the empty string
        // itself would succeed on any line.
        EXPECT_NE(line.find(*s.shown ? s.shown : "(empty)"), std::string::npos) << line;
    }
    EXPECT_NE(usage.find("vexoconfig.txt in the directory of the vexo program itself"), std::string::npos);
    EXPECT_NE(usage.find("/vexo/vexoconfig.txt"), std::string::npos);
}

} // namespace
} // namespace vexo
