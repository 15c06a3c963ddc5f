// Serial files that are not regular files: an input named as a FIFO, a directory, a socket or
// a device, and an output named as a FIFO no one reads. None of them holds the program up.
#include <filesystem>
#include <string>
#include <vector>

#include "hw_test.h"
#include "support/special_files.h"

namespace vexo::test {
namespace {

using testing_support::special_case;
using testing_support::special_cases;
using testing_support::special_entry;
using testing_support::special_kind;

constexpr uint8_t busy = 0x01;
constexpr uint8_t dout = 0x02;
constexpr uint8_t xout = 0x08;

class serial_special : public hw_test {
  protected:
    // One reception of a byte of zeros: Dout rises, ten samples with Xout high, Dout falls.
    void send_zero_byte() {
        sio_output_step(m.sio, dout);
        for (int i = 0; i < 10; ++i) sio_output_step(m.sio, dout | xout);
        sio_output_step(m.sio, 0);
    }
};

TEST_F(serial_special, an_input_that_is_not_a_file_is_refused_and_named) {
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_file("in.bin");
        const special_entry entry(c.kind, path);
        if (!entry.made()) continue;
        testing::internal::CaptureStderr();
        EXPECT_EQ(sio_open_input(m.sio, path.c_str()), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.sio.sio_mode, 0);
        EXPECT_TRUE(m.sio.sio_in_path.empty());
        // A device that gives nothing is an empty file, which stops streaming quietly.
        EXPECT_EQ(said,
                  c.problem[0] ? "vexo: cannot read the serial input " + path + ": " + c.problem + "\n" : "");
    }
    // A device that never ends is too long to stream: said with the limit.
    testing::internal::CaptureStderr();
    EXPECT_EQ(sio_open_input(m.sio, "/dev/zero"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexo: the serial input /dev/zero gives 131072 bytes or more; the serial input takes at most "
              "131071 bytes; it is not streamed\n");
}

TEST_F(serial_special, an_input_swapped_for_a_fifo_between_transfers_stops_streaming) {
    const std::string path = scratch_file("in.bin");
    write_file(path, {0x10});
    ASSERT_EQ(sio_open_input(m.sio, path.c_str()), 1);
    std::filesystem::remove(path);
    const special_entry fifo(special_kind::fifo_with_writer, path);
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(sio_input_step(m.sio, busy), 0x00) << "the transfer's fresh read refuses the FIFO";
    EXPECT_EQ(m.sio.sio_mode, 0);
}

TEST_F(serial_special, an_output_fifo_is_never_opened_to_set_it_up_and_fails_at_once_without_a_reader) {
    const std::string path = scratch_file("out.bin");
    const special_entry fifo(special_kind::fifo, path);
    ASSERT_TRUE(fifo.made());
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    EXPECT_EQ(m.sio.sio_out_path, path);
    send_zero_byte();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sio_flush(m.sio));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexo: cannot write the serial output " + path + ": no reader on the FIFO\n");
}

TEST_F(serial_special, an_output_that_cannot_take_a_file_is_refused) {
    std::filesystem::create_directory(scratch / "a-directory");
    EXPECT_EQ(sio_open_output(m.sio, scratch_file("a-directory").c_str()), 0);
    EXPECT_EQ(m.sio.sio_mode, 0);
    EXPECT_TRUE(m.sio.sio_out_path.empty());
    // Nothing is made to find out.
    EXPECT_EQ(sio_open_output(m.sio, scratch_file("new.bin").c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(scratch / "new.bin"));
}

} // namespace
} // namespace vexo::test
