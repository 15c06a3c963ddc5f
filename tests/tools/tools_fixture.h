#pragma once
// Start-up state for tool tests, a scratch directory, and a scripted typist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vexo {

// The key code of an emulated key name ("a", "1", "return", "shift", "menu" ...), or -1.
int tool_test_key(std::string_view name);

class ToolsFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& temp_dir() const { return dir_; }
    // Queues keys the way a user types them: text and {name}, {+name}, {-name}, {wait N}.
    static void type(std::string_view keys);
    // Writes a file in the scratch directory and returns its path.
    std::filesystem::path write_file(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path dir_;
};

} // namespace vexo
