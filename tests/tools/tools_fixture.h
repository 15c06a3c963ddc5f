#pragma once
// Start-up state for tool tests, a scratch directory, and a scripted typist.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace vexo {

// The key code of an emulated key name ("a", "1", "return", "shift", "menu" ...), or -1.
int tool_test_key(std::string_view name);

// Each test works on a machine of its own, m, fresh and bound, a PC-G850, with the host's input
// queue empty; the keys it types reach m through the drivers.
class ToolsFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A scratch directory, made the current one for the test: typed names are relative to it.
    const std::filesystem::path& temp_dir() const { return dir_; }
    // Queues keys the way a user types them: text and {name}, {+name}, {-name}, {wait N}.
    static void type(std::string_view keys);
    // Lets go of m's keys and forgets what was still queued, between cases of one test.
    void reset_keys();
    // Keys that open the system menu and close it again at once: the menu keeps the screen it
    // opened over, which snapshot() then reads.
    static constexpr const char* take_snapshot = "{menu}{cls}";
    // A fresh machine, bound, beside m.
    static std::unique_ptr<machine> own_machine();
    // The text rows on the machine's LCD now, without trailing blanks.
    static std::vector<std::string> screen(const machine& other);
    std::vector<std::string> screen() const { return screen(m); }
    // The text rows of the screen the machine's last system menu opened over.
    static std::vector<std::string> snapshot(machine& other);
    std::vector<std::string> snapshot() { return snapshot(m); }
    // The machine's configuration selects the model.
    static void use_model(machine& other, int model_index);
    void use_model(int model_index) { use_model(m, model_index); }
    // Writes a file in the scratch directory and returns its path.
    std::filesystem::path write_file(const std::string& name, const std::string& content) const;

    machine m;

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};

} // namespace vexo
