// The program in a real window: an X server of its own (Xvfb), keys typed and the window found
// with xdotool, the window closed the way a window manager closes it. Each run is paced, as a
// person's would be; the Print key (a screenshot) typed last tells the test that every key
// before it has been taken, and the run is then ended with SIGTERM, which writes the LCD text.
#include <algorithm>
#include <atomic>

#include "e2e/e2e.h"

#if VEXO_E2E_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

bool on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// Waits until pred holds, or the seconds have gone by; returns pred's last answer.
bool when(const std::function<bool()>& pred, int seconds = 20) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pred();
}

pid_t spawn(const std::vector<std::string>& arguments, const std::string& display,
            const std::string& out_path) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env_text.emplace_back(*e);
    env_text.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argument_text = arguments;
    std::vector<char*> argv;
    for (std::string& a : argument_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Whether a client can open the display now.
bool takes_clients(const std::string& display) {
#if VEXO_E2E_X11
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return false;
    XCloseDisplay(x);
#else
    (void)display;
#endif
    return true;
}

// The X server the tests share, on a display nobody else uses.
struct x_server {
    pid_t pid = -1;
    std::string display;
    std::string why_not; // why there is none
};

x_server& server() {
    static x_server x;
    return x;
}

// The program in a window on the test's display, with its files in a workspace.
class Desktop : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        x_server& x = server();
        if (!on_path("Xvfb") || !on_path("xdotool")) {
            x.why_not = "needs Xvfb and xdotool (the Debian packages xvfb and xdotool; scripts/setup.sh "
                        "installs them)";
            return;
        }
        for (int number = 91; number < 200 && x.pid < 0; ++number) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
            const std::string display = ":" + std::to_string(number);
            const pid_t pid =
                spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "", "/dev/null");
            if (pid < 0) break;
            // The socket comes before the server takes clients: a window started in between
            // finds no display.
            if (when([&] { return std::filesystem::exists(socket) && takes_clients(display); }, 10)) {
                x.pid = pid;
                x.display = display;
            } else {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
        if (x.pid < 0) x.why_not = "Xvfb did not start";
    }

    static void TearDownTestSuite() {
        x_server& x = server();
        if (x.pid > 0) {
            kill(x.pid, SIGTERM);
            waitpid(x.pid, nullptr, 0);
            x.pid = -1;
        }
    }

    void SetUp() override {
        if (!server().why_not.empty()) GTEST_SKIP() << server().why_not;
    }

    const std::string& display() const { return server().display; }

    // Runs xdotool with the arguments to its end; its standard output.
    std::string xdotool(const workspace& w, std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "xdotool");
        const std::string out = w.file("xdotool.txt");
        const pid_t pid = spawn(arguments, display(), out);
        if (pid < 0) return {};
        waitpid(pid, nullptr, 0);
        return temp_dir::read(out);
    }

    // The windows of the program's process, once it has one.
    std::vector<std::string> windows_of(const workspace& w, pid_t pid) const {
        std::vector<std::string> found;
        when([&] {
            std::istringstream ids(xdotool(w, {"search", "--onlyvisible", "--pid", std::to_string(pid)}));
            for (std::string id; std::getline(ids, id);)
                if (!id.empty()) found.push_back(id);
            return !found.empty();
        });
        return found;
    }

    // Focuses the program's window and types the steps (each an xdotool command line, where
    // "{window}" stands for the window), then
    // Print; returns once the screenshot shows that every step was taken.
    bool type_into(const workspace& w, pid_t pid, const std::vector<std::vector<std::string>>& steps) const {
        const std::vector<std::string> ids = windows_of(w, pid);
        if (ids.empty()) return false;
        // A window can be shown before the program reads its keys (a slow start, a loaded
        // machine), and a key typed into a window just mapped can go astray before it has the
        // focus: so the window is focused and Print pressed until a screenshot says the program
        // reads its keys, and then the steps are typed.
        bool reads_keys = false;
        for (int tries = 0; tries < 10 && !reads_keys; ++tries) {
            xdotool(w, {"windowfocus", "--sync", ids.front()});
            reads_keys = screenshot_after_print(w, 2);
        }
        if (!reads_keys) return false;
        // The screenshots of Print pressed more than once come together: none is left over.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const auto& entry : std::filesystem::directory_iterator(w.dir().path()))
            if (entry.path().filename().string().rfind("vexo-", 0) == 0)
                std::filesystem::remove(entry.path());
        for (std::vector<std::string> step : steps) {
            std::replace(step.begin(), step.end(), std::string("{window}"), ids.front());
            xdotool(w, step);
        }
        return screenshot_after_print(w);
    }

    // Presses Print and waits for the screenshot it writes, which it then removes.
    bool screenshot_after_print(const workspace& w, int seconds = 20) const {
        xdotool(w, {"key", "Print"});
        std::filesystem::path shot;
        const bool taken = when(
            [&] {
                for (const auto& entry : std::filesystem::directory_iterator(w.dir().path()))
                    if (entry.path().filename().string().rfind("vexo-", 0) == 0) {
                        shot = entry.path();
                        return true;
                    }
                return false;
            },
            seconds);
        std::error_code ignored;
        if (taken) std::filesystem::remove(shot, ignored);
        return taken;
    }

    // The sanitizer options the tests run with, the leak check left out.
    static std::string asan_options_without_leak_check() {
        const char* given = std::getenv("ASAN_OPTIONS");
        std::string options = given ? given : "";
        return options + (options.empty() ? "" : ":") + "detect_leaks=0";
    }

    // Runs the program in a window; while_running gets its process id.
    run_result run_windowed(const workspace& w, std::vector<std::string> arguments,
                            const std::function<void(pid_t)>& while_running) const {
        arguments.insert(arguments.begin(), "-lcd_text=screen.txt");
        // The X client libraries keep memory of their own (D-Bus, Xlib) past the end of a
        // sanitizer build's run; the leak check would make a good run end in a report.
        return w.run(arguments, {{"DISPLAY", display()}, {"ASAN_OPTIONS", asan_options_without_leak_check()}},
                     while_running, 60);
    }
};

