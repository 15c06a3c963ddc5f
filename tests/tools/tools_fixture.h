#pragma once
// Start-up state for tool tests, a scratch directory, and a scripted typist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vexo {

class ToolsFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& temp_dir() const { return dir_; }
    // Writes a file in the scratch directory and returns its path.
    std::filesystem::path write_file(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path dir_;
};

} // namespace vexo
