// Serial files clocked through the 11-pin lines.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_write.h"
#include "hw_test.h"

namespace vexo::test {
namespace {

// Plays the far end of the serial lines against the stream in `m.sio`, one poll or sample per
// call, and compares the result with real files. Input goes from `sio_open_input` through
// `sio_input_step`, which yields fourteen line states a byte; output goes from `sio_open_output`
// through ten samples a byte in `sio_output_step` and reaches the disk at a flush. Both directions
// share one mode and one counter, so the order of opens, polls and flushes decides what each test
// sees. Failing or counted writes are made by swapping the table behind `m.sio.file_ops`. The last
// test repeats the exchange through the Z80 ports.
constexpr uint8_t busy = 0x01;
constexpr uint8_t dout = 0x02;
// These three masks are the line values the step functions take, not the bits of port 0x18: there
// Xout is bit 7, so the port test writes 0x82 where the direct tests pass `dout | xout`.
constexpr uint8_t xout = 0x08;

// Kept at namespace scope because the replacement `create` functions are lambdas without captures
// and can reach no local counter. It survives from one test to the next, so a test has to reset it
// before counting.
int write_count = 0; // files the output stream has written, when a test counts them

// The system's steps, counting in write_count the files they make.
const file_write_ops counting_writes = [] {
    // Starting from a copy of the system table leaves its other steps as they are; only `create`
    // is replaced, and it still makes the real file after counting.
    file_write_ops ops = system_file_write;
    ops.create = [](const char* path, unsigned mode) {
        ++write_count;
        return system_file_write.create(path, mode);
    };
    return ops;
}();

class sio_test : public hw_test {
  protected:
    sio_test() = default;
    explicit sio_test(machine& driven) : hw_test(driven) {}

    // Polls with BUSY high and decodes what arrives, 14 polls a byte, checking the framing
    // and the odd parity of every byte; stops at the first poll that finds the stream over.
    std::vector<uint8_t> receive() {
        std::vector<uint8_t> bytes;
        // The condition itself consumes the first of the three start polls, which is why only two
        // more follow in the body. At the end of the stream the poll gives 0x00, and that ends the
        // loop without moving the stream's counter.
        while (sio_input_step(m.sio, busy) == 0x24) {
            EXPECT_EQ(sio_input_step(m.sio, busy), 0x24);
            EXPECT_EQ(sio_input_step(m.sio, busy), 0x24);
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const uint8_t lines = sio_input_step(m.sio, busy);
                EXPECT_TRUE(lines == 0x00 || lines == 0x04);
                // Data arrives inverted, lowest bit first. For 0x41 the eight polls read 00 04 04
                // 04 04 04 00 04, so bits 0 and 6 are set.
                if (lines == 0x00) byte |= static_cast<uint8_t>(1u << bit);
            }
            const bool parity_bit = sio_input_step(m.sio, busy) == 0x00; // Xin carries it inverted
            // The data bits and the parity bit together must hold an odd number of ones: 0x41 has
            // two, so its parity bit is 1; 0x80 has one, so its parity bit is 0.
            EXPECT_EQ((std::popcount(byte) + parity_bit) % 2, 1) << "odd parity";
            EXPECT_EQ(sio_input_step(m.sio, busy), 0x20);
            EXPECT_EQ(sio_input_step(m.sio, busy), 0x20);
            bytes.push_back(byte);
            // A full buffer is the longest stream there can be, so one byte more means the stream
            // does not end; without this exit the loop could run forever.
            if (bytes.size() > sio_buffer_size) break;
        }
        return bytes;
    }

    // Counts the files the machine writes from now on in write_count, and returns it (0).
    int count_writes() {
        write_count = 0;
        m.sio.file_ops = &counting_writes;
        return write_count;
    }

