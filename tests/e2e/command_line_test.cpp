// The program's command line as a user meets it: --help and --version, settings that are
// refused before anything starts, headless runs and where the configuration file is found.
#include <algorithm>
#include <string>

#include "e2e/e2e.h"
#include "frontends/sdl/program.h"

namespace vexo::e2e {
namespace {

// An SDL video driver that does not exist: a run that started SDL would fail with status 1.
const std::map<std::string, std::string> no_video = {{"SDL_VIDEODRIVER", "no-such-driver"}, {"DISPLAY", ""}};

TEST(CommandLine, HelpAndVersionPrintWithoutStartingSdl) {
    VEXO_E2E_WORKSPACE(w);
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const run_result r = w.run({"-machine=e200", option}, no_video);
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(r.out.rfind("vexo " VEXO_VERSION ": an emulator", 0), 0u) << r.out;
        const std::string expected_lines[] = {"Usage: vexo [-name=value ...] [program.hex [start-address]]",
                                              "\n  frames ",
                                              "\n  machine       g850 ",
                                              "\n  key_gap       3 ",
                                              "Configuration file: vexoconfig.txt in the directory of the vexo program itself",
                                              "when there is none there: " +
                                                  w.file("xdg/vexo/vexoconfig.txt"),
                                              "read now: none"};
        for (const std::string& expected : expected_lines)
            EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
        EXPECT_EQ(r.err, "");
    }
    const run_result r = w.run({"--version"}, no_video);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "vexo " VEXO_VERSION "\n");
}

TEST(CommandLine, UnusableSettingsStopBeforeSdlWithStatus2) {
    VEXO_E2E_WORKSPACE(w);
    w.write("serial.bin", "keep me");
    const std::string config_path = w.file("vexoconfig.txt");
    struct bad_case {
        std::vector<std::string> arguments;
        std::string message;
        std::string file = ""; // vexoconfig.txt
    } cases[] = {
        {{"-frames=0"}, "vexo: frames \"0\": give the number of frames to run, 1 or more\n"},
        {{"-frames=-3"}, "vexo: frames \"-3\": give the number of frames to run, 1 or more\n"},
        {{"-keys=D100{retrun}"}, "vexo: keys: key script, character 5: unknown key {retrun}\n"},
        {{"-screenshot=no/such/dir/a.png"},
         "vexo: screenshot \"no/such/dir/a.png\": cannot write a file there\n"},
        {{"-lcd_text=home"}, "vexo: lcd_text \"home\": cannot write a file there\n"}, // a directory
        // A value that would be cut: headless, no one would see the setting keep its default.
        {{"-headless=yes", "-screenshot=" + std::string(260, 's')},
         "vexo: screenshot: the value is longer than 259 characters\n"},
        {{},
         "vexo: ram_path: the value on line 3 of " + config_path + " is longer than 259 characters\n",
         "headless yes\n# ram\nram_path " + std::string(260, 'r') + "\n"},
        // Setting mistakes on the command line, whatever the file holds.
        {{"-frame=5"}, "vexo: unknown setting \"frame\"; did you mean \"frames\"?\n"},
        {{"--lcd_txt=x"}, "vexo: unknown setting \"lcd_txt\"; did you mean \"lcd_text\"?\n"},
        {{"-frames", "5"}, "vexo: \"-frames\" has no value: write -frames=VALUE\n"},
        {{"prog.hex", "-verbose"},
         "vexo: \"-verbose\" is no setting: settings are written -name=value, and a program file whose name "
         "begins with \"-\" as ./-verbose\n"},
        {{"-machine=foo"}, "vexo: machine \"foo\": give e200, g815 or g850\n", "machine e200\n"},
        {{"-software_key=true"}, "vexo: software_key \"true\": give yes or no (y, yes, 1, n, no or 0)\n"},
        {{"-lcd_back=#000000"},
         "vexo: lcd_back \"#000000\": give a colour as six hexadecimal digits RRGGBB, without \"#\"\n"},
        {{"-zoom=abc"}, "vexo: zoom \"abc\": give a whole number from 1 to 16\n"},
        {{"-refresh=abc"}, "vexo: refresh \"abc\": give a whole number from 1 to 360\n"},
        {{"-off=escpae"}, "vexo: off \"escpae\": no host key has that name (did you mean \"escape\"?)\n"},
        {{"-zoom=40", "-frame=5"}, "vexo: unknown setting \"frame\"; did you mean \"frames\"?\n"},
    };
    for (bad_case& c : cases) {
        SCOPED_TRACE(c.message);
        w.write("vexoconfig.txt", c.file);
        c.arguments.push_back("-sio_out=serial.bin");
        const run_result r = w.run(c.arguments, no_video);
        EXPECT_EQ(r.status, 2) << describe(r);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(w.read("serial.bin"), "keep me") << "a refused run opens none of its files";
    }
}

