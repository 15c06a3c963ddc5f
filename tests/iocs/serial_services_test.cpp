// The PC-G850's serial routines performed natively over the serial files: bytes and lines
// received from the input file, bytes sent reaching the output file at the frame's flush, and
// the sessions that open and close them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/file_write.h"
#include "machine/frame.h"
#include "support/temp_dir.h"
#include "base/keys.h"
#include "hw/sio.h"
#include "iocs/serial_services.h"
#include "iocs/services.h"
#include "iocs_fixture.h"
#include "serial_routines.h"
#include "support/drive.h"

namespace vexo {
namespace {

using namespace serial_routine;

// Each test starts on a PC-G850 with no serial file named, and calls input() or output() for the
// ones it needs. The files live in dir, which outlasts restart(): a new machine has no file named,
// though the last case's file is still on disk. Sent bytes are held by m.sio until a flush, so
// tests flush before they look at written().
class serial_services_test : public iocs_test {
  protected:
    // The base class replaces m, configuration included, so the model has to be chosen after it.
    // The same holds after each restart() in the tests below.
    void SetUp() override {
        iocs_test::SetUp();
        use_model(m, model_g850);
    }

    // Names the input file, holding these bytes, as the SIO screen does.
    void input(const std::string& bytes) {
        dir.write("in.bin", bytes);
        // A failed ASSERT returns from this helper, not from the test that called it, so the test
        // still runs on.
        ASSERT_GT(sio_open_input(m.sio, in_path().c_str()), 0);
    }
    void output() { ASSERT_EQ(sio_open_output(m.sio, out_path().c_str()), 1); }
    std::string in_path() const { return dir.file("in.bin"); }
    std::string out_path() const { return dir.file("out.bin"); }
    std::string written() const { return testing_support::temp_dir::read(out_path()); }

    // A routine that does not wait; its cost.
    int call(uint16_t routine) {
        const int cost = dispatch(routine);
        EXPECT_NE(cost, z80_service_waits) << std::hex << routine;
        return cost;
    }
    // A byte routine: the byte, or -1 for carry (with A = 0).
    int receive_with(uint16_t routine) {
        call(routine);
        // Bit 0 of F is the carry. The -1 cannot be mistaken for a received byte, not even for 0,
        // which is a valid one.
        if (m.cpu.F & 0x01) {
            EXPECT_EQ(m.cpu.A, 0);
            return -1;
        }
        return m.cpu.A;
    }
    void send(const std::string& text) {
        for (const char c : text) {
            m.cpu.A = static_cast<uint8_t>(c);
            call(send_byte);
        }
    }