    // One reception of the first `samples` samples of bytes sent whole, ten a byte, then Dout
    // falls.
    void send_samples(const std::vector<uint8_t>& bytes, int samples) {
        // The call that raises Dout only begins the reception and is not one of the ten samples of
        // a byte; the sample count starts with the next call.
        EXPECT_EQ(sio_output_step(m.sio, dout), 0x20);
        for (int i = 0; i < samples; ++i) {
            const int step = i % 10;
            // `samples` must not exceed ten times the number of bytes, or this index runs past the
            // vector.
            const uint8_t byte = bytes[static_cast<std::size_t>(i / 10)];
            // Step 0 is the start sample, steps 1 to 8 carry bits 0 to 7 and step 9 is the stop
            // sample. Sample 12, for example, is step 2 of the second byte and carries its bit 1;
            // Xout is low when that bit is 1.
            const bool xout_low = step >= 1 && step <= 8 && ((byte >> (step - 1)) & 1);
            EXPECT_EQ(sio_output_step(m.sio, xout_low ? dout : dout | xout), 0x20);
        }
        EXPECT_EQ(sio_output_step(m.sio, 0), 0x00);
    }

    // One reception: Dout rises, ten samples a byte, then `extra` samples more, Dout falls.
    void send(const std::vector<uint8_t>& bytes, int extra = 0) {
        EXPECT_EQ(sio_output_step(m.sio, dout), 0x20) << "a reception starts with ACK high";
        for (uint8_t byte : bytes) {
            EXPECT_EQ(sio_output_step(m.sio, dout), 0x20); // start bit
            for (int bit = 0; bit < 8; ++bit)
                EXPECT_EQ(sio_output_step(m.sio, (byte >> bit) & 1 ? dout : dout | xout), 0x20);
            EXPECT_EQ(sio_output_step(m.sio, dout | xout), 0x20); // stop bit
        }
        // The extra samples keep Dout high and so belong to the same reception; fewer than ten of
        // them leave an unfinished byte at its end.
        for (int i = 0; i < extra; ++i) sio_output_step(m.sio, dout);
        EXPECT_EQ(sio_output_step(m.sio, 0), 0x00) << "ACK falls with the end of the reception";
    }
};

TEST_F(sio_test, each_byte_is_fourteen_steps_with_odd_parity) {
    struct case_ {
        uint8_t byte;
        std::array<uint8_t, 14> steps;
    };
    // Each row is three start polls (ACK 0x20 with Xin 0x04), eight inverted data bits, the
    // inverted parity bit and two stop polls with ACK alone. The parity poll, twelfth in the row,
    // is 0x00 for 0x41 and 0x00, which have an even number of ones, and 0x04 for 0x80 and 0xFE,
    // which have an odd number.
    const case_ cases[] = {
        {0x41, {0x24, 0x24, 0x24, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04, 0x00, 0x20, 0x20}},
        {0x80, {0x24, 0x24, 0x24, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04, 0x20, 0x20}},
        {0x00, {0x24, 0x24, 0x24, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x20, 0x20}},
        {0xFE, {0x24, 0x24, 0x24, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x20, 0x20}},
    };
    const std::string path = scratch_file("in.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{c.byte});
        write_file(path, {c.byte});
        ASSERT_EQ(sio_open_input(m.sio, path.c_str()), 1);
        std::array<uint8_t, 14> steps{};
        for (auto& step : steps) step = sio_input_step(m.sio, busy);
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(sio_test, a_stream_ends_with_one_end_of_file_byte) {
    struct case_ {
        std::vector<uint8_t> file, streamed;
    };
    // Only the last byte of the file decides whether 0x1A is added: a file ending in 0x1A gets no
    // second one, while a 0x1A earlier in the file neither ends the stream nor counts as its end.
    const case_ cases[] = {
        {{0x41, 0x42}, {0x41, 0x42, 0x1A}},
        {{0x41, 0x1A}, {0x41, 0x1A}},
        {{0x1A, 0x00}, {0x1A, 0x00, 0x1A}},
    };
    const std::string path = scratch_file("in.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file.size() << " bytes");
        write_file(path, c.file);
        // The return value is the size of the file itself; `sio_length`, checked after the
        // transfer, also counts an added end-of-file byte.
        EXPECT_EQ(sio_open_input(m.sio, path.c_str()), static_cast<int>(c.file.size()));
        EXPECT_EQ(m.sio.sio_mode, 1);
        EXPECT_EQ(m.sio.sio_in_path, path);
        EXPECT_EQ(receive(), c.streamed);
        EXPECT_EQ(m.sio.sio_length, static_cast<int>(c.streamed.size()));
    }
}

TEST_F(sio_test, the_stream_waits_at_its_end_and_rewinds_when_busy_and_dout_fall) {
    const std::string path = scratch_file("in.bin");
    write_file(path, {0x31, 0x32});
    ASSERT_EQ(sio_open_input(m.sio, path.c_str()), 2);
    EXPECT_EQ(receive(), (std::vector<uint8_t>{0x31, 0x32, 0x1A}));
    EXPECT_EQ(m.sio.sio_counter, 3 * 14);
    EXPECT_EQ(sio_input_step(m.sio, busy), 0x00);
    EXPECT_EQ(m.sio.sio_counter, 3 * 14) << "polls past the end leave the counter alone";

    // The file changes while the stream is waiting at its end. The new content may show up only
    // after the rewind, which takes a poll with both BUSY and Dout low; Dout high alone holds the
    // old position.
    write_file(path, {0x33});
    EXPECT_EQ(sio_input_step(m.sio, dout), 0x00);
    EXPECT_EQ(m.sio.sio_counter, 3 * 14) << "Dout still high: no rewind";
    EXPECT_EQ(sio_input_step(m.sio, 0), 0x00);
    EXPECT_EQ(m.sio.sio_counter, 0);
    EXPECT_EQ(receive(), (std::vector<uint8_t>{0x33, 0x1A})) << "the next transfer reads the file again";

    // BUSY falling mid-byte drops the lines; the next poll goes on where the stream was.
    sio_input_step(m.sio, 0);
    EXPECT_EQ(sio_input_step(m.sio, busy), 0x24);
    EXPECT_EQ(sio_input_step(m.sio, busy | dout), 0x24);
    EXPECT_EQ(sio_input_step(m.sio, dout), 0x00);
    EXPECT_EQ(sio_input_step(m.sio, busy), 0x24);
    // The three polls with BUSY high were counted; the one with only Dout high returned idle lines
    // and did not use up a step.
    EXPECT_EQ(m.sio.sio_counter, 3);
}

TEST_F(sio_test, unusable_input_files_stop_streaming_in_both_directions) {
    const std::string out_path = scratch_file("out.bin");
    const std::string empty = scratch_file("empty.bin");
    const std::string huge = scratch_file("huge.bin");
    write_file(empty, {});
    // A file that fills the whole buffer leaves no room for an end-of-file byte and is refused;
    // one byte less is accepted, as the next test shows.
    write_file(huge, std::vector<uint8_t>(sio_buffer_size, 0x55));
    for (const std::string& path : {scratch_file("missing.bin"), empty, huge, std::string()}) {
        SCOPED_TRACE(path);
        // Output is opened anew in each round so that there is a working mode for the failed input
        // to clear. Otherwise the missing ACK below would prove nothing.
        ASSERT_EQ(sio_open_output(m.sio, out_path.c_str()), 1);
        EXPECT_EQ(sio_open_input(m.sio, path.c_str()), 0);
        EXPECT_EQ(m.sio.sio_mode, 0);
        EXPECT_EQ(m.sio.sio_length, 0);
        EXPECT_TRUE(m.sio.sio_in_path.empty());
        EXPECT_EQ(sio_output_step(m.sio, dout), 0x00) << "the output stream stopped as well";
    }
}

TEST_F(sio_test, the_largest_input_file_still_gets_its_end_of_file_byte) {
    const std::string path = scratch_file("big.bin");
    std::vector<uint8_t> bytes(sio_buffer_size - 1);
    // The values repeat only every 251 bytes, so a lost or doubled byte shows up in the
    // comparison. The last byte must not be 0x1A, or none would be added and the streamed size
    // would come out one short.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 % 251);
    write_file(path, bytes);
    ASSERT_EQ(sio_open_input(m.sio, path.c_str()), sio_buffer_size - 1);
    const std::vector<uint8_t> streamed = receive();
    ASSERT_EQ(streamed.size(), static_cast<std::size_t>(sio_buffer_size));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), streamed.begin()));
    EXPECT_EQ(streamed.back(), 0x1A);
}

