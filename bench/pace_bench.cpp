// Real time of paced runs of the program: for each refresh rate, a headless run of four
// seconds' worth of frames (-pace=yes -frames=4*refresh) and a run of one frame, which shows
// what the start-up and the end take. Their difference is 4 * refresh - 1 frames of pacing
// alone, compared with the 4 - 1/refresh seconds they are due in, and with what waits of
// whole milliseconds (1000 / refresh, rounded down) would have made of them.
//
//   pace_bench [--vexo PATH] [REFRESH ...]      default rates: 1 30 60 144 240 359 360
//
// Prints figures only; never fails on the time taken.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Seconds from the start of the run to its end; negative when it did not end with status 0.
double timed_run(const std::string& vexo, int refresh, int frames) {
    std::vector<std::string> words = {vexo, "-headless=yes", "-pace=yes",
                                      "-refresh=" + std::to_string(refresh),
                                      "-frames=" + std::to_string(frames)};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto begun = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, vexo.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
}

} // namespace

int main(int argc, char** argv) {
    std::string vexo = VEXO_DEFAULT_BIN;
    std::vector<int> rates;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vexo") == 0 && i + 1 < argc) {
            vexo = argv[++i];
        } else {
            rates.push_back(std::atoi(argv[i]));
        }
    }
    if (rates.empty()) rates = {1, 30, 60, 144, 240, 359, 360};

    std::printf("%s\n", vexo.c_str());
    std::printf(
        "refresh  run of 4 s   start+end  paced frames   due (s)  paced (s)   error  whole-ms waits\n");
    for (const int refresh : rates) {
        if (refresh < 1 || refresh > 360) {
            std::fprintf(stderr, "pace_bench: refresh %d is not 1 to 360\n", refresh);
            return 2;
        }
        const int frames = 4 * refresh;
        const double whole = timed_run(vexo, refresh, frames);
        const double one = timed_run(vexo, refresh, 1);
        if (whole < 0 || one < 0) {
            std::fprintf(stderr, "pace_bench: a run of %s did not end with status 0\n", vexo.c_str());
            return 1;
        }
        const double due = (frames - 1) / static_cast<double>(refresh);
        const double paced = whole - one;
        const double whole_ms = (frames - 1) * (1000 / refresh) / 1000.0;
        std::printf("%7d  %9.4f s  %8.4f s  %12d  %8.4f  %9.4f  %+5.2f%%  %8.4f s (%+.2f%%)\n", refresh,
                    whole, one - 1.0 / refresh, frames - 1, due, paced, 100.0 * (paced - due) / due, whole_ms,
                    100.0 * (whole_ms - due) / due);
    }
    return 0;
}