    testing_support::temp_dir dir;
};

TEST_F(serial_services_test, bytes_come_in_order_then_the_end_of_file) {
    struct case_ {
        const char* name;
        std::string file;
        uint16_t routine;
        std::vector<int> bytes; // -1: carry, nothing came
    };
    // Reading past the end tells the routines apart: after AB, receive gives 0x1A again and again,
    // while receive_timed gives it once and then carry. The third file needs its length of 3
    // because it holds a 0 byte, and its literal is split so that the B is not read as another hex
    // digit of \x1A.
    const case_ cases[] = {
        {"an end-of-file byte follows the file", "AB", receive, {0x41, 0x42, 0x1A, 0x1A, 0x1A}},
        {"BCE2 is BCE5", "AB", receive_other, {0x41, 0x42, 0x1A, 0x1A}},
        {"a file that ends in one gets no other", "A\x1A", receive, {0x41, 0x1A, 0x1A}},
        {"one inside the file is a byte like any",
         std::string("\x1A"
                     "B\x00",
                     3),
         receive,
         {0x1A, 0x42, 0x00, 0x1A, 0x1A}},
        {"the time-out reports nothing past the end", "AB", receive_timed, {0x41, 0x42, 0x1A, -1, -1}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        use_model(m, model_g850);
        input(c.file);
        // Three distinct values show that the byte routines hand back BC, DE and HL unchanged, at
        // the end of the file as well.
        m.cpu.set_bc(0x1234);
        m.cpu.set_de(0x5678);
        m.cpu.set_hl(0x9ABC);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) got.push_back(receive_with(c.routine));
        EXPECT_EQ(got, c.bytes);
        EXPECT_EQ(m.cpu.bc(), 0x1234);
        EXPECT_EQ(m.cpu.de(), 0x5678);
        EXPECT_EQ(m.cpu.hl(), 0x9ABC);
    }
}

TEST_F(serial_services_test, the_input_file_is_read_afresh_when_a_session_opens) {
    input("AB");
    EXPECT_EQ(receive_with(receive), 'A');
    // The file changes on disk in mid-session. B still comes, from the contents already read; X
    // comes once open has started a new session.
    dir.write("in.bin", "XYZ");
    EXPECT_EQ(receive_with(receive), 'B') << "the session goes on with what it read";
    call(open);
    EXPECT_EQ(receive_with(receive), 'X');
    call(close);
    EXPECT_EQ(receive_with(receive), 'X') << "a receive after a close opens a session";
    // This ends the session too, or Y would come next. The file is emptied after the call and is
    // still seen as empty, so it is read at the following receive and not here.
    call(initialise);
    dir.write("in.bin", "");
    EXPECT_EQ(receive_with(receive), 0x1A) << "a file emptied since gives the end of file alone";
    // The routines share one place in the file: receive has already handed out the end-of-file
    // byte, so the timed one has nothing left to report.
    EXPECT_EQ(receive_with(receive_timed), -1);
    dir.write("other.bin", "Q");
    ASSERT_EQ(sio_open_input(m.sio, dir.file("other.bin").c_str()), 1);
    EXPECT_EQ(receive_with(receive), 'Q') << "a file named on the SIO screen is received from its start";
}

TEST_F(serial_services_test, without_an_input_file_a_receive_waits_for_one) {
    for (const uint16_t routine : {receive, receive_timed, receive_line}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        restart();
        use_model(m, model_g850);
        m.cpu.set_hl(0x7000);
        ASSERT_EQ(dispatch(routine), z80_service_waits);
        ASSERT_EQ(m.service_wait.kind, service_kind::serial);
        // A step with still no file named leaves the wait pending, for receive_timed as well,
        // whose time-out has not yet run out.
        EXPECT_EQ(service_wait_step(m, &m.cpu), -1);
        // Naming the file in mid-wait is enough: the next step opens it and completes the routine
        // that was waiting.
        input("K\r");
        EXPECT_GT(service_wait_step(m, &m.cpu), 0);
        EXPECT_EQ(m.service_wait.kind, service_kind::none);
        EXPECT_EQ(m.cpu.F & 0x01, 0);
        // A line receive leaves the line's end in A, here 0x0D, so its text is checked through B
        // and the buffer.
        if (routine == receive_line) {
            EXPECT_EQ(m.cpu.B, 1);
            EXPECT_EQ(m.memory[0x7000], 'K');
        } else {
            EXPECT_EQ(m.cpu.A, 'K');
        }
    }
}

TEST_F(serial_services_test, on_breaks_the_wait_for_an_input_file) {
    // receive_timed is left out because it ends by itself, as the next test shows.
    for (const uint16_t routine : {receive, receive_other, receive_line}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        restart();
        use_model(m, model_g850);
        m.cpu.set_hl(0x7000);
        // A value other than 0, so that even a lone closing 0 would show.
        m.memory[0x7000] = 0x55;
        ASSERT_EQ(dispatch(routine), z80_service_waits);
        // Many frames pass; nothing but ON ends it.
        for (int frame = 0; frame < 1000; ++frame) ASSERT_EQ(service_wait_step(m, &m.cpu), -1);
        type_keys({key_on});
        EXPECT_GT(drive::finish_wait(m, &m.cpu), 0);
        EXPECT_EQ(m.cpu.F & 0x01, 0x01);
        EXPECT_EQ(m.cpu.A, 0);
        if (routine == receive_line) {
            EXPECT_EQ(m.cpu.B, 0);
            EXPECT_EQ(m.memory[0x7000], 0x55) << "nothing stored";
        }
    }
}

TEST_F(serial_services_test, the_time_out_without_an_input_file_is_a_tenth_of_a_second) {
    // A tenth of the refresh rate, but at least one frame: 1 gives 1, 60 gives 6 and 100 gives 10.
    for (const int refresh : {1, 60, 100}) {
        SCOPED_TRACE(refresh);
        restart();
        use_model(m, model_g850);
        m.config.refresh = refresh;
        ASSERT_EQ(dispatch(receive_timed), z80_service_waits);
        // Starts at 1 because the loop's condition makes the step: a wait that ends on its first
        // step leaves 1. A wait that never ended would stop at 1000 and fail the check below.
        int frames = 1;
        while (service_wait_step(m, &m.cpu) < 0 && frames < 1000) ++frames;
        EXPECT_LE(frames, std::max(refresh / 10, 1));
        EXPECT_EQ(m.cpu.F & 0x01, 0x01);
        EXPECT_EQ(m.service_wait.kind, service_kind::none);
    }
}

TEST_F(serial_services_test, lines_end_at_cr_lf_or_the_pair_and_at_the_end_of_file) {
    // What one call should give: the text, the byte left in A and the carry. Carry marks a call
    // that found the end of the file before any text; text cut short by the end of the file comes
    // without it, and the next call reports it.
    struct line {
        std::string text;
        uint8_t ended;
        bool carry = false;
    };
    struct case_ {
        const char* name;
        std::string file;
        std::vector<line> lines;
    };
    const std::string long_line(300, 'x');
    const std::string full_line(serial_line_limit, 'y');
    // In the second file, five bytes make four line ends: CR, CR LF, LF, CR. The byte 0x1A stops
    // the lines for good, so the B behind it never comes, although the byte routines pass it over.
    // A full line of 255 reports its CR and not the 0 of a cut line, and its CR LF leaves no empty
    // line behind.
    const case_ cases[] = {
        {"each line end",
         "ABC\rDEF\nGHI\r\nJKL",
         {{"ABC", 0x0D}, {"DEF", 0x0A}, {"GHI", 0x0D}, {"JKL", 0x1A}, {"", 0x1A, true}, {"", 0x1A, true}}},
        {"empty lines; LF CR is two ends",
         "\r\r\n\n\r",
         {{"", 0x0D}, {"", 0x0D}, {"", 0x0A}, {"", 0x0D}, {"", 0x1A, true}}},
        {"a line end just before the end of file", "AB\r\n\x1A", {{"AB", 0x0D}, {"", 0x1A, true}}},
        {"the end-of-file byte inside the file ends the text",
         "A\x1A"
         "B\r",
         {{"A", 0x1A}, {"", 0x1A, true}}},
        {"an over-long line comes in pieces",
         long_line + "\r\nZ",
         {{std::string(255, 'x'), 0x00}, {std::string(45, 'x'), 0x0D}, {"Z", 0x1A}}},
        {"a line of the limit's length is one line", full_line + "\r\nZ", {{full_line, 0x0D}, {"Z", 0x1A}}},
    };
    constexpr uint16_t buffer = 0x7000;
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        use_model(m, model_g850);
        input(c.file);
        for (const line& want : c.lines) {
            SCOPED_TRACE(want.text);
            // Refilled before each line, so that the 0 after the text and the untouched byte
            // behind it cannot be left over from the line before. The longest line needs 255 + 2
            // bytes of the 0x200.
            std::fill(m.memory.begin() + buffer, m.memory.begin() + buffer + 0x200, 0xEE);
            m.cpu.set_hl(buffer);
            m.cpu.set_de(0x1234);
            call(receive_line);
            EXPECT_EQ(m.cpu.A, want.ended);
            EXPECT_EQ(m.cpu.F & 0x01, want.carry ? 1 : 0);
            EXPECT_EQ(m.cpu.B, want.text.size());
            EXPECT_EQ(m.cpu.hl(), buffer);
            EXPECT_EQ(m.cpu.de(), 0x1234);
            const std::string stored(m.memory.begin() + buffer, m.memory.begin() + buffer + want.text.size());
            EXPECT_EQ(stored, want.text);
            EXPECT_EQ(m.memory[buffer + want.text.size()], 0);
            EXPECT_EQ(m.memory[buffer + want.text.size() + 1], 0xEE) << "nothing past the 0";
        }
    }
}

TEST_F(serial_services_test, a_line_wraps_after_ffff_and_stores_nothing_in_the_rom_windows) {
    // From FFF8h, the characters 0 to 7 fall on FFF8h to FFFFh and are not stored. 8 to F go to
    // 0000h to 0007h, and the closing 0 to 0008h. B still counts all 16.
    input("0123456789ABCDEF\r");
    m.memory[0xFFFF] = 0x77;
    m.memory[0x0009] = 0xEE;
    m.cpu.set_hl(0xFFF8);
    call(receive_line);
    EXPECT_EQ(m.cpu.B, 16);
    EXPECT_EQ(m.memory[0xFFFF], 0x77);
    EXPECT_EQ(std::string(m.memory.begin(), m.memory.begin() + 9), std::string("89ABCDEF\0", 9));
    EXPECT_EQ(m.memory[0x0009], 0xEE);
}

TEST_F(serial_services_test, sent_bytes_reach_the_output_file_at_the_next_frames_flush) {
    output();
    // The other tests call the dispatcher directly. Here the interpreter has to reach it from the
    // program's own CALLs, through this hook and the switch below.
    m.cpu.bus.iocs_dispatch = bus_iocs_dispatch;
    m.cpu.iocs_on = 1;
    // The endless loop at the end keeps the session open, so it is the frame's flush that writes
    // the file and not a close.
    const uint8_t program[] = {
        0x3E, 0x48,       // 7000 LD A,'H'
        0xCD, 0xAF, 0xBF, // 7002 CALL BFAFh     send A
        0x21, 0x20, 0x70, // 7005 LD HL,7020h
        0xCD, 0xB2, 0xBF, // 7008 CALL BFB2h     send the text at (HL)
        0x18, 0xFE,       // 700B JR 700Bh       never closes
    };
    std::copy(std::begin(program), std::end(program), m.memory.begin() + 0x7000);
    // The array's own 0 is copied too and ends the text: I, CR and LF lie at 7020h to 7022h and
    // the 0 at 7023h, where HL stops.
    const char text[] = "I\r\n";
    std::copy(std::begin(text), std::end(text), m.memory.begin() + 0x7020);
    m.cpu.PC = 0x7000;
    m.cpu.SP = 0x7F00;
    machine_start(m, run_mode::rom);
    machine_frame(m, {});
    EXPECT_FALSE(std::filesystem::exists(out_path())) << "written by the flush of the frame after";
    EXPECT_EQ(m.cpu.hl(), 0x7023) << "at the text's 0";
    machine_frame(m, {});
    EXPECT_EQ(written(), "HI\r\n");
}

TEST_F(serial_services_test, an_output_session_replaces_the_file_with_everything_sent_in_it) {
    // The file goes from old to AB, ABC, D, E and F. It changes at a flush that has bytes to
    // write, never at the open, close or initialise itself.
    dir.write("out.bin", "old");
    output();
    call(open);
    sio_flush(m.sio);
    EXPECT_EQ(written(), "old") << "a session with nothing sent leaves the file";
    send("AB");
    sio_flush(m.sio);
    EXPECT_EQ(written(), "AB");
    send("C");
    sio_flush(m.sio);
    EXPECT_EQ(written(), "ABC") << "the whole session, not the bytes since the last flush";
    call(open);
    sio_flush(m.sio);
    EXPECT_EQ(written(), "ABC");
    send("D");
    sio_flush(m.sio);
    EXPECT_EQ(written(), "D");
    call(close);
    send("E");
    sio_flush(m.sio);
    EXPECT_EQ(written(), "E") << "a send after a close opens a session";
    call(initialise);
    send("F");
    sio_flush(m.sio);
    EXPECT_EQ(written(), "F");
}

TEST_F(serial_services_test, without_an_output_file_bytes_are_dropped) {
    // With no file named these bytes are not saved up: naming one afterwards must not bring them
    // back.
    send("lost");
    output();
    send("kept");
    sio_flush(m.sio);
    EXPECT_EQ(written(), "kept");
    // Another file chosen: the session before went to the old file, the new one gets what follows.
    const std::string other = dir.file("other.bin");
    // Naming another file also starts a new session, so the bytes already sent to the first are
    // not repeated in the second.
    ASSERT_EQ(sio_open_output(m.sio, other.c_str()), 1);
    send("new");
    sio_flush(m.sio);
    EXPECT_EQ(written(), "kept");
    EXPECT_EQ(testing_support::temp_dir::read(other), "new");
}

TEST_F(serial_services_test, a_failed_write_is_said_once_and_tried_again_with_the_next_byte) {
    output();
    // A copy of the real operations in which the write alone fails. The machine is given a pointer
    // to this local, so it has to live as long as the machine may use it.
    file_write_ops failing = system_file_write;
    failing.write = [](int, const void*, std::size_t) -> long {
        // The error set here supplies the words after the path in the message expected below.
        errno = ENOSPC;
        return -1;
    };
    m.sio.file_ops = &failing;
    testing::internal::CaptureStderr();
    send("AB");
    EXPECT_FALSE(sio_flush(m.sio));
    send("C");
    EXPECT_FALSE(sio_flush(m.sio));
    const std::string said = testing::internal::GetCapturedStderr();
    // Two flushes failed, but the exact comparison allows for one message.
    EXPECT_EQ(said, "vexo: cannot write the serial output " + out_path() + ": no space left on device\n");
    // Writing works again, yet a flush tries nothing until another byte is sent. D then brings out
    // the whole session, ABC included.
    m.sio.file_ops = &system_file_write;
    EXPECT_TRUE(sio_flush(m.sio)) << "nothing new: nothing tried";
    send("D");
    EXPECT_TRUE(sio_flush(m.sio));
    EXPECT_EQ(written(), "ABCD") << "nothing sent was lost";
}

TEST_F(serial_services_test, an_output_written_in_place_gets_each_byte_once) {
    const std::string path = out_path();
    // A FIFO cannot take back what was written to it. If each flush wrote the whole session, as it
    // does for an ordinary file, the reader would get ABABC.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The reading end is opened first, and without blocking, since no writer exists yet. Held
    // open, it keeps the bytes in the pipe until the read below.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    output();
    send("AB");
    EXPECT_TRUE(sio_flush(m.sio));
    send("C");
    EXPECT_TRUE(sio_flush(m.sio));
    char got[16] = {};
    const ssize_t count = ::read(reader, got, sizeof got);
    ::close(reader);
    EXPECT_EQ(std::string(got, count > 0 ? static_cast<std::size_t>(count) : 0), "ABC");
}

TEST_F(serial_services_test, an_output_session_stops_at_its_limit_and_says_so_once) {
    output();
    testing::internal::CaptureStderr();
    // Two bytes too many: the first brings the message and the second must add nothing to it.
    for (std::size_t i = 0; i < sio_native_output_limit + 2; ++i) {
        m.cpu.A = static_cast<uint8_t>(i);
        call(send_byte);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "vexo: the serial output " + out_path() + " holds " +
                        std::to_string(sio_native_output_limit) + " bytes; later bytes are dropped\n");
    sio_flush(m.sio);
    EXPECT_EQ(written().size(), sio_native_output_limit);
}

TEST_F(serial_services_test, a_text_without_its_0_stops_after_the_whole_address_space) {
    output();
    // With no 0 anywhere, the send can end only by its count. After 0x10000 bytes HL has wrapped
    // round to where it began.
    std::fill(m.memory.begin(), m.memory.end(), 'x');
    m.cpu.set_hl(0x1234);
    EXPECT_EQ(call(send_text), 500 + 1000 * 0x10000);
    EXPECT_EQ(m.cpu.hl(), 0x1234);
    sio_flush(m.sio);
    EXPECT_EQ(written().size(), 0x10000u);
}

TEST_F(serial_services_test, with_a_rom_the_roms_own_routines_run) {
    use_rom(m, true);
    // A file with a byte ready, so the -1 below comes from the ROM being present and not from a
    // lack of input.
    input("A");
    for (const uint16_t routine : {initialise, receive_timed, receive_other, receive, open, close,
                                   receive_line, send_byte, send_text}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        EXPECT_EQ(dispatch(routine), -1);
    }
    // The other models have no such routines: the missing ROM's calls return at once.
    use_rom(m, false);
    use_model(m, model_g815);
    // The cost of any call into a missing ROM. On the PC-G850 the same address would have received
    // the byte.
    EXPECT_EQ(dispatch(receive), 100);
}

} // namespace
} // namespace vexo