TEST_F(sio_test, an_input_file_that_vanishes_between_transfers_stops_streaming) {
    const std::string path = scratch_file("in.bin");
    write_file(path, {0x10});
    ASSERT_EQ(sio_open_input(m.sio, path.c_str()), 1);
    std::filesystem::remove(path);
    // Opening succeeded while the file was there, yet this first poll finds it gone: a transfer
    // reads the file when it starts and does not rely on what was read at opening.
    EXPECT_EQ(sio_input_step(m.sio, busy), 0x00);
    EXPECT_EQ(m.sio.sio_mode, 0);
    EXPECT_EQ(m.sio.sio_length, 0);
}

TEST_F(sio_test, a_reception_writes_its_whole_bytes_at_the_next_flush) {
    const std::string path = scratch_file("out.bin");
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    EXPECT_EQ(m.sio.sio_mode, 2);
    EXPECT_EQ(sio_output_step(m.sio, 0), 0x00) << "nothing happens while Dout is low";
    // A flush with nothing waiting counts as success and creates no file.
    EXPECT_TRUE(sio_flush(m.sio));
    EXPECT_FALSE(file_exists(path)) << "the file only appears when a reception ends";

    send({0x4B, 0xA5}, 5); // 25 samples: the half byte at the end is dropped
    EXPECT_FALSE(file_exists(path)) << "written at the flush, not as Dout falls";
    EXPECT_TRUE(sio_flush(m.sio));
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x4B, 0xA5}));

    send({0x01, 0x02, 0x03});
    sio_flush(m.sio);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x01, 0x02, 0x03}));
    send({0x7E});
    sio_flush(m.sio);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x7E})) << "each reception replaces the file";
}

