// The typer: which key types each character, how a text is prepared, and how it is typed into a
// machine that reads its keyboard at a pace of its own and keeps its caps state its own way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "config/config.h"
#include "machine/frame.h"
#include "machine/machine.h"
#include "support/temp_dir.h"
#include "machine/typing.h"
#include "base/keys.h"
#include "iocs/dispatch.h"
#include "iocs/key_chars.h"
#include "iocs/services.h"
#include "tools/menu.h"
#include "tools/tool_input.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

TEST(TypingKeys, EachCharacterByTheKeyThatMakesIt) {
    struct case_ {
        char c;
        int code;
        bool shift, letter;
    } cases[] = {
        {'a', key_a, false, true},
        {'A', key_a, false, true},
        {'z', key_z, false, true},
        {'0', key_0, false, false},
        {' ', key_space, false, false},
        {'=', key_equals, false, false}, // not SHIFT and L
        {'E', key_e, false, true},       // not SHIFT and =
        {'!', key_q, true, false},
        {'"', key_w, true, false},
        {'\'', key_u, true, false},
        {'@', key_p, true, false},
        {'?', key_comma, true, false},
        {':', key_semicolon, true, false},
        {'<', key_i, true, false},
        {'>', key_o, true, false},
        {'^', key_caret, false, false},
        {'~', key_j, true, false},
        {'(', key_open_paren, false, false},
        {')', key_close_paren, false, false},
        {typing_return, key_return, false, false},
        {'`', 0, false, false},
        {'\t', 0, false, false}, // a prepared text holds no tab
        {'\x7f', 0, false, false},
        {'\x01', 0, false, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "character 0x" << std::hex << int(static_cast<unsigned char>(c.c)));
        const typing_key k = typing_key_of(c.c);
        EXPECT_EQ(k.code, c.code);
        EXPECT_EQ(k.shift, c.shift);
        EXPECT_EQ(k.letter, c.letter);
    }
    // Every key chosen gives its character back, as the tools and the key services read keys.
    for (unsigned c = 0x20; c < 0x7F; ++c) {
        const typing_key k = typing_key_of(static_cast<char>(c));
        if (k.code == 0) continue;
        SCOPED_TRACE(testing::Message() << "character " << char(c));
        const bool capital = c >= 'A' && c <= 'Z';
        EXPECT_EQ(key_to_ascii(static_cast<uint8_t>(k.code), capital, k.shift), static_cast<char>(c));
        if (k.shift)
            EXPECT_EQ(key_char_table[k.code | 0x80], c);
        else
            EXPECT_EQ(capital ? key_char_table[k.code] : key_char_lower[k.code], c);
    }
}

TEST(TypingPrepare, LineEndsTabsAndCharactersNoKeyTypes) {
    struct case_ {
        const char* name;
        std::string bytes, text;
        std::vector<std::string> notes;
    } cases[] = {
        {"LF, CR LF and CR each end a line", "a\nb\r\nc\rd\n\r", "a\rb\rc\rd\r\r", {}},
        {"a tab is a blank", "a\tb", "a b", {}},
        {"a byte-order mark is no text", "\xEF\xBB\xBFok", "ok", {}},
        {"a control code",
         "ab\x01"
         "c",
         "abc",
         {"src: line 1, column 3: no key types 0x01, left out"}},
        {"outside ASCII, a column a character",
         "x\r\n\xC3\xA9y\xE2\x82\xAC\x7F",
         "x\ry",
         {"src: line 2, column 1: no key types U+00E9, left out",
          "src: line 2, column 3: no key types U+20AC, left out",
          "src: line 2, column 4: no key types 0x7F, left out"}},
        {"bytes that are no UTF-8",
         "\xFF\xC3(\xED\xA0\x80",
         "(",
         {"src: line 1, column 1: no key types 0xFF, left out",
          "src: line 1, column 2: no key types 0xC3, left out",
          "src: line 1, column 4: no key types 0xED, left out",
          "src: line 1, column 5: no key types 0xA0, left out", // a surrogate's halves
          "src: line 1, column 6: no key types 0x80, left out"}},
        {"the back quote", "a`b", "ab", {"src: line 1, column 2: no key types \"`\", left out"}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const typing_text t = typing_prepare(c.bytes, "src");
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.notes, c.notes);
        EXPECT_EQ(t.left_out, c.notes.size());
    }
}

TEST(TypingPrepare, ABinaryFileIsSaidInAHandfulOfLines) {
    std::string bytes;
    uint32_t seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245 + 12345;
        bytes.push_back(static_cast<char>(seed >> 24));
    }
    const typing_text t = typing_prepare(bytes, "src");
    ASSERT_EQ(t.notes.size(), typing_note_limit + 1);
    EXPECT_GT(t.left_out, 1000u);
    EXPECT_EQ(t.notes.back(), "src: " + std::to_string(t.left_out - typing_note_limit) +
                                  " more characters that no key types, left out (" +
                                  std::to_string(t.left_out) + " in all)");
    for (char c : t.text) EXPECT_NE(typing_key_of(c).code, 0);
    EXPECT_FALSE(t.text.empty()) << "the bytes that keys type are typed";
}

