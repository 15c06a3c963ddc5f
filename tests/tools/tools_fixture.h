#pragma once
// Start-up state for tool tests, a scratch directory, and a scripted typist.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/machine.h"

namespace vexo {

// The key code of an emulated key name ("a", "1", "return", "shift", "menu" ...), or -1.
int tool_test_key(std::string_view name);

// The tests of tools that read typed keys run on the program's machine, reset for every test; the
// others run on a machine of the test's own.
class ToolsFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A scratch directory, made the current one for the test: typed names are relative to it.
    const std::filesystem::path& temp_dir() const { return dir_; }
    // Queues keys the way a user types them: text and {name}, {+name}, {-name}, {wait N}.
    static void type(std::string_view keys);
    // Lets go of every key and forgets what was still queued, between cases of one test.
    static void reset_keys();
    // Keys that open the system menu and close it again at once: the menu keeps the screen it
    // opened over, which snapshot() then reads.
    static constexpr const char* take_snapshot = "{menu}{cls}";
    // A fresh machine, bound, apart from the program's one.
    static std::unique_ptr<machine> own_machine();
    // The text rows on the machine's LCD now, without trailing blanks.
    static std::vector<std::string> screen(const machine& m);
    static std::vector<std::string> screen() { return screen(program_machine); }
    // The text rows of the screen the machine's last system menu opened over.
    static std::vector<std::string> snapshot(machine& m);
    static std::vector<std::string> snapshot() { return snapshot(program_machine); }
    // The machine's configuration selects the model; the tools still read it from the program's
    // settings, which get the model's values as well.
    static void use_model(machine& m, int model_index);
    // Writes a file in the scratch directory and returns its path.
    std::filesystem::path write_file(const std::string& name, const std::string& content) const;

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};

} // namespace vexo
