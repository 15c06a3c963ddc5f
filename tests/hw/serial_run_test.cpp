// Serial files moved by Z80 programs of our own that work the 11-pin lines by polling, as the
// machine's transfer routines do.
#include <random>

#include "base/file_write.h"
#include "frontends/sdl/run_end.h"
#include "hw_test.h"
#include "z80_program.h"
#include "frontends/sdl/program.h"

namespace vexo::test {
namespace {

constexpr uint16_t code_origin = 0x1000;
constexpr uint16_t data_area = 0x2000;
constexpr uint16_t result_end = 0x7FF0;    // receiver: address after the last byte stored
constexpr uint16_t result_errors = 0x7FF2; // receiver: bytes with a parity error

int write_count = 0; // files written while a test counts them

// The programs run in the frame loop; the serial output reaches its file through the front-end's
// flushes of each frame and of the run's end, which work on the program's machine.
class serial_run_test : public hw_test {
  protected:
    serial_run_test() : hw_test(program_machine) {}
    // Runs code at 0x1000 as a program started from the command line: its RET ends the run.
    void run_program(const z80_program& p) {
        const std::vector<uint8_t> code = p.link();
        std::copy(code.begin(), code.end(), m.memory.begin() + code_origin);
        m.cpu.PC = code_origin;
        m.cpu.SP = 0x7FF6;
        m.ports.power_flag = 1;
        run_machine(m, run_mode::program);
    }

    static std::vector<uint8_t> some_bytes(std::size_t count, unsigned seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes(count);
        for (auto& byte : bytes)
            byte = static_cast<uint8_t>(random() % 0x1A); // no end-of-file byte inside
        return bytes;
    }
};

// Raises BUSY, then per byte: ACK high marks a byte coming (three start polls), eight polls
// of Xin carrying the data bits inverted, one the inverted parity bit, two stop polls.
// clang-format off
z80_program receiver() {
    z80_program p(code_origin);
    p.out(0x15, 0x80);                //            Xin enabled
    p.out(0x18, 0x01);                //            BUSY high: the transfer begins
    p.emit({0x21, 0x00, 0x20,         //            LD HL,2000h
            0x1E, 0x00});             //            LD E,0           parity errors
    p.label("next");
    p.emit({0xDB, 0x1F,               // next:      IN A,(1Fh)
            0xE6, 0x02});             //            AND 02h          ACK
    p.relative(0x28, "done");         //            JR Z,done        no more bytes
    p.emit({0xDB, 0x1F,               //            IN A,(1Fh)
            0xDB, 0x1F,               //            IN A,(1Fh)
            0x06, 0x08});             //            LD B,8
    p.label("bit");
    p.emit({0xDB, 0x1F,               // bit:       IN A,(1Fh)
            0xEE, 0x04,               //            XOR 04h          Xin is the bit inverted
            0x0F,                     //            RRCA
            0x0F,                     //            RRCA
            0x0F,                     //            RRCA             bit 2 into the carry
            0xCB, 0x19});             //            RR C             least significant bit first
    p.relative(0x10, "bit");          //            DJNZ bit
    p.emit({0xDB, 0x1F,               //            IN A,(1Fh)
            0xEE, 0x04,               //            XOR 04h
            0xE6, 0x04,               //            AND 04h          the parity bit, at bit 2
            0xA9});                   //            XOR C            nine bits: their parity must be odd
    p.absolute({0xE2}, "parity_ok");  //            JP PO,parity_ok
    p.emit({0x1C});                   //            INC E
    p.label("parity_ok");
    p.emit({0xDB, 0x1F,               // parity_ok: IN A,(1Fh)
            0xDB, 0x1F,               //            IN A,(1Fh)
            0x71,                     //            LD (HL),C
            0x23});                   //            INC HL
    p.relative(0x18, "next");         //            JR next
    p.label("done");
    p.out(0x18, 0x00);                // done:      BUSY and Dout low
    p.emit({0xDB, 0x1F,               //            IN A,(1Fh)       seen low: the stream rewinds
            0x22, 0xF0, 0x7F,         //            LD (7FF0h),HL
            0x7B,                     //            LD A,E
            0x32, 0xF2, 0x7F,         //            LD (7FF2h),A
            0xC9});                   //            RET
    return p;
}
// clang-format on

// Raises Dout, checks that ACK answers, then sends DE bytes from 2000h: per byte a start
// sample, eight data samples (Xout low for a 1) and a stop sample; Dout falls at the end.
// With reception_per_byte, Dout falls and rises again after every byte, so that each byte is
// a reception of its own.
// clang-format off
z80_program sender(uint16_t count, bool reception_per_byte = false) {
    z80_program p(code_origin);
    const auto low = static_cast<uint8_t>(count), high = static_cast<uint8_t>(count >> 8);
    p.emit({0x21, 0x00, 0x20,   //            LD HL,2000h
            0x11, low, high});  //            LD DE,count
    p.out(0x18, 0x02);          //            Dout high: a reception starts
    p.emit({0xDB, 0x1F,         //            IN A,(1Fh)
            0xE6, 0x02});       //            AND 02h
    p.relative(0x28, "quit");   //            JR Z,quit        nobody listening
    p.label("byte");
    p.emit({0x4E});             // byte:      LD C,(HL)
    p.out(0x18, 0x82);          //            start bit
    p.emit({0x06, 0x08});       //            LD B,8
    p.label("bit");
    p.emit({0xCB, 0x19,         // bit:       RR C
            0x3E, 0x02});       //            LD A,02h         Xout low: a 1
    p.relative(0x38, "send");   //            JR C,send
    p.emit({0x3E, 0x82});       //            LD A,82h         Xout high: a 0
    p.label("send");
    p.emit({0xD3, 0x18});       // send:      OUT (18h),A
    p.relative(0x10, "bit");    //            DJNZ bit
    p.out(0x18, 0x82);          //            stop bit
    if (reception_per_byte) {
        p.out(0x18, 0x00);      //            Dout low: this reception ends
        p.out(0x18, 0x02);      //            Dout high: the next one starts
    }
    p.emit({0x23,               //            INC HL
            0x1B,               //            DEC DE
            0x7A,               //            LD A,D
            0xB3});             //            OR E
    p.relative(0x20, "byte");   //            JR NZ,byte
    p.label("quit");
    p.out(0x18, 0x00);          // quit:      Dout low: the reception ends
    p.emit({0xC9});             //            RET
    return p;
}
// clang-format on

TEST_F(serial_run_test, a_program_receives_a_file_through_the_pin_port) {
    const std::string path = scratch_file("program.bin");
    const std::vector<uint8_t> file = some_bytes(700, 1);
    write_file(path, file);
    ASSERT_EQ(sio_open_input(m.sio, path.c_str()), 700);
    run_program(receiver());

    std::vector<uint8_t> expected = file;
    expected.push_back(0x1A);
    const uint16_t end = z80_read16(&m.cpu, result_end);
    ASSERT_EQ(end, data_area + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), m.memory.begin() + data_area));
    EXPECT_EQ(m.memory[result_errors], 0) << "every byte came with odd parity";
    EXPECT_EQ(m.sio.sio_counter, 0) << "the poll with BUSY and Dout low rewound the stream";
    EXPECT_EQ(m.sio.sio_mode, 1);