// Only whole bytes count: a reception ending part way through its first byte, however far it
// got, leaves the file of the reception before exactly as it was, and writes nothing.
TEST_F(sio_test, a_reception_without_a_whole_byte_leaves_the_file_alone) {
    struct case_ {
        int samples;
        bool file_before;
        std::vector<uint8_t> written; // empty: no write at all
    };
    // The written bytes are the whole tens of samples: 19 samples give one byte, 25 give two, and
    // 9 give none. With none, the number of writes must be zero, since rewriting the same content
    // would otherwise go unnoticed.
    const case_ cases[] = {
        {0, true, {}},
        {3, true, {}},
        {4, true, {}},
        {9, true, {}},
        {7, false, {}},
        {10, true, {0x4B}},
        {19, true, {0x4B}},
        {25, true, {0x4B, 0xA5}},
        {30, false, {0x4B, 0xA5, 0x3C}},
    };
    // Longer than any reception in the table, so a write that replaced only the beginning of the
    // file would leave a visible tail.
    const std::vector<uint8_t> before = {9, 8, 7, 6, 0, 0x1A};
    const std::string path = scratch_file("out.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples" << (c.file_before ? "" : ", no file"));
        // Removing a file that does not exist is no error here; it merely returns false, so the
        // first round needs no special case.
        std::filesystem::remove(path);
        if (c.file_before) write_file(path, before);
        ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
        const int writes = count_writes();
        send_samples({0x4B, 0xA5, 0x3C}, c.samples);
        EXPECT_TRUE(sio_flush(m.sio));
        EXPECT_EQ(write_count - writes, c.written.empty() ? 0 : 1);
        if (!c.written.empty())
            EXPECT_EQ(read_file(path), c.written);
        else if (c.file_before)
            EXPECT_EQ(read_file(path), before);
        else
            EXPECT_FALSE(file_exists(path));
    }
}

// Each frame of the machine flushes its serial output; the CPU runs the NOPs of empty memory.
class sio_frame_test : public sio_test {
  protected:
    void next_frame() { machine_frame(m, frame_input{}); }
};

