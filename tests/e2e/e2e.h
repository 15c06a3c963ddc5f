#pragma once
// Running the real vexo binary on files in a scratch directory. The binary is copied into the
// directory first, so that the program's own directory holds no configuration file unless a
// test puts one there, and HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into the directory as
// well: nothing of the user's set-up reaches a test, and no test writes the user's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace vexo::e2e {

using testing_support::temp_dir;

struct run_result {
    int status = -1; // exit status, or -1 when the process did not exit by itself
    int signal = 0;  // the signal that ended it, if one did
    bool timed_out = false;
    std::string out; // standard output
    std::string err; // standard error
};

// A scratch directory holding a copy of the binary.
class workspace {
  public:
    workspace() {
        const char* binary = std::getenv("VEXO_BIN");
        if (binary == nullptr) return;
        std::error_code error;
        std::filesystem::copy_file(binary, dir_.file("vexo"), error);
        ready_ = !error;
        std::filesystem::create_directories(dir_.path() / "home", error);
    }

    bool ready() const { return ready_; }
    // A command the program is started through (setpriv, prlimit, unshare ...), found on PATH;
    // empty runs it directly.
    void set_wrapper(std::vector<std::string> wrapper) { wrapper_ = std::move(wrapper); }
    const temp_dir& dir() const { return dir_; }
    std::string file(std::string_view name) const { return dir_.file(name); }
    std::string write(std::string_view name, std::string_view content) const {
        return dir_.write(name, content);
    }
    std::string read(std::string_view name) const { return temp_dir::read(dir_.file(name)); }
    bool exists(std::string_view name) const { return std::filesystem::exists(dir_.file(name)); }

    // Runs ./vexo with the arguments in the directory. environment entries replace (or, with an
    // empty value, remove) variables; while_running, when given, is called with the process id
    // once the process runs, and the call waits for the process after it returns.
    run_result run(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {},
                   const std::function<void(pid_t)>& while_running = {}, int timeout_seconds = 300) const {
        run_result result;
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::size_t equals = entry.find('=');
            if (equals != std::string::npos) env[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        env["HOME"] = dir_.file("home");
        env["XDG_CONFIG_HOME"] = dir_.file("xdg");
        env["XDG_DATA_HOME"] = dir_.file("xdg-data"); // where a window run keeps its RAM
        env.erase("SDL_VIDEODRIVER"); // the test main sets it for the in-process tests
        for (const auto& [name, value] : environment) {
            if (value.empty())
                env.erase(name);
            else
                env[name] = value;
        }
        std::vector<std::string> env_text;
        for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::vector<std::string> argument_text = wrapper_;
        argument_text.push_back(dir_.file("vexo"));
        argument_text.insert(argument_text.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : argument_text) argv.push_back(a.data());
        argv.push_back(nullptr);

        const std::string out_path = dir_.file("stdout.txt"), err_path = dir_.file("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return result;

        if (while_running) while_running(pid);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
        int wait_status = 0;
        for (;;) {
            const pid_t done = waitpid(pid, &wait_status, WNOHANG);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &wait_status, 0);
                result.timed_out = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
        if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
        result.out = temp_dir::read(out_path);
        result.err = temp_dir::read(err_path);
        std::filesystem::remove(out_path);
        std::filesystem::remove(err_path);
        return result;
    }

    // A headless, unpaced run with the LCD text written to screen.txt: the usual way in.
    run_result run_headless(std::vector<std::string> arguments,
                            const std::map<std::string, std::string>& environment = {}) const {
        arguments.insert(arguments.begin(), {"-headless=yes", "-pace=no", "-lcd_text=screen.txt"});
        return run(arguments, environment);
    }

    // The LCD text of the last run, split into lines: the text rows, then the symbol line.
    std::vector<std::string> screen() const {
        std::vector<std::string> lines;
        std::istringstream in(read("screen.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

  private:
    temp_dir dir_;
    bool ready_ = false;
    std::vector<std::string> wrapper_;
};

// The bytes of an Intel HEX text by address (records of type 00 only, checksums not checked).
inline std::map<int, int> hex_bytes(const std::string& text) {
    std::map<int, int> bytes;
    std::istringstream in(text);
    auto at = [](const std::string& line, std::size_t i) {
        return std::stoi(line.substr(i, 2), nullptr, 16);
    };
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 11 || line[0] != ':' || at(line, 7) != 0) continue;
        const int count = at(line, 1), address = at(line, 3) << 8 | at(line, 5);
        for (int i = 0; i < count && 9 + 2 * i + 2 <= static_cast<int>(line.size()); ++i)
            bytes[address + i] = at(line, static_cast<std::size_t>(9 + 2 * i));
    }
    return bytes;
}

// The source tree's examples/ and test data.
inline std::string source_path(const std::string& relative) {
    const char* source = std::getenv("VEXO_SOURCE");
    return source ? std::string(source) + "/" + relative : relative;
}

inline std::string describe(const run_result& r) {
    return "status " + std::to_string(r.status) + (r.signal ? " signal " + std::to_string(r.signal) : "") +
           (r.timed_out ? " (timed out)" : "") + "\nstderr: " + r.err;
}

#define VEXO_E2E_WORKSPACE(name)                                                                             \
    ::vexo::e2e::workspace name;                                                                             \
    if (!name.ready()) GTEST_SKIP() << "VEXO_BIN names the program; ctest sets it"

} // namespace vexo::e2e