    // The file is read again for the next transfer.
    const std::vector<uint8_t> second = some_bytes(5, 2);
    write_file(path, second);
    run_program(receiver());
    EXPECT_EQ(z80_read16(&m.cpu, result_end), data_area + second.size() + 1);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), m.memory.begin() + data_area));
}

TEST_F(serial_run_test, a_program_sends_bytes_into_the_output_file) {
    const std::string path = scratch_file("saved.bin");
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    std::vector<uint8_t> bytes = some_bytes(300, 3);
    bytes[0] = 0xFF;
    bytes[1] = 0x00;
    bytes[2] = 0x80;
    std::copy(bytes.begin(), bytes.end(), m.memory.begin() + data_area);
    run_program(sender(static_cast<uint16_t>(bytes.size())));
    EXPECT_TRUE(finish_run()) << "the end of the run writes what no frame has written yet";
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_FALSE(m.sio.sio_receiving);
    EXPECT_EQ(m.ports.pin_inputs, 0x00) << "ACK fell with the reception";
}

// A transfer routine that ends a reception for every byte replaces the file at most once a
// frame, with the last reception's byte, however many receptions the frame held.
TEST_F(serial_run_test, receptions_one_byte_each_write_the_file_at_most_once_a_frame) {
    const std::string path = scratch_file("saved.bin");
    ASSERT_EQ(sio_open_output(m.sio, path.c_str()), 1);
    const std::vector<uint8_t> bytes = some_bytes(400, 4);
    std::copy(bytes.begin(), bytes.end(), m.memory.begin() + data_area);
    m.config.clock_hz = 600000; // 10000 T-states a frame: the transfer takes several frames
    write_count = 0;
    file_write_ops counting = system_file_write;
    counting.create = [](const char* name, unsigned mode) {
        ++write_count;
        return system_file_write.create(name, mode);
    };
    m.sio.file_ops = &counting;
    run_program(sender(static_cast<uint16_t>(bytes.size()), true));
    finish_run();
    m.sio.file_ops = &system_file_write;
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{bytes.back()}));
    ASSERT_GT(pace.frames, 4u);
    EXPECT_GT(write_count, 1);
    EXPECT_LE(write_count, static_cast<int>(pace.frames)) << "frames run: " << pace.frames;
}

} // namespace
} // namespace vexo::test