// F12, and a click on the on-screen key with three bars (the PC-G850's top right key at zoom 3:
// x 244 to 251, y 4 to 9 in dots of zoom 1).
TEST_F(Desktop, F12AndTheOnScreenKeyOpenTheSystemMenu) {
    struct case_ {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::vector<std::string>> steps;
    };
    const case_ cases[] = {
        {"F12", {}, {{"key", "F12"}}},
        {"on-screen key",
         {"-software_key=yes", "-zoom=3"},
         {{"mousemove", "--window", "{window}", "744", "21"}, {"click", "1"}}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(w);
        const run_result r = run_windowed(w, c.arguments, [&](pid_t pid) {
            EXPECT_TRUE(type_into(w, pid, c.steps));
            kill(pid, SIGTERM);
        });
        EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
        ASSERT_FALSE(w.screen().empty());
        EXPECT_EQ(w.screen()[0], "      *** MENU ***");
    }
}

// Typed at a person's pace: every key arrives, once. A machine without ROM starts with caps
// lock on, so the monitor's command is typed as it reads; the sample configuration binds the
// PC's Caps Lock to the machine's CAPS key, which turns it off.
TEST_F(Desktop, TypingAtAPersonsPaceLosesNothing) {
    struct case_ {
        const char* name;
        std::vector<std::vector<std::string>> steps;
        std::string top; // the first row of the LCD text
    };
    const case_ cases[] = {
        {"keys, then RETURN: the dump of 0100",
         {{"key", "--delay", "20", "d", "1", "0", "0", "Return"}},
         "0100 : 00 00 00 00  ...."},
        {"keys, as typed", {{"key", "--delay", "20", "d", "1", "0", "0"}}, "*D100_"},
        {"text, as typed", {{"type", "--delay", "20", "d100"}}, "*D100_"},
        {"Caps Lock at once followed by the keys", {{"key", "--delay", "20", "Caps_Lock", "d", "1", "0", "0"}},
         "*d100_"},
        // SHIFT and D is the machine's "{"; neither is seen alone when SHIFT goes up first
        {"with Shift", {{"key", "--delay", "20", "shift+d", "1", "0", "0"}}, "*{100_"},
        {"text with Shift", {{"type", "--delay", "20", "D100"}}, "*{100_"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(w);
        w.write("vexoconfig.txt", temp_dir::read(source_path("data/vexoconfig.txt")));
        const run_result r = run_windowed(w, {}, [&](pid_t pid) {
            EXPECT_TRUE(type_into(w, pid, c.steps));
            kill(pid, SIGTERM);
        });
        // The X server's Caps Lock back off for the next case.
        int caps = 0;
        for (const auto& step : c.steps)
            caps += static_cast<int>(std::count(step.begin(), step.end(), "Caps_Lock"));
        if (caps % 2 != 0) xdotool(w, {"key", "Caps_Lock"});
        EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
        const lines screen = w.screen();
        ASSERT_GE(screen.size(), 2u);
        EXPECT_EQ(screen[c.top[0] == '*' ? 1 : 0], c.top);
    }
}

#if VEXO_E2E_X11
// The pointer moved over the window about 200 times a second until stopped, each move a motion
// event for the window, as a hand on the mouse makes them.
class pointer_shaker {
  public:
    pointer_shaker(const std::string& display, const std::string& id) {
        x_ = XOpenDisplay(display.c_str());
        if (x_ == nullptr) return;
        const Window window = std::stoul(id);
        thread_ = std::thread([this, window] {
            auto next = std::chrono::steady_clock::now();
            for (int i = 0; !stop_; ++i) {
                XWarpPointer(x_, None, window, 0, 0, 0, 0, 40 + i % 50, 30 + i % 20);
                XFlush(x_);
                ++moves_;
                next += std::chrono::milliseconds(5); // 200 a second, however long a move takes
                std::this_thread::sleep_until(next);
            }
        });
    }
    pointer_shaker(const pointer_shaker&) = delete;
    pointer_shaker& operator=(const pointer_shaker&) = delete;
    ~pointer_shaker() { stop(); }

    // The moves a second it made.
    double stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
            rate_ = moves_ / std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        }
        if (x_ != nullptr) XCloseDisplay(x_);
        x_ = nullptr;
        return rate_;
    }

  private:
    Display* x_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> moves_{0};
    double rate_ = 0;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    std::thread thread_;
};
#endif