TEST(TypingFile, ReadsAtMostAMegabyteAndRefusesWhatIsNoFile) {
    temp_dir dir;
    std::string out;
    bool cut = true;
    EXPECT_EQ(typing_read_file(dir.write("short.txt", "10 END\n"), &out, &cut), "");
    EXPECT_EQ(out, "10 END\n");
    EXPECT_FALSE(cut);

    EXPECT_EQ(typing_read_file(dir.write("big.txt", std::string(typing_file_limit + 10, 'x')), &out, &cut),
              "");
    EXPECT_EQ(out.size(), typing_file_limit);
    EXPECT_TRUE(cut);

    out = "kept";
    EXPECT_EQ(typing_read_file(dir.file("missing.txt"), &out, &cut),
              "cannot open: No such file or directory");
    EXPECT_EQ(typing_read_file(dir.path().string(), &out, &cut), "is a directory");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_EQ(typing_read_file(dir.file("fifo"), &out, &cut), "is a FIFO, not a file")
        << "refused, not waited on";
    EXPECT_EQ(out, "kept");
}

// The setting: the file after the key scripts, what no key types said, a missing file refused.
TEST(TypingFile, TheSettingTypesAfterTheScripts) {
    temp_dir dir;
    const auto configure = [&](const std::string& type_file, configuration& c) {
        machine m;
        const std::string keys = "-keys=a", file = "-type_file=" + type_file;
        const char* argv[] = {"vexo", keys.c_str(), file.c_str(), nullptr};
        read_configuration(c, m, 3, argv, dir.write("vexoconfig.txt", ""));
    };
    configuration typed;
    configure(dir.write("list.bas", "10 PRINT \"\xC3\xA9\"\r\n"), typed);
    ASSERT_EQ(typed.error, "");
    ASSERT_EQ(typed.script.size(), 4u); // a down, the gap, a up, then the file
    EXPECT_EQ(typed.script[0].kind, scripted_event::press);
    EXPECT_EQ(typed.script[3].kind, scripted_event::text);
    EXPECT_EQ(typed.script[3].typed, "10 PRINT \"\"\r");
    EXPECT_EQ(typed.script[3].value, 3) << "the key gap";
    const std::string source = "type_file \"" + dir.file("list.bas") + "\"";
    EXPECT_EQ(typed.warnings,
              (std::vector<std::string>{source + ": line 1, column 11: no key types U+00E9, left out"}));

    configuration big;
    configure(dir.write("big.txt", std::string(typing_file_limit + 1, 'a')), big);
    ASSERT_EQ(big.error, "");
    EXPECT_EQ(big.script.back().typed.size(), typing_file_limit);
    EXPECT_EQ(big.warnings, (std::vector<std::string>{"type_file \"" + dir.file("big.txt") +
                                                      "\": larger than 1 MB; only its first 1 MB is typed"}));

    configuration missing;
    configure(dir.file("missing.bas"), missing);
    EXPECT_EQ(missing.error,
              "type_file \"" + dir.file("missing.bas") + "\": cannot open: No such file or directory");
    EXPECT_TRUE(missing.script.empty());
}

// A machine that reads its keyboard every `every` frames (never, for 0), as a program would: a
// key counts once it has been read down after a read that saw no key. CAPS turns its caps state
// over when `follows_caps`.
struct reader {
    machine m;
    int every = 1;
    bool follows_caps = true;
    std::string got;
    int caps_presses = 0;
    long frames = 0;
    uint8_t last = 0;
    std::string seen_twice; // keys read down at two reads in a row: fine; several keys: never

    explicit reader(int every_, bool follows = true) : every(every_), follows_caps(follows) {
        machine_init(m);
    }

    bool caps() const { return (m.memory[caps_flags_address] & caps_lock_bit) != 0; }
    void set_caps(bool on) { m.memory[caps_flags_address] = static_cast<uint8_t>(on ? caps_lock_bit : 0); }

    void frame() {
        frame_input in;
        typing_step(m, in);
        apply_input(m, in);
        ++frames;
        if (every > 0 && frames % every == 0) read();
    }

    void read() {
        ++m.ports.key_reads;
        const uint8_t key = key_scan(m);
        ASSERT_NE(key, key_several) << "two keys down at once";
        if (last == 0 && key != 0) took(key);
        last = key;
    }

    void took(uint8_t key) {
        const uint8_t value = key & 0x7F;
        if (value == key_capslock) {
            ++caps_presses;
            if (follows_caps) set_caps(!caps());
        } else if (value == key_return) {
            got.push_back(typing_return);
        } else if (m.service_wait.kind == service_kind::character) {
            got.push_back(static_cast<char>(key_char_table[key])); // as BCC4 gives it
        } else {
            got.push_back(key_to_ascii(value, caps(), (key & 0x80) != 0));
        }
    }

    // Frames until the typer is done; -1 past the limit.
    long type(const std::string& text, long limit = 100000) {
        typing_begin(m, text, 3);
        const long start = frames;
        while (typing_busy(m)) {
            if (frames - start > limit) return -1;
            frame();
        }
        return frames - start;
    }
};