// Mistakes in the file are said with the file and the line, and the run goes on with those
// settings at their defaults; --name=value is -name=value; a value brought into range is said.
TEST(CommandLine, FileMistakesAreWarnedOfAndTheRunGoesOn) {
    VEXO_E2E_WORKSPACE(w);
    const std::string file = w.write("vexoconfig.txt", "machine foo\nmachine e200\nframe 5\nrefresh 500\n"
                                                       "software_key true\nscreenshot f12\n");
    const run_result r =
        w.run({"--headless=yes", "--pace=no", "--frames=3", "--lcd_text=screen.txt", "-zoom=40"}, no_video);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "vexo: zoom 40 is more than 16: using 16\n"
                     "vexo: " +
                         file +
                         ", line 1: machine \"foo\": give e200, g815 or g850; machine keeps its default\n"
                         "vexo: " +
                         file +
                         ", line 2: machine is set again; only the first, on line 1, is read\n"
                         "vexo: " +
                         file +
                         ", line 3: unknown setting \"frame\"; did you mean \"frames\"?\n"
                         "vexo: " +
                         file +
                         ", line 4: refresh 500 is more than 360: using 360\n"
                         "vexo: " +
                         file +
                         ", line 5: software_key \"true\": give yes or no (y, yes, 1, n, no or 0); "
                         "software_key keeps its default\n");
    const std::vector<std::string> screen = w.screen();
    EXPECT_EQ(screen.size(), 7u) << "the PC-G850's six rows and the symbols: not line 2's e200";
    EXPECT_EQ(screen.at(0), "MACHINE LANGUAGE MONITOR");
    EXPECT_FALSE(w.exists("f12")) << "screenshot f12 binds a key and writes no picture";
}