#if VEXO_E2E_X11
// The bottom half of the window's picture, pixel by pixel; empty when it cannot be had.
std::vector<unsigned long> lower_half(const std::string& display, const std::string& id) {
    std::vector<unsigned long> pixels;
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return pixels;
    const Window window = std::stoul(id);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) != 0 && attributes.width > 0 && attributes.height > 1) {
        const int top = attributes.height / 2;
        XImage* image = XGetImage(x, window, 0, top, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height - top), AllPlanes, ZPixmap);
        if (image != nullptr) {
            for (int row = 0; row < attributes.height - top; ++row)
                for (int column = 0; column < attributes.width; ++column)
                    pixels.push_back(XGetPixel(image, column, row));
            XDestroyImage(image);
        }
    }
    XCloseDisplay(x);
    return pixels;
}

std::size_t differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}
#endif

// A first start without ROM, RAM image or program says over the LCD's bottom rows what to do,
// until a key is pressed; a start that read its RAM image does not.
TEST_F(Desktop, AFirstStartSaysWhatToDoUntilAKey) {
#if !VEXO_E2E_X11
    GTEST_SKIP() << "needs Xlib (libx11-dev) to read the window";
#else
    VEXO_E2E_WORKSPACE(w);
    w.write("vexoconfig.txt", temp_dir::read(source_path("data/vexoconfig.txt")));
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "the first start" : "the second");
        std::size_t gone = 0, after = 0;
        const run_result r = run_windowed(w, {}, [&](pid_t pid) {
            const std::vector<std::string> ids = windows_of(w, pid);
            ASSERT_FALSE(ids.empty());
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            const std::vector<unsigned long> before = lower_half(display(), ids.front());
            // Space, until the window takes it: the notice goes, and the monitor's prompt, at
            // the top, is all the key changes.
            for (int tries = 0; tries < (first ? 10 : 3) && gone == 0; ++tries) {
                xdotool(w, {"windowfocus", "--sync", ids.front()});
                xdotool(w, {"key", "space"});
                when([&] { return (gone = differing(before, lower_half(display(), ids.front()))) > 0; }, 1);
            }
            const std::vector<unsigned long> now = lower_half(display(), ids.front());
            xdotool(w, {"key", "space"});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            after = differing(now, lower_half(display(), ids.front()));
            xdotool(w, {"key", "Escape"}); // OFF at the prompt: the RAM image is written
        });
        EXPECT_EQ(r.status, 0) << describe(r);
        if (first) {
            EXPECT_GT(gone, 5000u) << "the notice covers two rows of the LCD";
        } else {
            EXPECT_EQ(gone, 0u) << "nothing to take away";
        }
        EXPECT_EQ(after, 0u) << "a key more changes nothing there";
    }
#endif
}

