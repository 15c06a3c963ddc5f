// Where the configuration file is looked for, as --help shows it, and the first start of an
// installed vexo, which copies the sample configuration to the user's configuration directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "config/config.h"
#include "config/help.h"
#include "support/temp_dir.h"
#include "platform/platform.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// Sets (or, with nullptr, removes) an environment variable for one scope.
class scoped_env {
  public:
    scoped_env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~scoped_env() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(ConfigPlaces, PathsBelowTheHomeDirectoryAreShownWithTilde) {
    struct shown_case {
        const char* home;
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/u", "/home/u/.config/vexo/vexoconfig.txt", "~/.config/vexo/vexoconfig.txt"},
        {"/home/u/", "/home/u/.config/vexo/vexoconfig.txt", "~/.config/vexo/vexoconfig.txt"},
        {"/home/u", "/home/u", "~"},
        {"/home/u", "/home/user2/vexoconfig.txt", "/home/user2/vexoconfig.txt"}, // only a whole name
        {"/home/u", "/opt/conf/vexo/vexoconfig.txt", "/opt/conf/vexo/vexoconfig.txt"},
        {"/", "/etc/vexoconfig.txt", "/etc/vexoconfig.txt"}, // not every path begins with "~"
        {"", "/home/u/x", "/home/u/x"},
        {nullptr, "/home/u/x", "/home/u/x"},
        {"home", "home/x", "home/x"}, // a relative HOME names no place
    };
    for (const shown_case& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " + c.path);
        const scoped_env home("HOME", c.home);
        EXPECT_EQ(shown_path(c.path), c.shown);
    }
}

TEST(ConfigPlaces, HelpNamesThePlacesWithoutTheProgramsDirectory) {
    const scoped_env home("HOME", "/home/u");
    const scoped_env xdg("XDG_CONFIG_HOME", nullptr);
    const std::string usage = usage_text();
    EXPECT_NE(usage.find("Configuration file: vexoconfig.txt in the directory of the vexo program itself\n"),
              std::string::npos);
    EXPECT_NE(usage.find("  or, when there is none there: ~/.config/vexo/vexoconfig.txt\n"),
              std::string::npos);
    EXPECT_EQ(usage.find("/home/u"), std::string::npos);
    // Only the file read now, when it is the one beside this program, may name its directory.
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  read now: ", 0) == 0) continue;
        EXPECT_EQ(line.find(program_directory()), std::string::npos) << line;
    }
}

TEST(ConfigPlaces, FirstStartCopiesTheSampleWhenNoPlaceHoldsAFile) {
    const std::string sample_text = "# the sample\ncapslock capslock\n";
    struct start_case {
        const char* name;
        bool beside_program;   // a vexoconfig.txt beside the program
        const char* user_file; // what the user's place holds already: nullptr for nothing
        bool sample;           // the installed sample is there
        bool copied;
        const char* says; // the start of the message; empty for none
    } cases[] = {
        {"first start", false, nullptr, true, true, "first start: the sample configuration is now "},
        {"the user's own file stays", false, "zoom 2\n", true, false, ""},
        {"a file beside the program wins", true, nullptr, true, false, ""},
        {"nothing installed", false, nullptr, false, false, ""},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string beside = dir.file("bin/vexoconfig.txt");
        const std::string user = dir.file("home/.config/vexo/vexoconfig.txt");
        const std::string sample = dir.file("share/doc/vexo/vexoconfig.txt");
        std::filesystem::create_directories(dir.path() / "bin");
        std::filesystem::create_directories(dir.path() / "share/doc/vexo");
        if (c.beside_program) dir.write("bin/vexoconfig.txt", "zoom 4\n");
        if (c.user_file) {
            std::filesystem::create_directories(dir.path() / "home/.config/vexo");
            dir.write("home/.config/vexo/vexoconfig.txt", c.user_file);
        }
        if (c.sample) dir.write("share/doc/vexo/vexoconfig.txt", sample_text);
        const scoped_env home("HOME", dir.file("home").c_str());

        const std::string said = place_sample_config(beside, user, sample);
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
        if (*c.says == '\0') {
            EXPECT_EQ(said, "");
        }
        if (c.copied) {
            EXPECT_EQ(temp_dir::read(user), sample_text);
            EXPECT_NE(said.find("~/.config/vexo/vexoconfig.txt"), std::string::npos) << said;
            struct stat status {};
            ASSERT_EQ(::stat(dir.file("home/.config/vexo").c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0700u); // the user's own directory
            // Said once: the next start finds the copy and says nothing.
            EXPECT_EQ(place_sample_config(beside, user, sample), "");
        } else {
            EXPECT_EQ(temp_dir::read(user), c.user_file ? c.user_file : "");
        }
    }
}

TEST(ConfigPlaces, FirstStartSaysWhyTheSampleCouldNotBeCopied) {
    temp_dir dir;
    const std::string sample = dir.write("vexoconfig.txt", "# the sample\n");
    dir.write("home", "a file where the home directory should be");
    const std::string said = place_sample_config(dir.file("bin/vexoconfig.txt"),
                                                 dir.file("home/.config/vexo/vexoconfig.txt"), sample);
    EXPECT_EQ(said.rfind("cannot copy the sample configuration to ", 0), 0u) << said;
    EXPECT_NE(said.find("home/.config/vexo/vexoconfig.txt: "), std::string::npos) << said;
    // Something other than a file at the user's place is left for the user to sort out.
    temp_dir other;
    std::filesystem::create_directories(other.path() / "vexoconfig.txt");
    EXPECT_EQ(place_sample_config(other.file("bin/vexoconfig.txt"), other.file("vexoconfig.txt"), sample),
              "");
}

} // namespace
} // namespace vexo
