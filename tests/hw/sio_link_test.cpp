// The live serial stream on the 11-pin lines: bytes from the host clocked in as they come,
// idle lines while none is there, and the machine's bytes handed out as each one completes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "hw/ports.h"
#include "hw/sio.h"

namespace vexo {
namespace {

constexpr uint8_t busy = 0x01;
constexpr uint8_t dout = 0x02;
constexpr uint8_t xout = 0x08;

class sio_link_test : public testing::Test {
  protected:
    void SetUp() override { sio_attach_link(sio, "/dev/pts/7"); }

    void give(const std::vector<uint8_t>& bytes) { sio_link_give(sio, bytes.data(), bytes.size()); }
    // The lines of the next n polls with BUSY high.
    std::vector<uint8_t> polls(int n) {
        std::vector<uint8_t> lines;
        for (int i = 0; i < n; ++i) lines.push_back(sio_input_step(sio, busy));
        return lines;
    }
    // One byte as the machine's sender drives it: Dout raised, then a start sample, eight data
    // samples (Xout low for a 1) and a stop sample; Dout stays high.
    void send_samples(uint8_t byte, int samples = 10) {
        for (int step = 0; step < samples; ++step) {
            const bool one = step >= 1 && step <= 8 && ((byte >> (step - 1)) & 1);
            EXPECT_EQ(sio_output_step(sio, one ? dout : dout | xout), 0x20) << "ACK answers every sample";
        }
    }
    std::vector<uint8_t> outgoing() const { return {sio.link.outgoing.begin(), sio.link.outgoing.end()}; }

    sio_state sio;
};

// The pattern of one byte: three start polls, the data bits inverted on Xin from the lowest,
// the inverted odd-parity bit, two stop polls.
const std::vector<uint8_t> pattern_41 = {0x24, 0x24, 0x24, 0x00, 0x04, 0x04, 0x04,
                                         0x04, 0x04, 0x00, 0x04, 0x00, 0x20, 0x20};

TEST_F(sio_link_test, bytes_come_in_as_they_arrive_and_nothing_is_idle_not_the_end) {
    EXPECT_EQ(sio.sio_mode, sio_mode_link);
    EXPECT_EQ(polls(3), (std::vector<uint8_t>{0, 0, 0})) << "nothing waiting: idle lines";
    give({0x41});
    EXPECT_EQ(polls(14), pattern_41);
    EXPECT_EQ(sio.link.received, 1u);
    EXPECT_TRUE(sio.link.incoming.empty());
    EXPECT_EQ(polls(5), (std::vector<uint8_t>(5, 0))) << "no end-of-file byte follows";
    give({0x41, 0x80});
    EXPECT_EQ(polls(14), pattern_41) << "the stream goes on after idle polls";
    EXPECT_EQ(polls(14)[11], 0x04) << "0x80 has one 1 bit: Xin high for the parity bit";
}

TEST_F(sio_link_test, a_byte_cut_short_by_busy_and_dout_low_comes_again_whole) {
    give({0x41});
    polls(6);
    EXPECT_EQ(sio_input_step(sio, dout), 0) << "Dout high alone keeps the place";
    EXPECT_EQ(polls(8), std::vector<uint8_t>(pattern_41.begin() + 6, pattern_41.end()));
    give({0x41});
    polls(6);
    sio_input_step(sio, 0);
    EXPECT_EQ(polls(14), pattern_41);
    EXPECT_EQ(sio.link.received, 2u);
}

TEST_F(sio_link_test, each_byte_sent_goes_out_at_its_stop_sample) {
    EXPECT_EQ(sio_output_step(sio, 0), 0) << "Dout low: nothing begins";
    EXPECT_EQ(sio_output_step(sio, dout), 0x20) << "Dout rises: ACK";
    EXPECT_EQ(sio_input_step(sio, dout), 0x20) << "a poll of the lines while sending sees ACK too";
    send_samples('O');
    EXPECT_EQ(outgoing(), (std::vector<uint8_t>{'O'})) << "out before Dout falls";
    send_samples('K');
    send_samples(0xFF, 7); // cut short
    EXPECT_EQ(sio_output_step(sio, 0), 0) << "Dout falls: ACK low";
    EXPECT_EQ(outgoing(), (std::vector<uint8_t>{'O', 'K'})) << "a byte not sampled whole is dropped";
    EXPECT_EQ(sio.link.sent, 2u);
    sio_output_step(sio, dout);
    send_samples(0x00);
    EXPECT_EQ(outgoing().back(), 0x00) << "the next reception starts afresh";
}

TEST_F(sio_link_test, unread_bytes_are_kept_up_to_the_limit_the_oldest_dropped_and_said_once) {
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < sio_link_keep + 300; ++i) sio_link_send(sio, static_cast<uint8_t>(i));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sio.link.outgoing.size(), sio_link_keep);
    EXPECT_EQ(sio.link.outgoing.front(), static_cast<uint8_t>(300)) << "the oldest went";
    EXPECT_EQ(sio.link.outgoing.back(), static_cast<uint8_t>(sio_link_keep + 299));
    EXPECT_NE(said.find("/dev/pts/7"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;

    sio_link_taken(sio, 100);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) sio_link_send(sio, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "still behind: not said again";
    sio_link_taken(sio, sio_link_keep);
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < sio_link_keep + 1; ++i) sio_link_send(sio, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "caught up, then behind again: said once a run";
}

// The machine's ports reach the stream in both directions at once.
TEST(sio_link_ports, the_pin_ports_work_the_stream) {
    machine m;
    machine_init(m);
    sio_attach_link(m.sio, "/dev/pts/7");
    const uint8_t byte = 0x41;
    sio_link_give(m.sio, &byte, 1);
    m.ports.xin_enable = 0x80;
    port_out(m, 0x18, 0x01); // BUSY high
    const auto pins = [&m] {
        uint8_t value = 0;
        port_in(m, &value, 0x1F);
        return static_cast<uint8_t>(value & 0x06);
    };
    std::vector<uint8_t> seen;
    for (int i = 0; i < 14; ++i) seen.push_back(pins());
    // Port 0x1F shows Xin at bit 2 and ACK at bit 1.
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x06, 0x06, 0x06, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04,
                                          0x00, 0x02, 0x02}));
    port_out(m, 0x18, 0x02); // Dout high: the machine sends
    EXPECT_EQ(pins(), 0x02) << "ACK";
    for (int step = 0; step < 10; ++step) {
        const bool one = step >= 1 && step <= 8 && ((byte >> (step - 1)) & 1);
        port_out(m, 0x18, one ? 0x02 : 0x82); // Xout is bit 7 of the port
    }
    port_out(m, 0x18, 0x00);
    EXPECT_EQ(std::vector<uint8_t>(m.sio.link.outgoing.begin(), m.sio.link.outgoing.end()),
              std::vector<uint8_t>{byte});
}

} // namespace
} // namespace vexo