#if VEXO_E2E_X11
// A text property of the window as its bytes; empty when it has none.
std::string window_text(const std::string& display, const std::string& id, const char* property) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(x, std::stoul(id), XInternAtom(x, property, False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    XCloseDisplay(x);
    return text;
}
#endif

// Every window manager reads the same title: WM_NAME and _NET_WM_NAME alike, in ASCII.
TEST_F(Desktop, TheTitleReadsTheSameToEveryWindowManager) {
#if !VEXO_E2E_X11
    GTEST_SKIP() << "needs Xlib (libx11-dev) to read the window's properties";
#else
    VEXO_E2E_WORKSPACE(w);
    std::string name, net_name;
    run_windowed(w, {"-machine=e200"}, [&](pid_t pid) {
        const std::vector<std::string> ids = windows_of(w, pid);
        ASSERT_FALSE(ids.empty());
        when([&] {
            name = window_text(display(), ids.front(), "WM_NAME");
            net_name = window_text(display(), ids.front(), "_NET_WM_NAME");
            return name == "vexo - PC-E200" && net_name == name;
        });
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(name, "vexo - PC-E200");
    EXPECT_EQ(net_name, "vexo - PC-E200");
#endif
}

// A hand on the mouse costs no key: d100 and RETURN typed at a person's pace while the pointer
// moves over the window 200 times a second give the dump of 0100.
TEST_F(Desktop, MouseMotionLosesNoKey) {
#if !VEXO_E2E_X11
    GTEST_SKIP() << "needs Xlib (libx11-dev) to move the pointer";
#else
    VEXO_E2E_WORKSPACE(w);
    double rate = 0;
    const run_result r = run_windowed(w, {}, [&](pid_t pid) {
        const std::vector<std::string> ids = windows_of(w, pid);
        ASSERT_FALSE(ids.empty());
        EXPECT_TRUE(type_into(w, pid, {}));
        pointer_shaker shaker(display(), ids.front());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool(w, {"key", "--delay", "150", "d", "1", "0", "0", "Return"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        rate = shaker.stop();
        EXPECT_TRUE(screenshot_after_print(w));
        kill(pid, SIGTERM);
    });
    EXPECT_GT(rate, 150) << "the pointer moved too seldom to show anything";
    EXPECT_EQ(r.status, 128 + SIGTERM) << describe(r);
    const lines screen = w.screen();
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen[0], "0100 : 00 00 00 00  ....");
#endif
}

#if VEXO_E2E_X11
// What a window manager does when the user closes a window: WM_DELETE_WINDOW, sent to it.
bool close_window(const std::string& display, const std::string& id) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(id);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
    XCloseDisplay(x);
    return sent;
}
#endif

// DI, then JR to itself: a program that never looks at a key, OFF included.
constexpr const char* spin_program = ":03010000F318FEF3\n:00000001FF\n";

TEST_F(Desktop, ClosingTheWindowSavesTheRamImage) {
#if !VEXO_E2E_X11
    GTEST_SKIP() << "needs Xlib (libx11-dev) to close the window as a window manager does";
#else
    struct case_ {
        const char* name;
        std::vector<std::string> arguments;
        bool program; // the spinning program at 0100, which must be in the image
    };
    const case_ cases[] = {
        {"the monitor, close_as_off off", {"-close_as_off=no"}, false},
        {"the monitor, close_as_off on: OFF switches it off", {"-close_as_off=yes"}, false},
        {"a program that ignores OFF, close_as_off on: a second later",
         {"-close_as_off=yes", "spin.hex", "100"},
         true},
        {"a program that ignores OFF, close_as_off off", {"-close_as_off=no", "spin.hex", "100"}, true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        VEXO_E2E_WORKSPACE(w);
        w.write("spin.hex", spin_program);
        std::vector<std::string> arguments = {"-ram_path=ram.txt"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::chrono::steady_clock::duration after_close{};
        const run_result r = run_windowed(w, arguments, [&](pid_t pid) {
            const std::vector<std::string> ids = windows_of(w, pid);
            ASSERT_FALSE(ids.empty());
            EXPECT_TRUE(type_into(w, pid, {})); // the run is going
            const auto closed = std::chrono::steady_clock::now();
            for (const std::string& id : ids) EXPECT_TRUE(close_window(display(), id));
            when([&] {
                siginfo_t info{};
                return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid == pid;
            });
            after_close = std::chrono::steady_clock::now() - closed;
        });
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_LT(after_close, std::chrono::seconds(10));
        ASSERT_TRUE(w.exists("ram.txt"));
        const std::map<int, int> ram = hex_bytes(w.read("ram.txt"));
        EXPECT_FALSE(ram.empty());
        if (c.program) {
            EXPECT_EQ(ram.count(0x100) ? ram.at(0x100) : -1, 0xF3);
            EXPECT_EQ(ram.count(0x101) ? ram.at(0x101) : -1, 0x18);
        }
        EXPECT_TRUE(w.exists("screen.txt")) << "the LCD text is written as at a power-off";
    }
#endif
}

} // namespace
} // namespace vexo::e2e
