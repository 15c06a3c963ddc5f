/*
 * Checks that the shipped sample configuration, the usage text and the README agree with the
 * setting catalogue, and that the defaults they show are the ones in force. The sample is read
 * from the source tree named by VEXO_SOURCE; configured_with turns a text into a configuration,
 * and observed flattens that into strings so two configurations compare in one assertion. The
 * catalogue is the common reference: its entries are looked up in the three texts, and their shown
 * defaults are rebuilt from the fallback values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/config_names.h"
#include "config/help.h"
#include "machine/machine.h"
#include "frontends/sdl/run_end.h"
#include "config/settings.h"
#include "support/temp_dir.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/program.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// Gives an empty string both when VEXO_SOURCE is unset and when the file cannot be opened; callers
// skip on either.
std::string sample_text() {
    const char* source = std::getenv("VEXO_SOURCE");
    if (!source) return {};
    std::ifstream in(std::string(source) + "/data/vexoconfig.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything a setting can change, side by side.
std::vector<std::string> observed(const configuration& c) {
    // The order of the values is the same for every call, so a mismatch at one index points to one
    // setting. Warnings, entries and the host key map are left out and need assertions of their
    // own.
    const settings_state& s = c.settings;
    std::vector<std::string> v;
    for (int value : {s.machine.debug, s.machine.refresh, s.machine.serial_test, s.jiskey, s.software_key, int(s.machine.rom_present),
                      s.machine.model->index, s.machine.emulate_iocs, s.machine.lcd_scales, s.machine.clock_hz, s.zoom, int(s.lcd_back),
                      int(s.lcd_off), int(s.lcd_on), s.close_as_off, s.machine.file_filter})
        v.push_back(std::to_string(value));
    for (const std::string* text : {&s.sio_in, &s.sio_out, &s.ram_path, &s.rom_dir}) v.push_back(*text);
    const run_options_state& r = c.run_options;
    // Of the script just the length is compared, not its contents.
    for (uint64_t value : {uint64_t{s.pace}, uint64_t{r.headless}, r.frame_limit, uint64_t(r.key_gap),
                           uint64_t{c.script.size()}})
        v.push_back(std::to_string(value));
    v.push_back(r.screenshot_path);
    v.push_back(r.lcd_text_path);
    return v;
}

// The configuration the text alone gives, read for a machine of its own.
configuration configured_with(const std::string& text, const temp_dir& dir) {
    configuration c;
    // A machine holds its memory as an array member, so it goes on the heap rather than the stack.
    // It ends with this call.
    const auto m = std::make_unique<machine>();
    // With the program name as sole argument, no command-line option can override what the text
    // sets.
    const char* argv[] = {"vexo", nullptr};
    read_configuration(c, *m, 1, argv, dir.write("vexoconfig.txt", text));
    return c;
}

TEST(SampleConfig, KeepsEveryDefaultButBindsCapsLockTheMenuTheStateKeysAndTheMachineSwitch) {
    const std::string sample = sample_text();
    if (sample.empty()) GTEST_SKIP() << "VEXO_SOURCE is set by ctest";
    temp_dir dir;
    const configuration unconfigured = configured_with("", dir);
    const std::vector<std::string> defaults = observed(unconfigured);
    const auto& default_map = unconfigured.host_key_map;

    const configuration sampled = configured_with(sample, dir);
    EXPECT_EQ(observed(sampled), defaults);
    EXPECT_EQ(sampled.warnings, std::vector<std::string>{});
    // An assertion that ends the test, because the lines below index entries 0 to 4.
    ASSERT_EQ(sampled.entries.size(), 5u);
    EXPECT_STREQ(sampled.entries[0].key.data(), "capslock");
    EXPECT_STREQ(sampled.entries[1].key.data(), "menu"); // F12, as without the file
    EXPECT_STREQ(sampled.entries[2].key.data(), "save_state");
    EXPECT_STREQ(sampled.entries[3].key.data(), "load_state");
    EXPECT_STREQ(sampled.entries[4].key.data(), "switch_machine"); // F10, as without the file
    // Starting from the default map means that a binding changed by the sample but not listed here
    // fails the comparison.
    auto expected_map = default_map;
    expected_map[0] = sampled.host_key_map[0]; // where the unbound keys went
    expected_map[301] = 27;                    // host Caps Lock presses the emulated capslock key
    expected_map[286] = key_save_state;        // F5
    expected_map[290] = key_load_state;        // F9
    EXPECT_EQ(sampled.host_key_map, expected_map);
    EXPECT_EQ(sampled.host_key_map[319], 3072) << "the Menu key still opens the system menu";

    // Each setting is shown as "# name default"; those lines, switched on, change nothing.
    std::istringstream lines(sample);
    std::string uncommented;
    std::vector<std::string> documented;
    for (std::string line; std::getline(lines, line);) {
        // Active lines, such as the five bindings, lack the "# " prefix and are passed over, so
        // the second configuration is built from the shown defaults alone.
        if (line.rfind("# ", 0) != 0) continue;
        const std::string rest = line.substr(2);
        // An indented comment line "#     text" leaves "    text", whose first space is at 0, so
        // its name is empty and matches no setting. A name with no default after it has no space,
        // and the whole rest is taken.
        const std::string name = rest.substr(0, rest.find(' '));
        for (const setting_entry& setting : setting_catalogue)
            if (name == setting.name) {
                documented.push_back(name);
                uncommented += rest + "\n";
            }
    }
    // A setting missing from the sample makes the count too low, one shown twice makes it too
    // high.
    EXPECT_EQ(documented.size(), setting_catalogue.size()) << uncommented;
    const configuration switched_on = configured_with(uncommented, dir);
    EXPECT_EQ(observed(switched_on), defaults) << uncommented;
    EXPECT_EQ(switched_on.warnings, std::vector<std::string>{}) << "the defaults shown are values taken";
}

// The sample file comments each setting as the catalogue does: "# name default", then the
// comment's lines indented.
TEST(SampleConfig, CommentsEachSettingAsTheCatalogue) {
    const std::string sample = sample_text();
    if (sample.empty()) GTEST_SKIP() << "VEXO_SOURCE is set by ctest";
    for (const setting_entry& s : setting_catalogue) {
        SCOPED_TRACE(s.name);
        // The leading newline ties the match to the start of a line, so a block needs a line
        // before it. A two-line comment gives "\n# name default\n#     first\n#     second\n\n",
        // the last newline demanding a blank line after the block.
        std::string block = "\n# " + std::string(s.name);
        // A default that varies, or an empty one, leaves the name alone on its line.
        if (!s.default_varies && *s.shown) block.append(" ").append(s.shown);
        block += "\n";
        std::istringstream lines(s.sample);
        for (std::string line; std::getline(lines, line);) block += "#     " + line + "\n";
        block += "\n";
        EXPECT_NE(sample.find(block), std::string::npos) << block;
    }
}

// What --help and the sample file show as a default is the default the setting takes.
TEST(SampleConfig, ShownDefaultsAreTheDefaults) {
    for (const setting_entry& s : setting_catalogue) {
        SCOPED_TRACE(s.name);
        // Stays empty for paths and texts, so these must show no default at all.
        std::string expected;
        switch (s.kind) {
        case setting_kind::yes_no: expected = s.default_varies ? "yes/no" : s.fallback ? "yes" : "no"; break;
        case setting_kind::integer: expected = std::to_string(s.fallback); break;
        case setting_kind::hex: {
            char text[16];
            // Six upper-case digits padded with zeros: a fallback of 255 must be shown as 0000FF.
            std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(s.fallback));
            expected = text;
            break;
        }
        case setting_kind::machine:
            // The loop runs on after a match, so if several names share the value the last one is
            // expected.
            for (const config_name& m : machine_names)
                if (m.value == s.fallback) expected = m.name;
            break;
        case setting_kind::path:
        case setting_kind::text: EXPECT_EQ(s.fallback, 0); break;
        }
        EXPECT_EQ(s.shown, expected);
    }
}

// The usage, the sample file and the README describe the same settings.
TEST(SampleConfig, HelpSampleAndReadmeListTheSameSettings) {
    const std::string usage = usage_text();
    // The newline and two spaces before the name and the space after it keep a name from matching
    // inside a longer one. This half needs no source tree, so it runs before the skip.
    for (const setting_entry& s : setting_catalogue)
        EXPECT_NE(usage.find("\n  " + std::string(s.name) + " "), std::string::npos) << s.name;

    const char* source = std::getenv("VEXO_SOURCE");
    if (!source) GTEST_SKIP() << "VEXO_SOURCE is set by ctest";
    // An unreadable README gives an empty text and fails for the settings below instead of
    // skipping.
    std::ifstream in(std::string(source) + "/README.md", std::ios::binary);
    std::stringstream readme;
    readme << in.rdbuf();
    for (const setting_entry& s : setting_catalogue)
        EXPECT_NE(readme.str().find("| `" + std::string(s.name) + "` |"), std::string::npos) << s.name;
}

} // namespace
} // namespace vexo