TEST(TypingPace, NeverFasterThanTheMachineReads) {
    const std::string text = "10 PRINT \"A<B\";X\r20 GOTO 10\r";
    for (int every : {1, 2, 5, 11, 40}) {
        SCOPED_TRACE(testing::Message() << "a read every " << every << " frames");
        reader r(every);
        r.set_caps(true);
        const long frames = r.type(text);
        ASSERT_GE(frames, 0);
        EXPECT_EQ(r.got, text);
        // A key is down for the gap and up again for a frame at least, and no key waits for
        // more than two reads.
        EXPECT_GE(frames, static_cast<long>(text.size()) * 5);
        EXPECT_LE(frames, static_cast<long>(text.size()) * (2 * every + 5));
    }
}

TEST(TypingPace, AMachineThatNeverReadsHoldsEachKeyASecond) {
    reader r(0);
    r.m.config.refresh = 20;
    const long frames = r.type("ab");
    ASSERT_GE(frames, 0) << "the typer did not give up waiting";
    // A second for the read the first key waits for, then down for a second and up for a
    // second, for each of the two keys.
    EXPECT_GE(frames, 5 * 20);
    EXPECT_LE(frames, 5 * 20 + 8);
    EXPECT_EQ(key_scan(r.m), 0) << "no key is left down";
}

TEST(TypingCaps, CapsIsPressedWhereTheCaseDiffers) {
    struct case_ {
        const char* name;
        bool caps_at_start, follows;
        std::string text, got;
        int caps_presses;
        bool caps_at_end;
    } cases[] = {
        {"caps off", false, true, "aBCd e", "aBCd e", 2, false},
        {"caps on", true, true, "aBCd e", "aBCd e", 3, false},
        {"caps on, capitals only", true, true, "ABC 12", "ABC 12", 0, true},
        {"signs take no CAPS", false, true, "!?<>", "!?<>", 0, false},
        // The state does not change: one CAPS, and a second later the letters as they come,
        // for the rest of the line; the next line tries again.
        {"a machine that ignores CAPS", false, false, "aBcD\rXy", "abcd\rxy", 2, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        reader r(2, c.follows);
        r.set_caps(c.caps_at_start);
        ASSERT_GE(r.type(c.text), 0);
        EXPECT_EQ(r.got, c.got);
        EXPECT_EQ(r.caps_presses, c.caps_presses);
        EXPECT_EQ(r.caps(), c.caps_at_end);
    }
}

// A machine waiting in the PC-G850's character routine (BCC4) takes the character of each key from
// the table with the capitals and would take CAPS as a character: no CAPS is pressed for it, and
// what it cannot receive is left out and said with its line.
TEST(TypingCaps, NoCapsForTheCharacterWait) {
    reader r(2);
    r.m.service_wait.kind = service_kind::character;
    r.set_caps(false);
    ASSERT_GE(r.type("Hi ^AB!\rok\rX"), 0);
    EXPECT_EQ(r.got, "H AB!\r\rX");
    EXPECT_EQ(r.caps_presses, 0);
    ASSERT_EQ(r.m.typing.notes.size(), 4u);
    EXPECT_EQ(
        r.m.typing.notes[0],
        "typing: line 1: \"i\" left out: the program reads characters through BCC4, where no key types it");
    EXPECT_EQ(r.m.typing.notes[3].substr(0, 22), "typing: line 2: \"k\" le");
}

// The case is read from the machine when a letter's turn comes: a program that turns caps lock
// on between two letters has its state followed.
TEST(TypingCaps, TheStateIsReadWhenEachLetterComes) {
    reader r(1);
    typing_begin(r.m, "abc", 3);
    while (r.got.size() < 1) r.frame();
    r.set_caps(true);
    while (typing_busy(r.m)) r.frame();
    EXPECT_EQ(r.got, "abc");
    EXPECT_EQ(r.caps_presses, 1);
    EXPECT_FALSE(r.caps());
}

TEST(TypingControl, CancelLetsGoAndATextWaitsForTheToolScreens) {
    reader r(1);
    typing_begin(r.m, "abcdef", 3);
    while (r.got.size() < 2) r.frame();
    ASSERT_NE(key_scan(r.m), 0) << "b is down";
    typing_cancel(r.m);
    for (int i = 0; i < 3; ++i) r.frame();
    EXPECT_FALSE(typing_busy(r.m));
    EXPECT_EQ(key_scan(r.m), 0);
    EXPECT_EQ(r.got, "ab");

    // Over a message box no key goes down; the text goes on once it has closed.
    reader boxed(1);
    show_message(boxed.m, "!", "A MESSAGE");
    typing_begin(boxed.m, "xy", 3);
    for (int i = 0; i < 30; ++i) boxed.frame();
    EXPECT_EQ(boxed.got, "");
    boxed.m.tools.messages.clear();
    while (typing_busy(boxed.m)) boxed.frame();
    EXPECT_EQ(boxed.got, "xy");
}

} // namespace
} // namespace vexo
