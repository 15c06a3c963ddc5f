// The README's first five minutes, as a new user reads them: its script line run as it stands,
// what it says the program prints, and the RAM kept between two window runs.
#include <string>
#include <vector>

#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

using lines = std::vector<std::string>;

std::string first_five_minutes() {
    const std::string readme = temp_dir::read(source_path("README.md"));
    const std::size_t from = readme.find("## The first five minutes\n");
    if (from == std::string::npos) return {};
    return readme.substr(from, readme.find("\n## ", from + 1) - from);
}

// The words of a shell line: blanks split them, single quotes keep blanks and braces.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false, any = false;
    for (const char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) out.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out.push_back(word);
    return out;
}

// The indented block that follows the line holding marker, its indentation taken off and the
// blank lines at its end left out.
lines block_after(const std::string& text, const std::string& marker) {
    lines block;
    std::istringstream in(text.substr(text.find(marker) + marker.size()));
    std::string line;
    std::getline(in, line); // the rest of the marker's line
    while (std::getline(in, line) && line.empty()) {
    }
    do {
        if (!line.empty() && line.rfind("    ", 0) != 0) break;
        block.push_back(line.empty() ? line : line.substr(4));
    } while (std::getline(in, line));
    while (!block.empty() && block.back().empty()) block.pop_back();
    return block;
}

TEST(Readme, TheFirstFiveMinutesRunAsWritten) {
    VEXO_E2E_WORKSPACE(w);
    const std::string section = first_five_minutes();
    ASSERT_FALSE(section.empty()) << "the README opens with its first five minutes";
    // As make run leaves it: the sample configuration beside the program.
    w.write("vexoconfig.txt", temp_dir::read(source_path("data/vexoconfig.txt")));

    const lines script = block_after(section, "the tests run this very line");
    ASSERT_EQ(script.size(), 1u);
    std::vector<std::string> arguments = words(script[0]);
    ASSERT_GT(arguments.size(), 1u);
    ASSERT_EQ(arguments[0], "./build/vexo");
    arguments.erase(arguments.begin());
    const run_result r = w.run(arguments);
    EXPECT_EQ(r.status, 0) << describe(r);
    lines printed;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);) printed.push_back(line);
    while (!printed.empty() && printed.back().empty()) printed.pop_back();
    EXPECT_EQ(printed, block_after(section, "prints what the LCD shows at the end:"));

    // The keys of steps 1 to 4 in a window, and then OFF: the next run finds the program.
    const std::map<std::string, std::string> window = {{"SDL_VIDEODRIVER", "dummy"}};
    for (const std::string& keys :
         {std::string("D100{return}{cls}E100{return}3E410618110003CDEEBFC9{cls}G100{return}{off}"),
          std::string("D100{return}")}) {
        const run_result run =
            w.run({"-pace=no", "-frames=300", "-lcd_text=screen.txt", "-keys=" + keys}, window);
        EXPECT_EQ(run.status, 0) << describe(run);
    }
    ASSERT_FALSE(w.screen().empty());
    EXPECT_EQ(w.screen()[0], "0100 : 3E 41 06 18  >A.\u25aa");
    EXPECT_TRUE(w.exists("xdg-data/vexo/ram-g850.hex"));

    // Step 5 says what the program says.
    const std::string says = "`loaded 0100-0140 (65 bytes) from examples/greeting.hex; type G100 to run it`";
    EXPECT_NE(section.find(says), std::string::npos);
    std::filesystem::create_directories(w.dir().path() / "examples");
    w.write("examples/greeting.hex", temp_dir::read(source_path("examples/greeting.hex")));
    const run_result loaded = w.run({"-pace=no", "-frames=5", "examples/greeting.hex"}, window);
    EXPECT_EQ(loaded.status, 0) << describe(loaded);
    EXPECT_NE(loaded.err.find("vexo: " + says.substr(1, says.size() - 2) + "\n"), std::string::npos)
        << loaded.err;
}

} // namespace
} // namespace vexo::e2e
