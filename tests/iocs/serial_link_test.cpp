// The PC-G850's serial routines performed natively over the live stream: receives wait for the
// bytes to come, lines end where their end has come, sends go to the stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "hw/sio.h"
#include "iocs/serial_services.h"
#include "iocs/services.h"
#include "iocs_fixture.h"
#include "serial_routines.h"

namespace vexo {
namespace {

using namespace serial_routine;
// Plain RAM below the ROM windows, with room for the 0x200 bytes that the line test fills from
// here.
constexpr uint16_t buffer = 0x7000;

// Each test starts on a PC-G850 with a stream attached. The test plays the far end itself: give()
// queues bytes for the routines to receive and outgoing() shows what they sent.
class serial_link_test : public iocs_test {
  protected:
    void SetUp() override {
        iocs_test::SetUp();
        use_model(m, model_g850);
        sio_attach_link(m.sio, "/dev/pts/7");
    }
    void give(const std::string& bytes) {
        sio_link_give(m.sio, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::string outgoing() const { return {m.sio.link.outgoing.begin(), m.sio.link.outgoing.end()}; }

    // The routine called, then frames until it is done, each frame first giving the next of
    // the pieces (if any is left); the frames it waited.
    int call_over_frames(uint16_t routine, const std::vector<std::string>& pieces, std::size_t& next) {
        // A routine that finds all it needs in the stream ends at the call: 0 frames, and next
        // stays put, so the pieces left over serve the following call.
        if (dispatch(routine) != z80_service_waits) return 0;
        for (int frames = 1; frames < 1000; ++frames) {
            // The piece goes in before the step, so the same frame's step can already take it.
            if (next < pieces.size()) give(pieces[next++]);
            if (service_wait_step(m, &m.cpu) >= 0) return frames;
        }
        ADD_FAILURE() << "the routine never ended";
        return -1;
    }
};

TEST_F(serial_link_test, a_receive_waits_until_a_byte_comes_and_nothing_is_the_end) {
    for (const uint16_t routine : {receive, receive_timed}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        // SetUp() and not restart(), which would leave the new machine without its model and its
        // stream.
        SetUp();
        m.config.refresh = 600; // the time-out: 60 frames
        ASSERT_EQ(dispatch(routine), z80_service_waits) << "nothing there: no end-of-file byte";
        for (int frame = 0; frame < 20; ++frame) ASSERT_EQ(service_wait_step(m, &m.cpu), -1);
        give("KL");
        EXPECT_GT(service_wait_step(m, &m.cpu), 0);
        EXPECT_EQ(m.cpu.A, 'K');
        EXPECT_EQ(m.cpu.F & 0x01, 0);
        // Both bytes came in one piece. The wait took K and left L queued, so this call ends at
        // once.
        EXPECT_GT(dispatch(routine), 0) << "a byte waiting: no wait";
        EXPECT_EQ(m.cpu.A, 'L');
        EXPECT_EQ(m.sio.link.received, 2u);
    }
    // This goes on with the loop's last machine: its refresh is still 600 and its stream is empty,
    // so the time-out runs its full 600 / 10 = 60 frames.
    std::size_t none = 0;
    EXPECT_EQ(call_over_frames(receive_timed, {}, none), 60) << "the time-out with nothing coming";
    EXPECT_EQ(m.cpu.F & 0x01, 0x01);
    EXPECT_EQ(m.cpu.A, 0);
}

TEST_F(serial_link_test, a_line_ends_where_its_end_has_come) {
    struct line {
        std::string text;
        // The value expected in A: the byte that ended the line, or 0 when the line was cut at the
        // limit.
        uint8_t ended;
        bool carry = false;
    };
    struct case_ {
        const char* name;
        std::vector<std::string> pieces; // the first there at the call, then one a frame
        std::vector<line> lines;
    };
    // In the split pair, the first call returns AB at its CR. The second finds nothing and waits,
    // then drops the LF that opens the next piece and returns CD. The over-long line gives 255
    // characters with A = 0, then 300 - 255 = 45 once the CR comes.
    const case_ cases[] = {
        {"a line waits for its end", {"HEL", "", "LO", "\n"}, {{"HELLO", 0x0A}}},
        {"a CR LF pair is one end", {"A\r\nB\r"}, {{"A", 0x0D}, {"B", 0x0D}}},
        {"the LF of a pair may come after its CR has ended the line",
         {"AB\r", "\nCD\r\n"},
         {{"AB", 0x0D}, {"CD", 0x0D}}},
        {"a byte other than LF after such a CR is the next line's",
         {"A\r", "B\r"},
         {{"A", 0x0D}, {"B", 0x0D}}},
        {"a LF alone is an empty line", {"A\n\nB\n"}, {{"A", 0x0A}, {"", 0x0A}, {"B", 0x0A}}},
        {"the end-of-file byte ends a line and is taken at the start of one",
         {"x\x1Ay\n"},
         {{"x", 0x1A}, {"", 0x1A, true}, {"y", 0x0A}}},
        {"an over-long line comes in pieces",
         {std::string(300, 'x'), "\r"},
         {{std::string(serial_line_limit, 'x'), 0x00}, {std::string(45, 'x'), 0x0D}}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Counts across all the lines of a case, since one piece may hold several lines or part of
        // one.
        std::size_t next = 0;
        for (const line& want : c.lines) {
            SCOPED_TRACE(want.text);
            std::fill(m.memory.begin() + buffer, m.memory.begin() + buffer + 0x200, 0xEE);
            m.cpu.set_hl(buffer);
            ASSERT_GE(call_over_frames(receive_line, c.pieces, next), 0);
            EXPECT_EQ(m.cpu.A, want.ended);
            EXPECT_EQ(m.cpu.F & 0x01, want.carry ? 1 : 0);
            EXPECT_EQ(m.cpu.B, want.text.size());
            EXPECT_EQ(std::string(m.memory.begin() + buffer, m.memory.begin() + buffer + want.text.size()),
                      want.text);
            EXPECT_EQ(m.memory[buffer + want.text.size()], 0);
        }
        EXPECT_EQ(next, c.pieces.size()) << "every piece was needed";
        EXPECT_TRUE(m.sio.link.incoming.empty()) << "and all was taken";
    }
}

TEST_F(serial_link_test, sends_go_to_the_stream_and_to_the_file_once_the_files_are_switched_to) {
    testing_support::temp_dir dir;
    const std::string out = dir.file("out.bin");
    ASSERT_EQ(sio_open_output(m.sio, out.c_str()), 1);
    sio_attach_link(m.sio, "/dev/pts/7"); // the stream wins over the file named
    m.cpu.A = 'H';
    dispatch(send_byte);
    const char text[] = "I!";
    // sizeof takes in the closing 0, where send_text stops.
    std::copy(text, text + sizeof text, m.memory.begin() + buffer);
    m.cpu.set_hl(buffer);
    dispatch(send_text);
    EXPECT_EQ(outgoing(), "HI!");
    sio_flush(m.sio);
    EXPECT_FALSE(std::filesystem::exists(out)) << "the file named is left alone";

    // The stream stays attached but no longer receives: F must reach the file alone, and the file
    // must not hold the earlier HI!.
    m.sio.sio_mode = 2; // the SIO screen's Switch
    m.cpu.A = 'F';
    dispatch(send_byte);
    sio_flush(m.sio);
    EXPECT_EQ(testing_support::temp_dir::read(out), "F");
    EXPECT_EQ(outgoing(), "HI!");
}

} // namespace
} // namespace vexo
