// The Z80 instruction exerciser on the core, with the ROM windows write-protected as always.
// The programs are found in VEXO_EXERCISER_DIR, else in VEXO_SHARED/z80-exerciser (CTest sets
// VEXO_SHARED), else in ../shared/z80-exerciser beside the source tree; without them the tests
// are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../bench/cpm_program.h"

namespace vexo {
namespace {

std::string exerciser_file(const std::string& name) {
    namespace fs = std::filesystem;
    std::vector<fs::path> places;
    if (const char* dir = std::getenv("VEXO_EXERCISER_DIR")) places.emplace_back(dir);
    if (const char* shared = std::getenv("VEXO_SHARED")) places.push_back(fs::path(shared) / "z80-exerciser");
    if (const char* source = std::getenv("VEXO_SOURCE"))
        places.push_back(fs::path(source) / ".." / "shared" / "z80-exerciser");
    places.push_back(fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "shared" / "z80-exerciser");
    for (const fs::path& p : places) {
        std::error_code error;
        if (fs::is_regular_file(p / name, error)) return (p / name).string();
    }
    return {};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n')
            lines.push_back(line), line.clear();
        else if (c != '\r')
            line += c;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

cpm::outcome run_exerciser(const std::string& path) {
    std::vector<uint8_t> program = cpm::read_file(path);
    EXPECT_FALSE(program.empty()) << path;
    cpm::load(program);
    cpm::current.echo = true; // the exerciser's report goes into the test log as it runs
    cpm::outcome result = cpm::run(100'000'000'000ull, false);
    std::printf("\n(%llu T-states)\n", static_cast<unsigned long long>(result.tstates));
    std::fflush(stdout);
    return result;
}

// Missing exerciser files skip the test on a developer's machine; in CI (CI set) they are a
// failure, so that a check that never ran is never taken for one that passed.
#define SKIP_OR_FAIL_WITHOUT(path, name)                                                                     \
    if ((path).empty()) {                                                                                    \
        if (std::getenv("CI") != nullptr) FAIL() << name " not found (set VEXO_EXERCISER_DIR or VEXO_SHARED)"; \
        GTEST_SKIP() << name " not found (set VEXO_EXERCISER_DIR or VEXO_SHARED): skipped";                  \
    }

TEST(Exerciser, PreliminaryTestsComplete) {
    std::string path = exerciser_file("prelim.com");
    SKIP_OR_FAIL_WITHOUT(path, "prelim.com");
    cpm::outcome result = run_exerciser(path);
    EXPECT_TRUE(result.finished);
    EXPECT_NE(cpm::current.output.find("Preliminary tests complete"), std::string::npos)
        << cpm::current.output;
}

// Two groups differ from the silicon the expected CRCs were taken on, by this system's rules for
// DAA's half-carry after a subtraction and for DD/FD before opcodes without HL; their CRCs are
// those of a core with exactly these rules. Every other group must pass.
TEST(Exerciser, DocumentedInstructionsPassWithTheTwoKnownDifferences) {
    std::string path = exerciser_file("zexdoc.cim");
    SKIP_OR_FAIL_WITHOUT(path, "zexdoc.cim");
    cpm::outcome result = run_exerciser(path);
    EXPECT_TRUE(result.finished);
    const std::vector<std::string> expected_errors = {
        "<daa,cpl,scf,ccf>.............  ERROR **** crc expected:9b4ba675 found:998e27b6",
        "ld <bcdexya>,<bcdexya>........  ERROR **** crc expected:478ba36b found:8088c9d9",
    };
    int ok = 0;
    std::vector<std::string> errors;
    for (const std::string& line : lines_of(cpm::current.output)) {
        if (line.size() > 4 && line.compare(line.size() - 4, 4, "  OK") == 0)
            ++ok;
        else if (line.find("ERROR") != std::string::npos)
            errors.push_back(line);
    }
    EXPECT_EQ(ok, 65);
    EXPECT_EQ(errors, expected_errors);
    EXPECT_NE(cpm::current.output.find("Tests complete"), std::string::npos);
}

} // namespace
} // namespace vexo