// The program's own transfer routines may end a reception many times a frame; the file is
// replaced once, at the next frame, with the last reception's bytes.
TEST_F(sio_frame_test, many_receptions_in_one_frame_make_one_write) {
    const std::string path = scratch_file("out.bin");
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    count_writes();
    // Each of these receptions holds two whole bytes and would be worth a write of its own, so a
    // count still at zero shows that the end of a reception only leaves its bytes waiting.
    for (int i = 0; i < 1000; ++i) send({static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    send({0x5A});
    EXPECT_EQ(write_count, 0);
    next_frame();
    EXPECT_EQ(write_count, 1);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x5A}));
    for (int frame = 0; frame < 5; ++frame) next_frame();
    EXPECT_EQ(write_count, 1) << "nothing new: no write";
}

TEST_F(sio_test, of_two_receptions_in_one_frame_the_second_is_kept) {
    const std::string path = scratch_file("out.bin");
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    send({0x01, 0x02, 0x03});
    send({0x7E});
    sio_flush(m.sio);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x7E})) << "the longer first reception left nothing";

    send({0x11, 0x22});
    // Six samples make no whole byte, so this reception must not displace the two bytes still
    // waiting from the one before.
    send_samples({0x33}, 6); // ends without a whole byte
    sio_flush(m.sio);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x11, 0x22}));
}

// The SIO screen opens other files while a reception's bytes may still be waiting.
TEST_F(sio_test, opening_another_serial_file_first_writes_what_waits_for_the_old_one) {
    struct case_ {
        const char* name;
        bool input;
    };
    const case_ cases[] = {{"another output file", false}, {"an input file", true}};
    const std::string old_path = scratch_file("old.bin");
    const std::string new_path = scratch_file("new.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(old_path);
        std::filesystem::remove(new_path);
        // The new file already has content, so the final check can tell that it was neither
        // emptied by being opened for output nor given the old file's bytes.
        write_file(new_path, {0x20});
        ASSERT_EQ(sio_open_output(m.sio, old_path.c_str()), 1);
        send({0x42, 0x43});
        // Both calls return 1 for different reasons: the output call because it succeeded, the
        // input call because the file is one byte long.
        EXPECT_EQ(
            c.input ? sio_open_input(m.sio, new_path.c_str()) : sio_open_output(m.sio, new_path.c_str()), 1);
        EXPECT_EQ(read_file(old_path), (std::vector<uint8_t>{0x42, 0x43}));
        const int writes = count_writes();
        sio_flush(m.sio);
        EXPECT_EQ(write_count, writes) << "the bytes were for the old file only";
        EXPECT_EQ(read_file(new_path), (std::vector<uint8_t>{0x20}));
    }
}

// A write that fails is told once, not every frame; the bytes are tried again when another
// reception ends, even one without a whole byte of its own, and reach the file then.
TEST_F(sio_frame_test, a_failed_write_is_reported_once_and_tried_again_after_the_next_reception) {
    const std::string path = scratch_file("out.bin");
    write_file(path, {9, 8, 7});
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    send({0x55, 0x56});
    count_writes();
    file_write_ops disk_full = system_file_write;
    // Fails the way a POSIX open does, with -1 and the reason in `errno`, from which the expected
    // message takes its wording. The table is a local variable, so `file_ops` may point to it only
    // while this test runs; the later `count_writes` call takes it out again.
    disk_full.create = [](const char*, unsigned) {
        ++write_count;
        errno = ENOSPC;
        return -1;
    };
    m.sio.file_ops = &disk_full;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sio_flush(m.sio));
    // These frames flush as well. They must neither try the write again nor repeat the message, so
    // one line on stderr and a count of 1 are expected for eleven flushes.
    for (int frame = 0; frame < 10; ++frame) next_frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexo: cannot write the serial output " + path + ": no space left on device\n");
    EXPECT_EQ(write_count, 1) << "no write is tried again before another reception ends";
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{9, 8, 7}));

    count_writes(); // the disk takes files again
    next_frame();
    EXPECT_EQ(write_count, 0);
    // Five samples add no byte, but the end of the reception makes the failed bytes due again, so
    // the next flush writes 0x55 and 0x56 and nothing of 0x77.
    send_samples({0x77}, 5);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(sio_flush(m.sio));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(write_count, 1);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x55, 0x56}));
    send_samples({0x77}, 5);
    sio_flush(m.sio);
    EXPECT_EQ(write_count, 1) << "written: nothing waits any more";
}