// In a window someone is there to be told: the run goes on with the setting at its default,
// and the message box names it.
TEST(CommandLine, ValuesTooLongToUseAreShownInAWindowRun) {
    VEXO_E2E_WORKSPACE(w);
    w.write("vexoconfig.txt", "machine e200\nram_path ram.txt\n");
    w.write("ram.txt", ":0170000042CD\n:00000001FF\n");
    const run_result r = w.run({"-frames=5", "-pace=no", "-lcd_text=out.txt",
                                "-machine=g815" + std::string(300, ' '), "-off=" + std::string(300, 'e')},
                               {{"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "vexo: machine: the value is longer than 259 characters\n"
                     "vexo: off: the value is longer than 259 characters\n");
    std::vector<std::string> screen;
    std::istringstream in(w.read("out.txt"));
    for (std::string line; std::getline(in, line);) screen.push_back(line);
    ASSERT_EQ(screen.size(), 7u) << "the PC-G850's six rows and the symbols: not the file's e200";
    EXPECT_EQ(screen[0], "!SETTING TOO LONG:");
    EXPECT_EQ(screen[1], "machine");
    // The run ended in the message box, before the RAM image was read: it is not written over.
    EXPECT_EQ(w.read("ram.txt"), ":0170000042CD\n:00000001FF\n");
}

TEST(CommandLine, HeadlessNeedsNoDisplay) {
    VEXO_E2E_WORKSPACE(w);
    // Without headless there is no video driver to be had.
    const run_result windowed = w.run({"-frames=2"}, no_video);
    EXPECT_EQ(windowed.status, 1) << describe(windowed);
    EXPECT_EQ(windowed.err.rfind("SDL_Init fail.", 0), 0u) << windowed.err;

    const run_result r = w.run({"-headless=yes", "-pace=no", "-frames=2", "-lcd_text=screen.txt"}, no_video);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(w.screen().at(0), "MACHINE LANGUAGE MONITOR");
}

// "-" as the LCD text or the screenshot is the standard output; so is /dev/stdout, which is
// written where the output stands rather than replaced. A RAM image named "-" is a file.
TEST(CommandLine, LcdTextAndScreenshotOnTheStandardOutput) {
    VEXO_E2E_WORKSPACE(w);
    const run_result to_file =
        w.run({"-headless=yes", "-pace=no", "-frames=2", "-lcd_text=screen.txt"}, no_video);
    ASSERT_EQ(to_file.status, 0) << describe(to_file);
    const std::string screen = w.read("screen.txt");
    ASSERT_EQ(screen.rfind("MACHINE LANGUAGE MONITOR\n", 0), 0u) << screen;

    for (const char* path : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(path);
        const run_result r =
            w.run({"-headless=yes", "-pace=no", "-frames=2", std::string("-lcd_text=") + path, "-ram_path=-"},
                  no_video);
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(r.out, screen);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(w.read("-").rfind(":10004000", 0), 0u) << "the RAM image is a file named -";
        std::filesystem::remove(w.file("-"));
    }

    const run_result png = w.run({"-headless=yes", "-pace=no", "-frames=2", "-screenshot=-"}, no_video);
    EXPECT_EQ(png.status, 0) << describe(png);
    EXPECT_EQ(png.out.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_FALSE(w.exists("-"));
}

TEST(CommandLine, ConfigurationFileFromTheUsersConfigDirectory) {
    VEXO_E2E_WORKSPACE(w);
    const std::string settings =
        "headless yes\npace no\nframes 3\nlcd_text ~/screen.txt\nram_path ~/ram.txt\n";
    std::filesystem::create_directories(w.dir().path() / "xdg/vexo");
    w.write("xdg/vexo/vexoconfig.txt", settings);
    run_result r = w.run({}, no_video);
    EXPECT_EQ(r.status, 0) << describe(r);
    // "~" is the directory the file was read from.
    EXPECT_TRUE(w.exists("xdg/vexo/screen.txt"));
    EXPECT_TRUE(w.exists("xdg/vexo/ram.txt"));

    // Without XDG_CONFIG_HOME the directory is ~/.config/vexo.
    std::filesystem::create_directories(w.dir().path() / "home/.config/vexo");
    w.write("home/.config/vexo/vexoconfig.txt", settings);
    r = w.run({}, {{"XDG_CONFIG_HOME", ""}, {"SDL_VIDEODRIVER", "no-such-driver"}});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_TRUE(w.exists("home/.config/vexo/screen.txt"));

    // A file beside the program wins over both, and its "~" is the program's directory.
    w.write("vexoconfig.txt", "headless yes\npace no\nframes 3\nlcd_text ~/beside.txt\n");
    r = w.run({}, no_video);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_TRUE(w.exists("beside.txt"));
}

// A window nobody could see ends at once: no display named, or one that cannot be reached, where
// SDL would go on drawing off the screen. A driver chosen on purpose is taken, as headless is.
TEST(CommandLine, AWindowRunWithoutADisplayEndsAtOnce) {
    VEXO_E2E_WORKSPACE(w);
    // SDL's start on a display it cannot reach leaves D-Bus memory of its own, which a sanitizer
    // build's leak check would take for the program's.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(given ? given : "") + (given && *given ? ":" : "") + "detect_leaks=0";
    const std::map<std::string, std::string> cases[] = {
        {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
        {{"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", w.file("home")}, {"ASAN_OPTIONS", asan}},
    };
    for (const auto& environment : cases) {
        SCOPED_TRACE(environment.at("DISPLAY"));
        const run_result r = w.run({"-ram_path=ram.txt"}, environment, {}, 30);
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find("vexo: no display: run with -headless=yes or set DISPLAY\n"), std::string::npos)
            << r.err;
        EXPECT_FALSE(w.exists("ram.txt")) << "nothing ran";
    }
    const run_result r = w.run({"-frames=3"}, {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", "dummy"}}, {}, 30);
    EXPECT_EQ(r.status, 0) << describe(r);
}

// --help's own examples leave the sample file's keys alone; a host key bound twice anyway is
// said, with the binding that acts.
TEST(CommandLine, AHostKeyBoundTwiceIsSaid) {
    VEXO_E2E_WORKSPACE(w);
    w.write("vexoconfig.txt", temp_dir::read(source_path("data/vexoconfig.txt")));
    const run_result help = w.run({"--help"}, no_video);
    const std::size_t from = help.out.find("A key binding is a setting");
    ASSERT_NE(from, std::string::npos);
    const std::string examples = help.out.substr(from, help.out.find('\n', help.out.find('\n', from) + 1) - from);
    std::vector<std::string> arguments = {"-frames=2"};
    for (std::size_t at = examples.find(" -"); at != std::string::npos; at = examples.find(" -", at + 1))
        arguments.push_back(examples.substr(at + 1, examples.find(' ', at + 1) - at - 1));
    EXPECT_GE(arguments.size(), 5u) << examples;
    run_result r = w.run_headless(arguments);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "") << "the examples clash with none of the sample's bindings";

    const std::string sample = w.read("vexoconfig.txt");
    const std::size_t at = sample.find("\nload_state f9\n");
    ASSERT_NE(at, std::string::npos);
    const auto line = std::count(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 2;
    r = w.run_headless({"-frames=2", "-turbo=f9"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "vexo: the host key f9 is bound to load_state (" + w.file("vexoconfig.txt") + ", line " +
                         std::to_string(line) + ") and to turbo (-turbo=f9); turbo acts\n");
}

} // namespace
} // namespace vexo::e2e
