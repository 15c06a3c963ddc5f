/*
 * Checks how the command line and the configuration file turn into the settings of a run and of an
 * emulated machine, down to the exact wording of the messages. The fixture writes a file into a
 * temporary directory, gives its path and an argument list to read_configuration, then passes the
 * settings read to configure_machine, so a test can look at conf, at m or at both. conf and m stay
 * the same two objects through a test, and reset() puts them back to their starting state between
 * cases. The tests outside the fixture call the argument reader, the name suggestions, the key
 * tables and the quoting of message text directly, with no file and no machine.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "config/config_names.h"
#include "machine/machine.h"
#include "base/model.h"
#include "config/settings.h"
#include "support/temp_dir.h"
#include "cpu/trace.h"
#include "cpu/z80.h"
#include "frontends/sdl/input.h"
#include "frontends/sdl/load_config.h"
#include "frontends/sdl/program.h"
#include "frontends/sdl/run_end.h"
#include "base/keys.h"
#include "hw/lcd.h"
#include "hw/sio.h"
#include "platform/platform.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// Each test reads a configuration of its own into conf, for a machine of its own, m.
class Config : public ::testing::Test {
  protected:
    // Assigns new values into the existing conf and m rather than making new objects, so
    // references a test has taken, such as a reference to conf.host_key_map, stay valid. The
    // temporary directory is not touched: files written by an earlier case are still there
    // afterwards.
    void reset() {
        conf = {};
        m = machine{};
        // The assignment above leaves a machine that has not been initialised, so this has to
        // follow it.
        machine_init(m);
    }

    // Runs the configuration with this file content and these arguments.
    int configure(std::string_view file_content, std::vector<std::string> arguments = {}) {
        // The file has the same name at each call, so a test can work out the path that messages
        // will show with dir.file("vexoconfig.txt"). The content is a string_view and carries its
        // length, which lets a test write NUL bytes.
        return run(dir.write("vexoconfig.txt", file_content), std::move(arguments));
    }
    // Passes a path that nothing here writes to, so the settings can come from the arguments
    // alone.
    int configure_without_file(std::vector<std::string> arguments = {}) {
        return run(dir.file("absent.txt"), std::move(arguments));
    }
    // Builds what main would receive and takes the configuration through both stages: reading into
    // conf, then applying to m. The result is the number of entries collected, settings with
    // unknown names included. The second stage runs even if the first one reported an error, so
    // tests of refused runs also go through configure_machine.
    int run(const std::string& path, std::vector<std::string> arguments) {
        // The program name has to be in place before the pointers below are taken: inserting into
        // the vector later would move the strings and leave argv dangling.
        arguments.insert(arguments.begin(), "vexo");
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        // As with main, argv ends in a null pointer that the count does not include; the count
        // passed below is arguments.size(), not argv.size().
        argv.push_back(nullptr);
        const int count = read_configuration(conf, m, static_cast<int>(arguments.size()), argv.data(), path);
        configure_machine(m, conf.settings);
        return count;
    }

    // Copies name and value as C strings, so each is compared up to its first NUL and what lies
    // behind that in the entry's buffer plays no part.
    std::vector<std::pair<std::string, std::string>> entries() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const config_entry& e : conf.entries) out.emplace_back(e.key.data(), e.value.data());
        return out;
    }

    temp_dir dir;
    configuration conf;
    // Must be declared before m, because members are initialised in the order of their declaration
    // and m is bound to *owned.
    std::unique_ptr<machine> owned = std::make_unique<machine>();
    machine& m = *owned;
};

using entry_list = std::vector<std::pair<std::string, std::string>>;

TEST_F(Config, CollectsArgumentsFirstThenFileLines) {
    const char* file = "# a comment line\n"
                       "\n"
                       "   \t\n"
                       "  rom_dir   ~/roms   # my roms\n"
                       "machine\tg815\r\n"
                       "lcd_on\n"
                       "rom_dir=x\n"
                       "\t#indented comment\n"
                       "\r\n"
                       "ram_path /a b/c.txt\t \n";
    // Three arguments and five file lines make the 8. "prog.txt" and "7000" do not begin with "-"
    // and "-verbose" has no "=", so none of them becomes an entry. An argument is split at its
    // first "=", which leaves "a=b c" whole as a value. A file line is split at blanks, so
    // "rom_dir=x" is a name with an empty value.
    EXPECT_EQ(configure(file, {"-zoom=4", "prog.txt", "-verbose", "-sio_in=a=b c", "-=odd", "7000"}), 8);
    EXPECT_EQ(entries(), (entry_list{{"zoom", "4"},
                                     {"sio_in", "a=b c"},
                                     {"", "odd"},
                                     {"rom_dir", "~/roms"},
                                     {"machine", "g815"},
                                     {"lcd_on", ""},
                                     {"rom_dir=x", ""},
                                     {"ram_path", "/a b/c.txt"}}));
    // Entries from the command line carry -1 for their line. File lines count from 1 and include
    // blank lines and comments: rom_dir stands after one comment and two blank lines, hence 4.
    EXPECT_EQ(conf.entries[0].line, -1);
    EXPECT_EQ(conf.entries[3].line, 4);
}

// What is read stays in the configuration read: the program's own settings, run options, key
// map, typed keys and configuration are as they were.
TEST_F(Config, ReadingLeavesTheProgramsStateAlone) {
    // These are copies of the program-wide state, taken before the read so that a write to it by
    // mistake shows up in the comparisons at the end.
    const settings_state settings_before = settings;
    const run_options_state run_before = run_options;
    const std::size_t typed_before = input.script.size();
    const auto map_before = input.host_key_map;
    const std::size_t entries_before = config.entries.size();
    // Three file lines and three arguments, 6 entries. The values differ from the defaults that
    // other tests expect, such as zoom 5 against 3, so the checks on conf show that the read did
    // take effect.
    EXPECT_EQ(configure("machine e200\nzoom 5\noff escape\n", {"-headless=yes", "-keys=ab", "-frames=9"}), 6);
    EXPECT_EQ(conf.settings.machine.model->index, model_e200);
    EXPECT_EQ(conf.settings.zoom, 5);
    EXPECT_TRUE(conf.run_options.headless);
    EXPECT_EQ(conf.run_options.frame_limit, 9u);
    EXPECT_EQ(conf.script.size(), 6u) << "two keys, each pressed, held and let go";
    EXPECT_EQ(conf.host_key_map[27], key_off);

    EXPECT_EQ(settings.machine.model->index, settings_before.machine.model->index);
    EXPECT_EQ(settings.zoom, settings_before.zoom);
    EXPECT_EQ(run_options.headless, run_before.headless);
    EXPECT_EQ(run_options.frame_limit, run_before.frame_limit);
    EXPECT_EQ(input.script.size(), typed_before);
    EXPECT_EQ(input.host_key_map, map_before);
    EXPECT_EQ(config.entries.size(), entries_before);
}

TEST_F(Config, NoFileAndNoSettingsFindsNothing) {
    // Neither word is an entry: one is the program file, the other has no "=". With 0 entries the
    // settings still get their defaults, the model G850 and zoom 3.
    EXPECT_EQ(configure_without_file({"prog.txt", "-notasetting"}), 0);
    EXPECT_EQ(conf.settings.machine.model->index, model_g850);
    EXPECT_EQ(conf.settings.zoom, 3);
}

// A line is read whole: a comment stays a comment however long (its tail is never a line of its
// own), and a value longer than the command line's limit is refused, never cut.
TEST_F(Config, LongLinesAreReadWhole) {
    struct case_ {
        const char* name;
        std::string file;
        int zoom, refresh;
        std::string refused; // the message of the refused setting, if any
    };
    // As long as a value may be. The cases use it as it stands, which is accepted, and with one
    // more character, which is refused.
    const std::string long_path(config_value_limit, 'p');
    const case_ cases[] = {
        {"a long comment with a setting in its tail", "#" + std::string(158, 'x') + "zoom 1\nrefresh 45\n", 3,
         45, ""},
        {"a long comment, CR LF line ends", "#" + std::string(300, '#') + " zoom 1\r\nrefresh 45\r\n", 3, 45,
         ""},
        {"a comment of 100,000 characters", "#" + std::string(100000, 'z') + "\nrefresh 45\n", 3, 45, ""},
        {"a setting with a long comment after it", "zoom 5 # " + std::string(300, 'c') + "\nrefresh 45\n", 5,
         45, ""},
        {"blanks, then a setting far out", std::string(200, ' ') + "zoom 5\nrefresh 45\n", 5, 45, ""},
        {"a value as long as the limit", "ram_path " + long_path + "\nrefresh 45\n", 3, 45, ""},
        {"a value one longer", "ram_path " + long_path + "q\r\nrefresh 45\n", 3, 45,
         "ram_path: the value on line 1 of FILE is longer than 259 characters"},
        {"no line end at the end", "refresh 45\nzoom 5", 5, 45, ""},
    };
    // There is no reset() in this loop, so a read has to start from the defaults by itself: the
    // value as long as the limit expects zoom 3 right after a case that read zoom 5, and the last
    // case expects no refusal right after one that had one.
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.write("vexoconfig.txt", c.file);
        run(file, {});
        EXPECT_EQ(conf.settings.zoom, c.zoom);
        EXPECT_EQ(conf.settings.machine.refresh, c.refresh);
        if (c.refused.empty()) {
            // front() on an empty list would be undefined, but the streamed text is evaluated only
            // when the check fails, and then the list has a first element.
            EXPECT_TRUE(conf.refused.empty()) << conf.refused.front().message;
        } else {
            // ASSERT rather than EXPECT, because the next lines index refused[0], which must not
            // happen on an empty list.
            ASSERT_EQ(conf.refused.size(), 1u);
            std::string expected = c.refused;
            // The path of the temporary file is known only at run time, so the table holds the
            // word FILE and its 4 characters are replaced here.
            expected.replace(expected.find("FILE"), 4, file);
            EXPECT_EQ(conf.refused[0].message, expected);
            EXPECT_EQ(conf.settings.ram_path, "") << "the setting keeps its default";
        }
        // Line numbers count the file's lines.
        EXPECT_EQ(conf.entries.back().line, 2);
    }
    // The loop does not look at ram_path after a good read; this shows that a value of the
    // greatest length arrives complete and not merely without a refusal.
    run(dir.write("vexoconfig.txt", "ram_path " + long_path + "\n"), {});
    EXPECT_EQ(conf.settings.ram_path, long_path);
}

// Each source holds 255 entries: the command line's do not use up the file's share, and the
// first setting dropped from a source is said.
TEST_F(Config, EachSourceHolds255Entries) {
    std::string file;
    for (int i = 0; i < 254; ++i) file += "filler" + std::to_string(i) + " 1\n";
    file += "refresh 45\n"; // the file's 255th entry
    file += "zoom 5\n";     // its 256th: dropped, and said
    EXPECT_EQ(configure(file.c_str(), {"-a=1", "-b=1", "-c=1", "-d=1", "-e=1", "-f=1"}), 261);
    EXPECT_EQ(conf.settings.machine.refresh, 45);
    EXPECT_EQ(conf.settings.zoom, 3);
    // Counts the matches instead of searching for one, so that a message repeated for further
    // dropped lines would fail too. The search is for a part of the text, as the warning also
    // holds other words, and the filler lines bring warnings of their own.
    const auto said = std::count_if(conf.warnings.begin(), conf.warnings.end(), [](const std::string& w) {
        return w.find("line 256: more than 255 settings in the file; zoom and the lines after it are not "
                      "read") != std::string::npos;
    });
    EXPECT_EQ(said, 1);

    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) many.push_back("-k" + std::to_string(i) + "=1");
    // The names run from k0 to k299. The first 255, up to k254, are kept, so the warning below
    // names k255; the one file line brings the total to 256.
    EXPECT_EQ(configure("refresh 45\n", many), 256);
    EXPECT_EQ(conf.settings.machine.refresh, 45) << "the file's setting is read after a full command line";
    EXPECT_NE(
        std::find(conf.warnings.begin(), conf.warnings.end(),
                  "more than 255 settings on the command line; -k255 and the ones after it are not read"),
        conf.warnings.end());
}

TEST_F(Config, OverlongNamesAreCutAndOverlongValuesRefused) {
    // 40 characters against the 31 that are kept of a name, and below it 300 against the 259
    // allowed for a value.
    const std::string long_name = std::string(40, 'n');
    const std::string long_value = std::string(300, 'v');
    configure((long_name + " " + long_value + "\n").c_str(), {"-" + long_name + "=" + long_value});
    // The file line is one entry, refused whole.
    ASSERT_EQ(conf.entries.size(), 2u);
    for (int i : {0, 1}) EXPECT_EQ(std::string(conf.entries[i].key.data()), std::string(31, 'n'));
    // The two sources give different reasons for the same excess: an argument is refused for its
    // value, a file line for the length of the line. In both cases the entry stays in the list
    // with its cut name and an empty value.
    EXPECT_EQ(conf.entries[0].refused, config_refusal::value_too_long);
    EXPECT_EQ(conf.entries[1].refused, config_refusal::line_too_long);
    for (int i : {0, 1}) EXPECT_STREQ(conf.entries[i].value.data(), "") << "nothing cut is kept";
    EXPECT_TRUE(conf.refused.empty()) << "no setting has that name";
}

// A value is used whole or not at all: one that would be cut keeps the setting's default.
TEST_F(Config, LongValuesAreTakenWholeOrRefused) {
    // Gives a path of exactly the length asked for, with the slash counted in. The length must be
    // at least 1: for 0 the subtraction would wrap round to a huge size.
    auto text = [](std::size_t length) { return "/" + std::string(length - 1, 'p'); };
    const std::string too_long = "the value is longer than 259 characters";
    struct long_case {
        const char* name;
        std::string file;
        std::vector<std::string> arguments;
        const char* setting;
        std::string value;   // what config_text gives with the fallback "(default)"
        std::string refusal; // the one message, after the setting's name; "" for none
        // Read only for cases whose refusal is "line"; the others leave it at 0.
        int line_of_refusal = 0;
    } cases[] = {
        {"argument of 259 characters", "", {"-ram_path=" + text(259)}, "ram_path", text(259), ""},
        {"argument of 260 characters", "", {"-ram_path=" + text(260)}, "ram_path", "(default)", too_long},
        {"a refused argument lets no file line through",
         "ram_path /r\n",
         {"-ram_path=" + text(260)},
         "ram_path",
         "(default)",
         too_long},
        {"file value of 148 characters", "screenshot " + text(148) + "\n", {}, "screenshot", text(148), ""},
        {"file line of 159 characters before its line end",
         "rom_dir " + text(151) + "\n",
         {},
         "rom_dir",
         text(151),
         ""},
        {"the same with a CR LF line end", "rom_dir " + text(151) + "\r\n", {}, "rom_dir", text(151), ""},
        {"the same at the end of the file", "rom_dir " + text(151), {}, "rom_dir", text(151), ""},
        {"file value of 259 characters", "rom_dir " + text(259) + "\n", {}, "rom_dir", text(259), ""},
        {"file value of 260 characters",
         "zoom 4\nrom_dir " + text(260) + "\nzoom 5\n",
         {},
         "rom_dir",
         "(default)",
         "line",
         2},
        {"file value of 260 characters at the end of the file",
         "rom_dir " + text(260),
         {},
         "rom_dir",
         "(default)",
         "line",
         1},
        {"lines are counted whole",
         std::string(400, 'x') + "\nsio_in " + text(260) + "\n",
         {},
         "sio_in",
         "(default)",
         "line",
         2},
        {"a long comment after a value leaves the value alone",
         "lcd_on 000000 # " + std::string(300, 'c') + "\n",
         {},
         "lcd_on",
         "000000",
         ""},
        {"yes/no value of 200 characters: whole, and then not understood",
         "",
         {"-debug=" + std::string(200, 'y')},
         "debug",
         "(default)",
         ""},
        {"yes/no value of 300 characters",
         "",
         {"-debug=" + std::string(300, 'y')},
         "debug",
         "(default)",
         too_long},
        {"key binding of 300 characters",
         "off escape\n",
         {"-off=" + std::string(300, 'e')},
         "off",
         "(default)",
         too_long},
        {"a setting no one reads is not reported", "", {"-nosuch=" + text(300)}, "nosuch", "(default)", ""},
        {"a long line of no setting is not reported",
         std::string(300, 'x') + "\n",
         {},
         "zoom",
         "(default)",
         ""},
    };
    // Entries are looked up by the first of their name, and a refused one still counts as the
    // first. That is why a refused -ram_path hides the valid "ram_path /r" of the file and the
    // fallback is expected instead of /r.
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const std::string file = dir.write("vexoconfig.txt", c.file);
        run(file, c.arguments);
        std::vector<std::string> expected;
        // "line" stands for the longer message that names the line and the file. It is put
        // together here because the path of the file is not known in the table.
        if (c.refusal == "line")
            expected.push_back(std::string(c.setting) + ": the value on line " +
                               std::to_string(c.line_of_refusal) + " of " + file + " is longer than 259 characters");
        else if (!c.refusal.empty())
            expected.push_back(std::string(c.setting) + ": " + c.refusal);
        std::vector<std::string> messages;
        for (const refused_setting& r : conf.refused) messages.push_back(r.message);
        // Compares the whole list, so a refusal too many fails as much as a missing one. This
        // covers the names that are no settings: -nosuch with 300 characters must leave the list
        // empty.
        EXPECT_EQ(messages, expected);
        // The fallback is expected for a refused value and also for one that was read whole but
        // not understood, such as debug with 200 letters y. An empty refusal column therefore does
        // not mean that the value was accepted.
        EXPECT_EQ(config_text(conf, c.setting, "(default)"), c.value);
        if (!expected.empty()) {
            // Checked after the config_text call above, which looks the same setting up once more
            // and must not add a second refusal.
            EXPECT_EQ(conf.refused.size(), 1u) << "each refused setting once, however often it is read";
        }
    }
}

TEST_F(Config, RefusedValuesLeaveTheirSettingsAtTheirDefaults) {
    // Taken from the new conf before anything is read, so these are the default bindings.
    const std::array<uint16_t, host_key_count> default_map = conf.host_key_map;
    // Each of the five settings gets a value that is too long. The machine argument begins with
    // the valid name g815 and goes over the limit by blanks alone, so a value cut or trimmed to
    // fit would select that model.
    configure("machine e200\noff escape\n" + std::string("zoom ") + std::string(260, '4') + "\n",
              {"-machine=g815" + std::string(300, ' '), "-off=" + std::string(300, 'e'),
               "-ram_path=" + std::string(260, 'r'), "-debug=" + std::string(300, 'y')});
    // The refused argument comes before the file's line for the same setting, so it wins the
    // lookup, and the result is the default model rather than e200 or g815.
    EXPECT_EQ(conf.settings.machine.model->index, model_g850) << "not the file's e200";
    EXPECT_EQ(conf.host_key_map[27], default_map[27]) << "escape stays unbound";
    EXPECT_EQ(conf.settings.ram_path, "");
    EXPECT_EQ(conf.settings.machine.debug, 0);
    EXPECT_EQ(conf.settings.zoom, 3) << "not a value cut from the file's";
    std::vector<std::string> names;
    for (const refused_setting& r : conf.refused) names.push_back(r.name);
    // The arguments came as machine, off, ram_path, debug. The list has another order because a
    // refusal is recorded when its setting is looked up.
    EXPECT_EQ(names, (std::vector<std::string>{"debug", "ram_path", "machine", "zoom", "off"}))
        << "in the order the settings are read";
}

TEST_F(Config, BinaryGarbageAsConfigurationFileIsHarmless) {
    // The seed is fixed and the sequence of mt19937 is laid down by the C++ standard, so the same
    // bytes are tried in each run and a failure can be repeated.
    std::mt19937 random(12345);
    std::string garbage(200000, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // NUL bytes end the text of a read but not the reading.
    EXPECT_LE(configure(garbage), 255);
    // Whatever names the noise happens to form, the limits of the settings must hold afterwards.
    // No arguments are passed, so the bound of 255 above is the file's share alone.
    EXPECT_GE(conf.settings.machine.refresh, 1);
    EXPECT_LE(conf.settings.machine.refresh, 360);
    EXPECT_GE(conf.settings.zoom, 1);
}

// The fallback passed in differs from the value expected of a successful read, so each check tells
// a parsed value from a default. The lookups take names that are no settings of the program, which
// lets the test use names of its own.
TEST_F(Config, LookupsReadValuesByTheirKind) {
    configure("number   -12abc\n"
              "letters  abc\n"
              "empty\n"
              "huge     99999999999\n"
              "tiny     -99999999999\n"
              "hex      ff\n"
              "prefixed 0x1F\n"
              "nothex   zz\n"
              "choice   YeS\n"
              "NUMBER   7\n");
    EXPECT_EQ(config_int(conf, "number", 5), -12);
    EXPECT_EQ(config_int(conf, "NuMbEr", 5), -12); // names ignore case, the first entry wins
    // Text without a leading number counts as 0 for config_int, while config_hex gives the
    // fallback for "zz" below. Only an empty or missing value gives the fallback for a decimal
    // number.
    EXPECT_EQ(config_int(conf, "letters", 5), 0);
    EXPECT_EQ(config_int(conf, "empty", 5), 5);
    EXPECT_EQ(config_int(conf, "missing", 5), 5);
    // A number beyond the range of int stops at the nearest end instead of wrapping round.
    EXPECT_EQ(config_int(conf, "huge", 5), INT_MAX);
    EXPECT_EQ(config_int(conf, "tiny", 5), INT_MIN);
    EXPECT_EQ(config_hex(conf, "hex", 5), 0xFF);
    EXPECT_EQ(config_hex(conf, "prefixed", 5), 0x1F);
    EXPECT_EQ(config_hex(conf, "nothex", 5), 5);
    EXPECT_EQ(config_hex(conf, "empty", 5), 5);
    EXPECT_EQ(config_choice(conf, "choice", yes_no_names, 7), 1);
    EXPECT_EQ(config_choice(conf, "letters", yes_no_names, 7), 7);
    EXPECT_EQ(config_choice(conf, "missing", yes_no_names, 7), 7);
    // An entry that is present but empty gives its empty text; the fallback is for a missing
    // entry. This differs from the number lookups, where an empty value does give the fallback.
    EXPECT_STREQ(config_text(conf, "empty", "x"), "");
    EXPECT_STREQ(config_text(conf, "missing", "x"), "x");
}

// A setting's value as the run holds it: in the settings, or in the machine's configuration.
using setting_reader = int (*)(const settings_state&);
// F is a pointer to a data member, and its type decides whether it is applied to the machine part
// or to the settings themselves. The choice must be made with if constexpr, since the branch not
// taken would not compile for that type. Each use gives a plain function that fits setting_reader,
// so members of both structures can stand in one table.
template <auto F> int held(const settings_state& s) {
    if constexpr (std::is_same_v<decltype(F), int machine_config::*>)
        return s.machine.*F;
    else
        return s.*F;
}
// The model is held as a pointer, which held cannot turn into an int, so its index is read
// instead: 0 for e200, 1 for g815 and 2 for the default g850.
int model_number(const settings_state& s) { return s.machine.model->index; }

TEST_F(Config, SettingsTakeTheirDefaultsAndClamps) {
    const std::string here = program_directory();
    struct setting_case {
        const char* name;
        const char* file;
        std::vector<std::string> arguments;
        // Chooses which setting the case looks at; the file and the arguments may set others as
        // well, as "iocs with rom" does.
        setting_reader field;
        int expected;
    } cases[] = {
        {"refresh default", "", {}, held<&machine_config::refresh>, 60},
        {"refresh 500", "refresh 500\n", {}, held<&machine_config::refresh>, 360},
        {"refresh 45", "refresh 45\n", {}, held<&machine_config::refresh>, 45},
        {"refresh 0", "refresh 0\n", {}, held<&machine_config::refresh>, 1},
        {"refresh -5", "refresh -5\n", {}, held<&machine_config::refresh>, 1},
        {"machine absent", "", {}, model_number, 2},
        {"machine G815", "machine G815\n", {}, model_number, 1},
        {"machine e200", "machine e200\n", {}, model_number, 0},
        {"machine g900", "machine g900\n", {}, model_number, 2},
        {"iocs without rom", "", {}, held<&machine_config::emulate_iocs>, 1},
        {"iocs with rom", "rom_dir /roms\n", {}, held<&machine_config::emulate_iocs>, 0},
        {"iocs no", "emulate_iocs no\n", {}, held<&machine_config::emulate_iocs>, 0},
        {"iocs yes with rom", "rom_dir /r\nemulate_iocs 1\n", {}, held<&machine_config::emulate_iocs>, 1},
        {"lcd_scales 1", "lcd_scales 1\n", {}, held<&machine_config::lcd_scales>, 2},
        {"lcd_scales 0", "lcd_scales 0\n", {}, held<&machine_config::lcd_scales>, 0},
        {"lcd_scales 8", "lcd_scales 8\n", {}, held<&machine_config::lcd_scales>, 8},
        {"zoom default", "", {}, held<&settings_state::zoom>, 3},
        {"zoom -1", "zoom -1\n", {}, held<&settings_state::zoom>, 2},
        {"zoom 0", "zoom 0\n", {}, held<&settings_state::zoom>, 1},
        {"zoom 5", "zoom 5\n", {}, held<&settings_state::zoom>, 5},
        {"clock default G850", "", {}, held<&machine_config::clock_hz>, 9000000},
        {"clock default E200", "machine e200\n", {}, held<&machine_config::clock_hz>, 4000000},
        {"clock 6000", "machine e200\nclock 6000\n", {}, held<&machine_config::clock_hz>, 6000000},
        {"clock 0", "clock 0\n", {}, held<&machine_config::clock_hz>, 9000000},
        {"clock -1", "clock -1\n", {}, held<&machine_config::clock_hz>, 9000000},
        {"debug yes", "debug yes\n", {}, held<&machine_config::debug>, 1},
        {"debug true", "debug true\n", {}, held<&machine_config::debug>, 0},
        {"jiskey Y", "jiskey Y\n", {}, held<&settings_state::jiskey>, 1},
        {"software_key 1", "software_key 1\n", {}, held<&settings_state::software_key>, 1},
        {"serial_test yes", "serial_test yes\n", {}, held<&machine_config::serial_test>, 1},
        {"close_as_off y", "close_as_off y\n", {}, held<&settings_state::close_as_off>, 1},
        {"file_filter n", "file_filter n\n", {}, held<&machine_config::file_filter>, 0},
        {"command line first", "zoom 5\n", {"-zoom=2"}, held<&settings_state::zoom>, 2},
        {"file: first line wins", "zoom 5\nzoom 6\n", {}, held<&settings_state::zoom>, 5},
        {"key=value line is no setting", "zoom=5\n", {}, held<&settings_state::zoom>, 3},
    };
    // Some results are not plain clamps. zoom -1 gives 2 while zoom 0 gives 1, and lcd_scales 1
    // gives 2 while 0 and 8 are kept. A clock is written in thousands of hertz, so 6000 gives
    // 6000000, and 0 or -1 gives the clock of the model. Without a value of its own, emulate_iocs
    // depends on rom_dir: 1 without it, 0 with it.
    for (const setting_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because a case names only what it changes and counts on the defaults for
        // everything else.
        reset();
        configure(c.file, c.arguments);
        EXPECT_EQ(c.field(conf.settings), c.expected);
    }
}

TEST_F(Config, ColoursAndPaths) {
    // "lcd_off" has no value and so takes its default colour. The "#" after the path begins a
    // comment, and the blanks before it do not belong to the value.
    configure("lcd_on 000000\nlcd_off\nlcd_back 123abc\n  rom_dir   ~/roms   # my roms\nram_path ~ram.txt\n"
              "sio_in /x\n",
              {"-sio_in=/y", "-ram_path=/abs/ram.txt"});
    EXPECT_EQ(conf.settings.lcd_on, 0x000000u);
    EXPECT_EQ(conf.settings.lcd_off, 0xAADDBBu);
    EXPECT_EQ(conf.settings.lcd_back, 0x123ABCu);
    // A leading "~" is replaced by the directory of the program, not by the user's home directory.
    // The rest is appended as it stands: "~/roms" brings its own slash, whereas "~ram.txt" further
    // down joins directly.
    EXPECT_EQ(conf.settings.rom_dir, program_directory() + "/roms");
    EXPECT_TRUE(conf.settings.machine.rom_present);
    // The argument stands before the file's "~ram.txt", and as it has no "~" it is used unchanged.
    EXPECT_EQ(conf.settings.ram_path, "/abs/ram.txt");

    reset();
    configure("rom_dir /y\nram_path ~ram.txt\n", {"-rom_dir=/x"});
    EXPECT_EQ(conf.settings.rom_dir, "/x");
    EXPECT_EQ(conf.settings.ram_path, program_directory() + "ram.txt"); // no separator is added
    // Only a "~" at the very start is expanded; one inside the path is an ordinary character.
    EXPECT_EQ(expand_path(conf, "/a/~b"), "/a/~b");
    EXPECT_EQ(expand_path(conf, ""), "");
}

TEST_F(Config, SerialFilesThatCannotOpenAreForgotten) {
    // The directory is never created, so the input cannot be opened for reading, nor the output
    // created.
    const std::string missing_dir = dir.file("no-such-dir");
    configure(("sio_in " + missing_dir + "/in.bin\nsio_out " + missing_dir + "/out.bin\n").c_str());
    // A file that fails to open clears its own setting, so the settings name no file that is not
    // in use, and the mode stays 0.
    EXPECT_EQ(conf.settings.sio_in, "");
    EXPECT_EQ(conf.settings.sio_out, "");
    EXPECT_EQ(m.sio.sio_mode, 0);

    // Both open: they share one mode, and the input file, opened last, is the one in force.
    reset();
    // The input has to exist before the read, as it is opened while the configuration is taken in.
    // The output needs only its directory.
    const std::string in = dir.write("in.bin", "data");
    const std::string out = dir.file("out.bin");
    configure(("sio_in " + in + "\nsio_out " + out + "\n").c_str());
    EXPECT_EQ(conf.settings.sio_in, in);
    EXPECT_EQ(conf.settings.sio_out, out);
    EXPECT_EQ(m.sio.sio_mode, 1);
}

TEST_F(Config, MachineGetsTraceIocsAndContrast) {
    configure("debug 1\nemulate_iocs 0\nmachine e200\n");
    // The trace takes its clock from the model, 4000000 for the e200, when the file sets none.
    EXPECT_EQ(m.cpu.trace_clock_hz, 4000000);
    // The processor has to point at the memory of the machine it belongs to; a pointer left over
    // from another machine object would read and write the wrong memory.
    EXPECT_EQ(m.cpu.mem, m.memory.data());
    EXPECT_EQ(m.cpu.trace_on, 1);
    EXPECT_EQ(m.cpu.iocs_on, 0);
    EXPECT_EQ(m.lcd.lcd_contrast, 15);
    reset();
    // The 9 is neither of the two contrasts expected here, 15 for the e200 and 0 for the default
    // model, so the 0 below shows that configuring wrote the value and did not just leave it.
    m.lcd.lcd_contrast = 9;
    configure("");
    EXPECT_EQ(m.cpu.trace_on, 0);
    EXPECT_EQ(m.cpu.iocs_on, 1);
    EXPECT_EQ(m.lcd.lcd_contrast, 0);
}

// Follows the settings one stage further than the table of defaults does: that table reads
// conf.settings, this test reads the copy the machine holds after configure_machine.
TEST_F(Config, TheMachineGetsItsModelClockAndRunSettings) {
    configure("machine e200\nclock 6000\nrefresh 45\nlcd_scales 0\nserial_test y\nfile_filter n\n"
              "rom_dir /roms\ndebug y\n");
    const machine_config& c = m.config;
    // Compares addresses: the configuration refers to the shared entry of the model, not to a copy
    // of it.
    EXPECT_EQ(c.model, &machine_model_get(model_e200));
    EXPECT_EQ(c.clock_hz, 6000000);
    EXPECT_EQ(c.refresh, 45);
    EXPECT_EQ(c.lcd_scales, 0);
    EXPECT_EQ(c.serial_test, 1);
    EXPECT_EQ(c.file_filter, 0);
    EXPECT_TRUE(c.rom_present);
    EXPECT_EQ(c.emulate_iocs, 0) << "a ROM directory switches the native services off";
    EXPECT_EQ(c.debug, 1);
    // The trace follows the clock that was set, 6000 times 1000, not the 4000000 the e200 has by
    // default.
    EXPECT_EQ(m.cpu.trace_clock_hz, 6000000);

    reset();
    configure("");
    EXPECT_EQ(m.config.model, &machine_model_get(model_g850));
    EXPECT_EQ(m.config.clock_hz, 9000000);
    EXPECT_FALSE(m.config.rom_present);
    EXPECT_EQ(m.config.emulate_iocs, 1);
}

// Of the words that are not settings, the first is the program file and the later ones are start
// addresses in hexadecimal. The last address that can be read wins: 7000 then 8000 gives 8000, and
// 7000 then zz leaves 7000. An address is held in 16 bits, so 12345 becomes 2345, and reading
// stops at the first character that is no hexadecimal digit, so 100h becomes 0100.
TEST_F(Config, ProgramFileAndStartAddress) {
    struct argument_case {
        std::vector<std::string> arguments;
        const char* program;
        uint16_t start;
        std::vector<std::string> warnings; // an address that is not as it is used is said
    } cases[] = {
        {{}, "", 0, {}},
        {{"prog.txt"}, "prog.txt", 0, {}},
        {{"prog.txt", "7000", "8000"}, "prog.txt", 0x8000, {}},
        {{"prog.txt", "zz"}, "prog.txt", 0, {"start address \"zz\" is not hexadecimal; it is passed over"}},
        {{"prog.txt", "7000", "zz"},
         "prog.txt",
         0x7000,
         {"start address \"zz\" is not hexadecimal; it is passed over"}},
        {{"-zoom=2", "prog.txt", "-x", "1a2b"}, "prog.txt", 0x1A2B, {}},
        {{"prog.txt", "0x0100"}, "prog.txt", 0x0100, {}},
        {{"prog.txt", "12345"}, "prog.txt", 0x2345, {"start address \"12345\" is taken as 2345"}},
        {{"prog.txt", "100h"}, "prog.txt", 0x0100, {"start address \"100h\" is taken as 0100"}},
    };
    for (const argument_case& c : cases) {
        SCOPED_TRACE(c.program);
        reset();
        // A value that no case expects. Where 0 is expected, this shows that the read sets the
        // address even when no address is given.
        m.boot.start_address = 0x1111;
        configure_without_file(c.arguments);
        EXPECT_EQ(m.boot.program_path, c.program);
        EXPECT_EQ(m.boot.start_address, c.start);
        EXPECT_EQ(conf.warnings, c.warnings);
    }
}

// Every mistake on the command line refuses the run with one message, the first in argument
// order; nothing of the run is typed and no file is opened.
TEST_F(Config, CommandLineMistakesRefuseTheRun) {
    const std::string sio_out = dir.file("serial-out.bin");
    // This message does not begin by suggesting a name, since "verbose" is not near to any
    // setting, so it explains the two ways out instead. The misspelled -frame, in contrast, is
    // answered with -frames=VALUE.
    const std::string no_value_word = "\"-verbose\" is no setting: settings are written -name=value, and a "
                                      "program file whose name begins with \"-\" as ./-verbose";
    struct mistake_case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        // Names.
        {{"-frame=5"}, "unknown setting \"frame\"; did you mean \"frames\"?"},
        {{"--lcd_txt=x"}, "unknown setting \"lcd_txt\"; did you mean \"lcd_text\"?"},
        {{"-MACHIEN=e200"}, "unknown setting \"MACHIEN\"; did you mean \"machine\"?"},
        {{"-sofware_key=1"}, "unknown setting \"sofware_key\"; did you mean \"software_key\"?"},
        {{"-offf=escape"}, "unknown setting \"offf\"; did you mean \"off\"?"},
        {{"-k0=1"}, "unknown setting \"k0\" (vexo --help lists the settings)"},
        {{"-verbosity=2"}, "unknown setting \"verbosity\" (vexo --help lists the settings)"},
        {{"-=odd"}, "\"-=odd\" has no setting name before \"=\""},
        // Words beginning with "-" without "=".
        {{"-frames", "5"}, "\"-frames\" has no value: write -frames=VALUE"},
        {{"--Zoom"}, "\"--Zoom\" has no value: write -Zoom=VALUE"},
        {{"-frame"}, "\"-frame\" is no setting; did you mean -frames=VALUE?"},
        {{"prog.hex", "-verbose"}, no_value_word},
        {{"-"},
         "\"-\" is no setting: settings are written -name=value, and a program file whose name begins "
         "with \"-\" as ./-"},
        // Values of every kind.
        {{"-machine=foo"}, "machine \"foo\": give e200, g815 or g850"},
        {{"-software_key=true"}, "software_key \"true\": give yes or no (y, yes, 1, n, no or 0)"},
        {{"-headless=on"}, "headless \"on\": give yes or no (y, yes, 1, n, no or 0)"},
        {{"-zoom=abc"}, "zoom \"abc\": give a whole number from 1 to 16"},
        {{"-refresh=abc"}, "refresh \"abc\": give a whole number from 1 to 360"},
        {{"-refresh=59.9"}, "refresh \"59.9\": give a whole number from 1 to 360"},
        {{"-clock=4000k"}, "clock \"4000k\": give a whole number"},
        {{"-lcd_scales= 2"}, "lcd_scales \" 2\": give a whole number"},
        {{"-lcd_back=#000000"},
         "lcd_back \"#000000\": give a colour as six hexadecimal digits RRGGBB, without \"#\""},
        {{"-lcd_on=12345"},
         "lcd_on \"12345\": give a colour as six hexadecimal digits RRGGBB, without \"#\""},
        {{"-lcd_off=AADDBBCC"},
         "lcd_off \"AADDBBCC\": give a colour as six hexadecimal digits RRGGBB, without \"#\""},
        {{"-off=escpae"}, "off \"escpae\": no host key has that name (did you mean \"escape\"?)"},
        {{"-2ndf=hyper"},
         "2ndf \"hyper\": no host key has that name (the sample configuration file lists them)"},
        {{"-machine=e2\t00"}, "machine \"e2\\x0900\": give e200, g815 or g850"},
        // The first mistake is the one said, wherever the others stand.
        {{"-zoom=abc", "-frame=5", "-frames"}, "zoom \"abc\": give a whole number from 1 to 16"},
        {{"-zoom=2", "-zoom=abc"}, "zoom \"abc\": give a whole number from 1 to 16"},
        {{"-headless=yes", "-machine=foo"}, "machine \"foo\": give e200, g815 or g850"},
    };
    // Numbers must be understood to their last character on this path: 59.9, 4000k and " 2" are
    // refused, although config_int alone would take the digits at the start. In the case with a
    // tab, the \x09 of the escape is followed by the two zeros of the value, which gives \x0900.
    for (const mistake_case& c : cases) {
        SCOPED_TRACE(c.message);
        reset();
        std::vector<std::string> arguments = c.arguments;
        // Added behind the mistakes of the case, so the mistake stays first in argument order.
        // Both settings are valid and would leave traces, a created file and typed keys, if the
        // refused run went ahead.
        arguments.push_back("-sio_out=" + sio_out);
        arguments.push_back("-keys=abc");
        configure("zoom 5\nmachine e200\n", arguments);
        EXPECT_EQ(conf.error, c.message);
        EXPECT_TRUE(conf.script.empty()) << "nothing of a refused run is typed";
        // The path is the same for all cases and reset() does not delete files, so a file created
        // by one case would fail the ones after it as well.
        EXPECT_FALSE(std::filesystem::exists(sio_out)) << "nor are its files opened";
    }
}

// A user who got two settings wrong is told of both at once, the arguments' mistakes in their
// order and then the run settings', the first being the one error.
TEST_F(Config, EveryMistakeIsSaid) {
    // The first three arguments are mistakes of form, name or value. key_gap and keys are checked
    // later with the run settings, so their messages follow. The valid -machine at the end adds
    // none.
    configure("", {"-zoom=abc", "-frame=5", "-frames", "-key_gap=2000", "-keys={nokey}", "-machine=g815"});
    const std::vector<std::string> expected = {
        "zoom \"abc\": give a whole number from 1 to 16",
        "unknown setting \"frame\"; did you mean \"frames\"?",
        "\"-frames\" has no value: write -frames=VALUE",
        "key_gap \"2000\": give the frames a typed key stays down, 0 to 1000",
        "keys: key script, character 1: unknown key {nokey}",
    };
    EXPECT_EQ(conf.errors, expected);
    // error repeats the first of errors, so code that shows a single message and code that shows
    // the whole list agree on which comes first.
    EXPECT_EQ(conf.error, expected.front());
    EXPECT_TRUE(conf.script.empty());
}

TEST_F(Config, ValuesOfEveryKindAsTheyMayBeWritten) {
    // The spellings at the edge of what is accepted: one or two dashes, names in any case, a plus
    // sign, a leading zero that stays decimal (045 is 45), and colours with or without 0x.
    configure("",
              {"--machine=G815", "-DEBUG=Yes", "-software_key=y", "-jiskey=0", "-close_as_off=N", "-zoom=+4",
               "-clock=-1", "-refresh=045", "-lcd_back=0xccEEbb", "-lcd_on=0a0B0c",
               "-lcd_off=", "-OFF=Escape", "-on=n.", "-menu=\"", "--frames=7", "--keys=a", "-rom_dir=/r"});
    EXPECT_EQ(conf.error, "");
    EXPECT_TRUE(conf.warnings.empty()) << conf.warnings.front();
    const settings_state& s = conf.settings;
    EXPECT_EQ(s.machine.model->index, model_g815);
    EXPECT_EQ(s.machine.debug, 1);
    EXPECT_EQ(s.software_key, 1);
    EXPECT_EQ(s.close_as_off, 0);
    EXPECT_EQ(s.zoom, 4);
    // -1 asks for the model's own clock, and for the g815 that is 4000000.
    EXPECT_EQ(s.machine.clock_hz, 4000000);
    EXPECT_EQ(s.machine.refresh, 45);
    EXPECT_EQ(s.lcd_back, 0xCCEEBBu);
    EXPECT_EQ(s.lcd_on, 0x0A0B0Cu);
    EXPECT_EQ(s.lcd_off, 0xAADDBBu) << "an empty value is the default";
    EXPECT_EQ(s.rom_dir, "/r");
    EXPECT_EQ(conf.host_key_map[27], key_off);
    EXPECT_EQ(conf.host_key_map[266], key_on);
    EXPECT_EQ(conf.host_key_map['"'], key_menu);
    EXPECT_EQ(conf.run_options.frame_limit, 7u) << "--name=value is -name=value";
    // One typed key makes three steps of the script, as the two keys of an earlier test make six.
    EXPECT_EQ(conf.script.size(), 3u);
}

// A mistake in the file is said with the file and the line, and the run goes on with the
// setting at its default.
TEST_F(Config, FileMistakesAreWarnedOfWithTheirLines) {
    // The same path configure writes to, needed beforehand because the expected warnings contain
    // it.
    const std::string file = dir.file("vexoconfig.txt");
    // Adds the prefix of a warning about a file line. Warnings about arguments have no such
    // prefix, as the case with ZOOM shows.
    auto at = [&](int line, const std::string& text) {
        return file + ", line " + std::to_string(line) + ": " + text;
    };
    // Twice as many mistakes as are shown one by one; the last case of the table uses it to reach
    // the cut-off.
    std::string twenty_unknown;
    for (int i = 0; i < 20; ++i) twenty_unknown += "nosuch" + std::to_string(i) + " 1\n";
    struct file_case {
        const char* name;
        std::string file;
        std::vector<std::string> warnings;
        std::vector<std::string> arguments = {};
    } cases[] = {
        {"unknown names",
         "# frames\nframe 5\n\nmachien e200\nverbosity 2\n",
         {at(2, "unknown setting \"frame\"; did you mean \"frames\"?"),
          at(4, "unknown setting \"machien\"; did you mean \"machine\"?"),
          at(5, "unknown setting \"verbosity\" (vexo --help lists the settings)")}},
        {"name=value",
         "rom_dir=x\nzoom=4 # four\n",
         {at(1, "unknown setting \"rom_dir=x\": in this file a name and its value are separated by blanks"),
          at(2, "unknown setting \"zoom=4\": in this file a name and its value are separated by blanks")}},
        {"values",
         "machine foo\nsoftware_key true\nzoom 2x\nlcd_on 12345\noff escpae\nbasic nosuchkey\n",
         {at(1, "machine \"foo\": give e200, g815 or g850; machine keeps its default"),
          at(2,
             "software_key \"true\": give yes or no (y, yes, 1, n, no or 0); software_key keeps its default"),
          at(3, "zoom \"2x\": give a whole number from 1 to 16; zoom keeps its default"),
          at(4, "lcd_on \"12345\": give a colour as six hexadecimal digits RRGGBB, without \"#\"; lcd_on "
                "keeps its "
                "default"),
          at(5,
             "off \"escpae\": no host key has that name (did you mean \"escape\"?); off keeps its default"),
          at(6, "basic \"nosuchkey\": no host key has that name (the sample configuration file lists them); "
                "basic "
                "keeps its default")}},
        {"a colour written with \"#\"",
         "lcd_back #000000\nlcd_off # none\nlcd_on\nrom_dir # none\n",
         {at(1, "lcd_back: \"#\" starts a comment, so the value is empty; write colours as RRGGBB, without "
                "\"#\""),
          at(2, "lcd_off: \"#\" starts a comment, so the value is empty; write colours as RRGGBB, without "
                "\"#\"")}},
        // Only the line that counts is checked: the first of its name, not one the command line
        // or an earlier line overrides; a name set again in the file is said.
        {"lines that do not count",
         "zoom abc\nmachine e200\nmachine foo\n",
         {at(3, "machine is set again; only the first, on line 2, is read")},
         {"-zoom=2"}},
        {"a setting given twice on the command line",
         "",
         {"ZOOM is given more than once; only the first, zoom \"2\", is read"},
         {"-zoom=2", "-ZOOM=3"}},
        {"the rest of a long line",
         std::string(400, 'x') + "\nkeys " + std::string(300, 'a') + "\n",
         {at(1, "unknown setting \"" + std::string(31, 'x') + "\" (vexo --help lists the settings)")}},
        {"bytes that are no text",
         std::string("\x01\xFFzoom 3\n", 9),
         {at(1, "unknown setting \"\\x01\\xFFzoom\"; did you mean \"zoom\"?")}},
        {"many mistakes", twenty_unknown, {}},
    };
    // Some lines bring no warning on purpose. The bad "zoom abc" is hidden by -zoom=2, an empty
    // lcd_on without "#" is simply the default, and the 300 characters after keys are too long a
    // value, which is recorded as a refusal and not as a warning.
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        configure(c.file, c.arguments);
        // A mistake in the file leaves the error empty, whereas the same mistake in an argument
        // would set it and refuse the run.
        EXPECT_EQ(conf.error, "");
        std::vector<std::string> expected = c.warnings;
        if (c.file == twenty_unknown) {
            for (int i = 0; i < 10; ++i)
                expected.push_back(at(i + 1, "unknown setting \"nosuch" + std::to_string(i) +
                                                 "\" (vexo --help lists the settings)"));
            expected.push_back(file + ": 10 more warnings not shown");
        }
        EXPECT_EQ(conf.warnings, expected);
    }

    // A value not understood keeps the default: a later line of the same setting does not take
    // its place.
    reset();
    // The first line of each pair is wrong and the second is valid, so a lookup that skipped bad
    // values would show up as e200, zoom 5 or f1 bound to off. The colour is an empty value, since
    // "#" starts a comment.
    configure("machine foo\nmachine e200\nzoom 2x\nzoom 5\noff escpae\noff f1\nlcd_back #000000\n");
    EXPECT_EQ(conf.settings.machine.model->index, model_g850);
    EXPECT_EQ(conf.settings.zoom, 3);
    EXPECT_EQ(conf.host_key_map[282], default_host_key_map()[282]) << "f1 stays as it was";
    EXPECT_EQ(conf.settings.lcd_back, 0xCCEEBBu);
    EXPECT_TRUE(conf.refused.empty()) << "nothing for the start-up's SETTING TOO LONG";
}

// A host key bound to two emulated keys is said with both bindings and the one that acts: the
// command line's over the file's, else the later in the list of emulated keys.
TEST_F(Config, AHostKeyBoundTwiceIsSaid) {
    const std::string file = dir.file("vexoconfig.txt");
    struct binding_case {
        const char* name;
        std::string file;
        std::vector<std::string> arguments;
        // The host key as an index into host_key_map; acts is the code of the emulated key
        // expected in that entry.
        int symbol;
        uint16_t acts;
        std::vector<std::string> warnings;
    } cases[] = {
        {"in the file", "off escape\non escape\n", {}, 27, key_on,
         {"the host key escape is bound to off (" + file + ", line 1) and to on (" + file + ", line 2); on acts"}},
        {"the command line over the file", "load_state f9\n", {"-turbo=f9"}, 290, key_turbo,
         {"the host key f9 is bound to load_state (" + file + ", line 1) and to turbo (-turbo=f9); turbo acts"}},
        {"on the command line, the later in the list", "", {"-q=f2", "-a=F2", "-on=f2"}, 283, key_on,
         {"the host key f2 is bound to q (-q=f2), to a (-a=F2) and to on (-on=f2); on acts"}},
        {"each key once", "basic f1\ntext f2\n", {"-off=escape"}, 282, key_basic, {}},
    };
    for (const binding_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        configure(c.file, c.arguments);
        EXPECT_EQ(conf.error, "");
        // An entry of the map holds one emulated key, so one binding must win. In the f9 case,
        // load_state stands after turbo in the list and would win by order alone; turbo acts
        // because it comes from the command line.
        EXPECT_EQ(conf.host_key_map[static_cast<std::size_t>(c.symbol)], c.acts);
        EXPECT_EQ(conf.warnings, c.warnings);
    }
}

// A number outside its setting's range is brought into it and said once, from either place.
TEST_F(Config, ValuesBroughtIntoRangeAreSaidOnce) {
    const std::string file = dir.file("vexoconfig.txt");
    struct range_case {
        std::vector<std::string> arguments;
        std::string file;
        std::vector<std::string> warnings;
        int zoom, refresh;
    } cases[] = {
        {{"-zoom=40"}, "", {"zoom 40 is more than 16: using 16"}, 16, 60},
        {{},
         "zoom -1\nrefresh 500\n",
         {file + ", line 1: zoom -1 is less than 1: using 2",
          file + ", line 2: refresh 500 is more than 360: using 360"},
         2,
         360},
        {{"-refresh=0", "-zoom=0"},
         "refresh 500\n",
         {"refresh 0 is less than 1: using 1", "zoom 0 is less than 1: using 1"},
         1,
         1},
        {{"-refresh=99999999999"}, "", {"refresh 99999999999 is more than 360: using 360"}, 3, 360},
        {{"-zoom=16", "-refresh=360"}, "refresh 1\n", {}, 16, 360},
        {{}, "key_gap 2000\n", {}, 3, 60}, // refused by the run settings instead, below
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.file);
        reset();
        configure(c.file, c.arguments);
        // Covers silence too: "refresh 500" in the file brings no warning when -refresh=0 is used
        // in its place, and the limits themselves, 16 and 360, pass without one.
        EXPECT_EQ(conf.warnings, c.warnings);
        EXPECT_EQ(conf.settings.zoom, c.zoom);
        EXPECT_EQ(conf.settings.machine.refresh, c.refresh);
    }
    // Looks at what the last case of the loop left in conf, so the key_gap case has to stay last
    // in the table and no reset() may come before this line.
    EXPECT_EQ(conf.error, "key_gap \"2000\": give the frames a typed key stays down, 0 to 1000");

    reset();
    configure("", {"-clock=99999999999"});
    EXPECT_EQ(conf.warnings,
              std::vector<std::string>{"clock 99999999999 is more than 2147483: using 2147483"});
    // The limit is in thousands of hertz. 2147483 times 1000 is 2147483000, which still fits an
    // int, while 2147484 times 1000 would go past the greatest value, 2147483647.
    EXPECT_EQ(conf.settings.machine.clock_hz, 2147483000);
}

// The screenshot setting names the picture's file; a host key's name there binds the screenshot
// key instead, so that 'screenshot f12' writes no file named f12.
TEST_F(Config, ScreenshotTakesAPathOrAHostKey) {
    const std::array<uint16_t, host_key_count> defaults = default_host_key_map();
    struct screenshot_case {
        std::string value;
        std::string path;
        int bound; // the host key that presses the screenshot key, 0 for none
    } cases[] = {
        {"f12", "", 293},
        {"Print", "", 316},
        {"-", "-", 0}, // the standard output, not the minus key
        {"shot.png", "shot.png", 0},
        {"", "", 0},
    };
    // "-" is the name of a host key and of a path. It is taken as the path, so the map entry of
    // the minus key must be unchanged, which the last check looks at for each case.
    for (const screenshot_case& c : cases) {
        SCOPED_TRACE(c.value);
        reset();
        configure("screenshot " + c.value + "\n");
        EXPECT_EQ(conf.error, "");
        EXPECT_TRUE(conf.warnings.empty());
        // For a key name the path stays empty, so one value never both binds a key and names a
        // file.
        EXPECT_EQ(conf.run_options.screenshot_path, c.path);
        if (c.bound != 0) {
            EXPECT_EQ(conf.host_key_map[static_cast<std::size_t>(c.bound)], key_screenshot);
        }
        EXPECT_EQ(conf.host_key_map['-'], defaults['-']);
    }
}

// One or two leading dashes are taken off and a third belongs to the name, so "---zoom=4" sets
// "-zoom". The second dash is kept if the name would otherwise be empty: "--=f1" names the setting
// "-". The rest is split at its first "=", and without one the form is no_value.
TEST(ConfigArguments, ReadsTheFormOfEachArgument) {
    struct argument_case {
        const char* argument;
        argument_form form;
        const char* name;
        const char* value;
    } cases[] = {
        {"-zoom=4", argument_form::setting, "zoom", "4"},
        {"--zoom=4", argument_form::setting, "zoom", "4"},
        {"---zoom=4", argument_form::setting, "-zoom", "4"},
        {"-keys=a=b", argument_form::setting, "keys", "a=b"},
        {"-=x", argument_form::setting, "", "x"},
        {"--=f1", argument_form::setting, "-", "f1"}, // the emulated "-" key
        {"--", argument_form::no_value, "-", ""},
        {"-zoom=", argument_form::setting, "zoom", ""},
        {"-zoom", argument_form::no_value, "zoom", ""},
        {"--zoom", argument_form::no_value, "zoom", ""},
        {"-", argument_form::no_value, "", ""},
        {"prog.hex", argument_form::program, "", ""},
        {"./-prog.hex", argument_form::program, "", ""},
        {"", argument_form::program, "", ""},
    };
    for (const argument_case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string_view name, value;
        EXPECT_EQ(read_argument(c.argument, &name, &value), c.form);
        // For a program file the name and the value are not part of what is promised, so they are
        // not compared.
        if (c.form == argument_form::program) continue;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
    }
}

TEST(ConfigArguments, SuggestsOnlyNamesNearEnough) {
    struct near_case {
        const char* typed;
        const char* suggested;
    } cases[] = {
        {"frame", "frames"},
        {"FRAMS", "frames"},
        {"lcd_txt", "lcd_text"},
        {"machien", "machine"},
        {"emulateiocs", "emulate_iocs"},
        {"keysfile", "keys_file"},
        {"zom", "zoom"},
        {"ofd", "off"},
        {"screenshots", "screenshot"},
        {"verbose", ""},
        {"k0", ""},
        {"xyzzy", ""},
        {"", ""},
    };
    for (const near_case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An empty result means that no name is near enough. Case does not count, so FRAMS finds
        // frames. Short words are held to more than a small difference: k0 is one character away
        // from the key name k and still gets no suggestion.
        EXPECT_EQ(nearest_setting_name(c.typed), c.suggested);
    }
}

TEST_F(Config, KeyBindingsWriteTheHostKeyMap) {
    std::array<uint16_t, host_key_count> before{};
    // Marks each entry with a number of its own, 1000 plus its index, so an entry the bindings did
    // not write can be recognised afterwards.
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint16_t>(1000 + i);
    // The bindings are written over the map that conf already holds, so the marks must be in place
    // before the read.
    conf.host_key_map = before;
    configure("off escape\non escape\ncapslock capslock\nmenu F12\nreset f11\n11pin8 lctrl\n"
              "2ndf tab\nbasic nosuchkey\n( [\n) ]\n");
    const auto& map = conf.host_key_map;
    // The code of on, 81, replaces the 1 of off: the bindings are applied in the order of the list
    // of emulated keys, whatever the order of the file's lines.
    EXPECT_EQ(map[27], 81);  // "on" comes after "off"
    EXPECT_EQ(map[301], 27); // the emulated capslock key
    EXPECT_EQ(map[293], 3072);
    EXPECT_EQ(map[292], 512);
    EXPECT_EQ(map[306], 2816);
    EXPECT_EQ(map[9], 73);
    EXPECT_EQ(map[91], 70);
    EXPECT_EQ(map[93], 64);
    EXPECT_EQ(map[0], 4352); // entry 0 collects the unbound keys; switch_machine is the last of them
    // Host keys that no line names keep their marks, 1008 for symbol 8 for instance, which shows
    // that the read does not put the default map back first.
    for (int symbol : {8, 13, 32, 97, 122, 273, 300, 302}) {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(map[static_cast<std::size_t>(symbol)], before[static_cast<std::size_t>(symbol)]);
    }
}

TEST_F(Config, JiskeyMovesFiveHostKeys) {
    // From the default map: [ is "(", ] is ")", the backslash "/", = "=", and : ^ @ are unbound.
    auto& map = conf.host_key_map;
    // The two values the swap is followed by; both are ASSERTs, as the checks below mean nothing
    // from another starting map.
    ASSERT_EQ(map['['], 70);
    ASSERT_EQ(map[']'], 64);
    configure("jiskey 1\n");
    // The values move along a chain: "]" gives its 64 to the backslash, "[" gives its 70 to "]",
    // and "@" gives its 0 to "[". A source has to be read before it is overwritten; copied in the
    // opposite order, the 0 of "@" would end up in all three.
    EXPECT_EQ(map['\\'], 64); // ")"
    EXPECT_EQ(map[']'], 70);  // "("
    EXPECT_EQ(map['='], 0);
    EXPECT_EQ(map['\''], 0);
    EXPECT_EQ(map['['], 0);

    // Bindings come first, so the moved entries carry them.
    reset();
    // An empty map makes the moved values easy to see, since only the three bindings below are not
    // 0. map still refers to conf.host_key_map, as reset() assigns in place.
    map = {};
    configure("jiskey 1\n; @\n= ^\n* :\n");
    // 42 is the code of the emulated ";" that the file binds to "@". If the move came before the
    // bindings, "[" would have received 0.
    EXPECT_EQ(map['['], 42);  // took "@", bound to ";"
    EXPECT_EQ(map['='], 38);  // took "^"
    EXPECT_EQ(map['\''], 55); // took ":"
}

// The order bindings are applied in is behaviour (the later key bound to a host key wins), so
// the list built from the key catalogue is checked against it written out whole.
TEST(ConfigNames, EmulatedKeysInTheirBindingOrder) {
    // Names and codes in pairs, each followed by a blank, the last one too, because the loop below
    // builds its text that way. A key added to the catalogue has to be added here at the same
    // place.
    const std::string expected =
        "off 1 q 2 w 3 e 4 r 5 t 6 y 7 u 8 a 9 s 10 d 11 f 12 g 13 h 14 j 15 k 16 z 17 x 18 c 19 v 20 b "
        "21 n 22 m 23 , 24 basic 25 text 26 capslock 27 kana 28 tab 29 space 30 down 31 up 32 left 33 "
        "right 34 ans 35 0 36 . 37 = 38 + 39 return 40 l 41 ; 42 const 43 1 44 2 45 3 46 - 47 m+ 48 i 49 "
        "o 50 insert 51 4 52 5 53 6 54 * 55 rcm 56 p 57 backspace 58 pi 59 7 60 8 61 9 62 / 63 ( 70 npr "
        "65 deg 66 sqr 67 squ 68 ^ 69 ) 64 rcp 71 mdf 72 2ndf 73 sin 74 cos 75 ln 76 log 77 tan 78 fe 79 "
        "cls 80 on 81 shift 256 reset 512 trace 768 11pin1 1024 11pin2 1280 11pin3 1536 11pin4 1792 "
        "11pin5 2048 11pin6 2304 11pin7 2560 11pin8 2816 menu 3072 screenshot 3328 turbo 3584 save_state "
        "3840 load_state 4096 "
        "switch_machine 4352 ";
    std::string listed;
    for (const config_name& n : emulated_key_names)
        listed += std::string(n.name) + " " + std::to_string(n.value) + " ";
    EXPECT_EQ(listed, expected);
}

TEST(ConfigNames, TablesKeepTheirStoredOrder) {
    // From off at index 0, the code is the index plus 1 up to on, code 81. The two brackets are
    // the exception: "(" stands at index 63 with code 70 and ")" at index 69 with code 64, so an
    // index cannot stand in for a code.
    EXPECT_STREQ(emulated_key_names[63].name, "(");
    EXPECT_EQ(emulated_key_names[63].value, 70);
    EXPECT_STREQ(emulated_key_names[69].name, ")");
    EXPECT_EQ(emulated_key_names[69].value, 64);
    EXPECT_STREQ(emulated_key_names[92].name, "menu");
    // vexo's own keys come after the machine's, clear of every other code.
    EXPECT_STREQ(emulated_key_names[93].name, "screenshot");
    EXPECT_STREQ(emulated_key_names.back().name, "switch_machine");
    // Every matrix key 1..80 and the ON key has exactly one name.
    for (int code = 1; code <= 81; ++code) {
        // Counts the names of one code. 0 would be a key that cannot be bound, and 2 would be two
        // settings for the same key.
        int names = 0;
        for (const config_name& n : emulated_key_names) names += n.value == code;
        EXPECT_EQ(names, 1) << code;
    }
    // No two names share a code.
    for (std::size_t i = 0; i < emulated_key_names.size(); ++i)
        for (std::size_t j = i + 1; j < emulated_key_names.size(); ++j)
            EXPECT_NE(emulated_key_names[i].value, emulated_key_names[j].value)
                << emulated_key_names[i].name << " " << emulated_key_names[j].name;
    // Host key symbols are SDL 1.2's, all within the map.
    for (const config_name& n : host_key_names) {
        EXPECT_GE(n.value, 0);
        // The value is used as an index into host_key_map, which has host_key_count entries, so it
        // must be less than that count and not equal to it.
        EXPECT_LT(n.value, host_key_count);
    }
}

} // namespace
} // namespace vexo

namespace vexo {
namespace {

// Messages show text as the user wrote it where it is text, and escape what is not.
TEST(Quoted, KeepsUtf8EscapesOtherBytesAndCutsWhatNoSettingTakes) {
    struct quoted_case {
        const char* name;
        std::string text;
        // Set where only ASCII can be shown; well-formed UTF-8 is then escaped byte by byte like
        // anything else outside ASCII.
        bool ascii_only;
        std::string shown;
    } cases[] = {
        {"plain", "roms/a.bin", false, "\"roms/a.bin\""},
        {"UTF-8 kept", "r\xC3\xA9sum\xC3\xA9", false, "\"r\xC3\xA9sum\xC3\xA9\""},
        {"UTF-8 escaped where only ASCII is shown", "\xC3\xA9", true, "\"\\xC3\\xA9\""},
        {"a lone continuation byte", "a\x80z", false, "\"a\\x80z\""},
        {"a sequence cut short", "a\xE2\x82", false, "\"a\\xE2\\x82\""},
        {"an overlong form", "\xC0\xAF", false, "\"\\xC0\\xAF\""},
        {"a surrogate's half", "\xED\xA0\x80", false, "\"\\xED\\xA0\\x80\""},
        {"control bytes and DEL", std::string("\x01\t\x7F", 3), false, "\"\\x01\\x09\\x7F\""},
        {"longer than any value", std::string(400, 'v'), false, "\"" + std::string(300, 'v') + "...\""},
    };
    // Bytes that are not well-formed UTF-8 are escaped one at a time, and the text around them is
    // kept: "a", the byte 80 and "z" give a\x80z. Tab counts as a control byte and becomes \x09.
    // Of 400 characters 300 are shown, and the three dots stand inside the closing quote.
    for (const quoted_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quoted(c.text, c.ascii_only), c.shown);
    }
    // Names are cut much earlier than values, after 40 characters, but are escaped in the same
    // way.
    EXPECT_EQ(shown_name(std::string(100, 'n')), "\"" + std::string(40, 'n') + "...\"");
    EXPECT_EQ(shown_name("zoom\xFF"), "\"zoom\\xFF\"");
}

} // namespace
} // namespace vexo