TEST_F(sio_test, an_existing_output_file_is_kept_until_a_reception_ends) {
    const std::string path = scratch_file("out.bin");
    write_file(path, {9, 8, 7});
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(m.sio.sio_out_path, path);
    send({0x55});
    sio_flush(m.sio);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{0x55}));
}

TEST_F(sio_test, an_unreadable_output_file_is_neither_truncated_nor_removed) {
    if (geteuid() == 0) GTEST_SKIP() << "every file is readable to root";
    const std::string path = scratch_file("locked.bin");
    write_file(path, {1, 2, 3, 4});
    // With write permission alone the file can be opened for output but not read. Opening must
    // still succeed; read permission comes back below so that the test can compare the content.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write);
    EXPECT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(sio_test, an_output_file_that_cannot_be_made_stops_streaming) {
    const std::string in_path = scratch_file("in.bin");
    write_file(in_path, {0x20});
    for (const std::string& path : {scratch_file("no/such/dir/out.bin"), std::string()}) {
        SCOPED_TRACE(path);
        // A working input stream is set up first, so that the failed output has something to stop
        // and the idle poll at the end means more than that nothing was ever open.
        ASSERT_EQ(sio_open_input(m.sio, in_path.c_str()), 1);
        EXPECT_EQ(sio_open_output(m.sio, path.c_str()), 0);
        EXPECT_EQ(m.sio.sio_mode, 0);
        EXPECT_TRUE(m.sio.sio_out_path.empty());
        EXPECT_EQ(sio_input_step(m.sio, busy), 0x00);
    }
}

TEST_F(sio_test, one_mode_serves_both_directions) {
    const std::string in_path = scratch_file("in.bin");
    const std::string out_path = scratch_file("out.bin");
    write_file(in_path, {0x20});
    ASSERT_EQ(sio_open_output(m.sio, out_path.c_str()), 1);
    ASSERT_EQ(sio_open_input(m.sio, in_path.c_str()), 1);
    EXPECT_EQ(m.sio.sio_mode, 1) << "the input file, opened last, is in force";
    // With the input file in force, raising Dout gets no ACK and begins no reception, although an
    // output file was opened before it.
    EXPECT_EQ(sio_output_step(m.sio, dout), 0x00);
    EXPECT_FALSE(m.sio.sio_receiving);
    ASSERT_EQ(sio_open_output(m.sio, out_path.c_str()), 1);
    EXPECT_EQ(sio_input_step(m.sio, busy), 0x00);
}

TEST_F(sio_test, a_reception_longer_than_the_buffer_keeps_what_fits) {
    const std::string path = scratch_file("out.bin");
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    sio_output_step(m.sio, dout);
    // Nine and a half bytes more than the buffer holds. The counter has to stop at the last sample
    // that fits, and the surplus must neither wrap round nor overwrite earlier bytes.
    const int samples = sio_buffer_size * 10 + 95;
    for (int i = 0; i < samples; ++i)
        sio_output_step(m.sio, i % 10 == 1 ? dout : dout | xout); // bit 0 of each byte
    EXPECT_EQ(m.sio.sio_counter, sio_buffer_size * 10);
    sio_output_step(m.sio, 0);
    sio_flush(m.sio);
    const std::vector<uint8_t> written = read_file(path);
    ASSERT_EQ(written.size(), static_cast<std::size_t>(sio_buffer_size));
    EXPECT_EQ(std::count(written.begin(), written.end(), 0x01), sio_buffer_size);
}

// The port handlers call the steps: port 0x1F reads in input mode, port 0x18 writes in output
// mode, with the lines of the pin mode in effect.
TEST_F(sio_test, the_pin_ports_clock_the_streams) {
    const std::string in_path = scratch_file("in.bin");
    write_file(in_path, {0xFF});
    ASSERT_EQ(sio_open_input(m.sio, in_path.c_str()), 1);
    out(0x15, 0x80); // Xin enabled
    EXPECT_EQ(in(0x1F), 0x00) << "BUSY low";
    out(0x18, 0x01);
    // The port rearranges the lines: ACK, 0x20 in `pin_inputs`, appears at bit 1, and Xin, 0x04,
    // at bit 2, so 0x24 reads as 0x06.
    EXPECT_EQ(in(0x1F), 0x06) << "Xin and ACK";
    EXPECT_EQ(m.ports.pin_inputs, 0x24);
    out(0x15, 0x00);
    EXPECT_EQ(in(0x1F), 0x02) << "Xin hidden while not enabled";
    // Two reads had BUSY high. The one with Xin disabled counts as well, because the enable hides
    // the line from the program but does not hold the stream; the earlier read with BUSY low does
    // not count.
    EXPECT_EQ(m.sio.sio_counter, 2);
    use_model(m, 2);
    out(0x60, 0x02); // UART mode: no lines for the stream
    // Port 0x18 was last written with BUSY high, but in this mode the stream is given low lines,
    // so this read rewinds it.
    EXPECT_EQ(in(0x1F), 0x00);
    EXPECT_EQ(m.sio.sio_counter, 0) << "BUSY and Dout low as the stream sees them: rewound";

    const std::string out_path = scratch_file("out.bin");
    ASSERT_EQ(sio_open_output(m.sio, out_path.c_str()), 1);
    out(0x60, 0x00);
    EXPECT_EQ(out(0x18, 0x02), 18);
    EXPECT_TRUE(m.sio.sio_receiving);
    EXPECT_EQ(in(0x1F), 0x02) << "ACK while receiving";
    out(0x18, 0x82); // start bit
    for (int bit = 0; bit < 8; ++bit)
        out(0x18, bit == 3 ? 0x02 : 0x82); // Xout low is a 1
    out(0x18, 0x82);                       // stop bit
    // Dout falls while Xout stays high; it is Dout alone that ends the reception, and ACK is gone
    // at the next read.
    out(0x18, 0x80);
    EXPECT_EQ(in(0x1F), 0x00);
    sio_flush(m.sio);
    EXPECT_EQ(read_file(out_path), (std::vector<uint8_t>{0x08}));
}

} // namespace
} // namespace vexo::test

