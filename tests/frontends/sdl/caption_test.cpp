// The caption: model name with the serial transfer's progress, and the 11-pin display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/temp_dir.h"
#include "frontends/sdl/caption.h"
#include "host_fixture.h"
#include "hw/ports.h"
#include "hw/sio.h"

namespace vexo {
namespace {

// The caption of a window showing a machine of the test's own, m.
class Caption : public testing::Test {
  protected:
    void SetUp() override { test::open_window(m, model_g850); }
    void TearDown() override { reset_front_end(); }

    std::unique_ptr<machine> owned = test::new_machine();
    machine& m = *owned;
};

TEST_F(Caption, SetsOnlyWhenTheSuffixChanges) {
    caption.set_count = 0;
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850");
    EXPECT_EQ(caption.set_count, 1) << "the first refresh always sets it";
    caption_refresh(m);
    EXPECT_EQ(caption.set_count, 1);

    m.sio.sio_mode = 1;
    m.sio.sio_length = m.sio.sio_file_length = 300;
    m.sio.sio_in_path = "/tmp/in.txt";
    m.sio.sio_counter = 140;
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - IN:10/300bytes /tmp/in.txt");
    m.sio.sio_counter = 153; // still byte 10
    caption_refresh(m);
    EXPECT_EQ(caption.set_count, 2) << "no progress, no caption";

    m.sio.sio_mode = 2;
    m.sio.sio_out_path = "/tmp/out.txt";
    m.sio.sio_counter = 120;
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - OUT:12bytes /tmp/out.txt");

    m.sio.sio_mode = 0;
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850");
    char* shown = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&shown, &icon);
    EXPECT_STREQ(shown, "vexo - PC-G850");
}

// The window manager is given ASCII: a file name's other characters are a "?" each.
TEST_F(Caption, TheWindowManagerIsGivenAscii) {
    m.sio.sio_mode = 2;
    m.sio.sio_out_path = "/tmp/caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80.txt\xff";
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - OUT:0bytes " + m.sio.sio_out_path) << "the text itself is kept";
    char* shown = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&shown, &icon);
    EXPECT_STREQ(shown, "vexo - PC-G850 - OUT:0bytes /tmp/caf? ??.txt?");
}

// The file's own size, though the stream adds an end-of-file byte once the transfer begins, and
// the count stops there at the end.
TEST_F(Caption, ShowsTheInputFilesOwnSize) {
    testing_support::temp_dir dir;
    const std::string path = dir.write("in.txt", std::string(300, 'a'));
    ASSERT_EQ(sio_open_input(m.sio, path.c_str()), 300);
    sio_input_step(m.sio, 0x01); // BUSY: the transfer begins, the end-of-file byte is added
    EXPECT_EQ(m.sio.sio_length, 301);
    m.sio.sio_counter = 10 * 14;
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - IN:10/300bytes " + path);
    m.sio.sio_counter = 301 * 14; // past the end-of-file byte
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - IN:300/300bytes " + path);
}

TEST_F(Caption, TheStreamShowsItsNameAndTheBytesEachWay) {
    sio_attach_link(m.sio, "/dev/pts/7");
    const uint8_t bytes[] = {'A', 'B'};
    sio_link_give(m.sio, bytes, 2);
    sio_link_take(m.sio);
    for (int i = 0; i < 3; ++i) sio_link_send(m.sio, 'x');
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - PTY[/dev/pts/7] IN:1bytes OUT:3bytes");
}

TEST_F(Caption, LongPathsAreCutWithTheSuffixBuffer) {
    m.sio.sio_mode = 2;
    m.sio.sio_out_path = std::string(600, 'p');
    caption_refresh(m);
    EXPECT_EQ(caption.last_caption_suffix.size(), 511u);
    EXPECT_EQ(caption.text.size(), window_title("PC-G850").size() + 511u);
}

TEST_F(Caption, PinDisplayByMode) {
    struct case_ {
        const char* name;
        port_state pins;
        const char* text;
    };
    auto pins = [](uint8_t mode, uint8_t outputs, uint8_t inputs, uint8_t dir, uint8_t out) {
        port_state p{};
        p.pin_mode = mode, p.pin_outputs = outputs, p.pin_inputs = inputs, p.pio_dir = dir, p.pio_out = out;
        return p;
    };
    const case_ cases[] = {
        {"3in 3out, all low", pins(0, 0, 0, 0, 0), "3in 3out [---- ---- --- ---- --- ---]"},
        {"3in 3out, all high", pins(0, 0x83, 0x34, 0, 0), "3in 3out [BUSY Dout Xin Xout Din ACK]"},
        {"3in 3out, other bits", pins(0, 0x7C, 0xCB, 0, 0), "3in 3out [---- ---- --- ---- --- ---]"},
        {"PIO", pins(1, 0, 0x01, 0x0F, 0x80), "PIO [I v v v ^ ^ ^ O]"},
        {"UART", pins(2, 0xFF, 0xFF, 0xFF, 0xFF), "UART []"},
        {"mode 3", pins(3, 0, 0, 0, 0), "Unknown"},
    };
    caption_refresh(m); // the model name, before the lines are watched
    m.config.serial_test = 1;
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        m.ports = c.pins;
        EXPECT_EQ(pin_lines_text(m.ports), c.text);
        caption_refresh(m);
        EXPECT_EQ(caption.text, window_title("PC-G850") + " - " + c.text);
    }
}

TEST_F(Caption, PinDisplayOnlyWithSerialTest) {
    caption_refresh(m);
    const int count = caption.set_count;
    m.ports.pin_mode = 3;
    caption_refresh(m);
    EXPECT_EQ(caption.set_count, count);
    EXPECT_EQ(caption.text, "vexo - PC-G850");
}

TEST_F(Caption, ModelNameComesBackWithTheNextSuffixChange) {
    m.config.serial_test = 1;
    caption_refresh(m);
    m.ports.pin_mode = 2;
    caption_refresh(m);
    EXPECT_EQ(caption.text, window_title("PC-G850") + " - UART []");
    caption_refresh(m);
    EXPECT_EQ(caption.text, window_title("PC-G850") + " - UART []") << "the suffix did not change";
    m.sio.sio_mode = 2;
    m.sio.sio_out_path = "/tmp/o.txt";
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - OUT:0bytes /tmp/o.txt");
}

// The caption is worked out from the machine once a frame, and handed to SDL only when the
// text changes.
TEST_F(Caption, EachFrameSetsOnlyWhatChanged) {
    caption_refresh(m);
    m.config.serial_test = 1;
    m.ports.pin_mode = 2;
    caption_refresh(m);
    EXPECT_EQ(caption.text, window_title("PC-G850") + " - UART []");
    const int count = caption.set_count;
    for (int frame = 0; frame < 3; ++frame) caption_refresh(m);
    m.ports.pin_outputs = 0x83; // writes that leave the text as it is
    caption_refresh(m);
    EXPECT_EQ(caption.set_count, count);

    // Both change within one frame: the transfer's progress is shown.
    m.ports.pin_mode = 1;
    m.sio.sio_mode = 2;
    m.sio.sio_out_path = "/tmp/o.txt";
    caption_refresh(m);
    EXPECT_EQ(caption.text, "vexo - PC-G850 - OUT:0bytes /tmp/o.txt");
    m.ports.pio_dir = 0xFF;
    caption_refresh(m);
    EXPECT_EQ(caption.text, window_title("PC-G850") + " - PIO [v v v v v v v v]");
    EXPECT_EQ(caption.set_count, count + 2);
}

} // namespace
} // namespace vexo