namespace vexo::test {
namespace {

// The monitor's R on a cable takes the HEX text once its end record has come, and only up to it:
// an R typed too early finds nothing and takes nothing, and what follows the end record stays
// for the next reader.
TEST(sio_cable, a_hex_text_is_taken_only_whole_and_only_up_to_its_end_record) {
    sio_state sio;
    sio_attach_cable(sio, "machine A");
    const std::string first = ":0201000041429A\r\n", end = ":00000001FF\r\n", after = "more";
    const auto give = [&sio](const std::string& text) {
        sio_link_give(sio, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    give(first + ":00000");
    EXPECT_EQ(sio_cable_take_hex(sio), "");
    EXPECT_EQ(sio.link.incoming.size(), first.size() + 6);
    give(end.substr(6) + after);
    EXPECT_EQ(sio_cable_take_hex(sio), first + end);
    EXPECT_EQ(std::string(sio.link.incoming.begin(), sio.link.incoming.end()), after);
}

// What is put on the cable at once goes whole or not at all: the cable keeps sio_link_keep bytes.
TEST(sio_cable, a_send_the_cable_cannot_keep_is_refused_whole) {
    sio_state sio;
    sio_attach_cable(sio, "machine B");
    EXPECT_TRUE(sio_cable_send(sio, std::string(sio_link_keep - 1, 'x')));
    EXPECT_FALSE(sio_cable_send(sio, "yz"));
    EXPECT_EQ(sio.link.outgoing.size(), sio_link_keep - 1);
    EXPECT_TRUE(sio_cable_send(sio, "y"));
}

} // namespace
} // namespace vexo::test
