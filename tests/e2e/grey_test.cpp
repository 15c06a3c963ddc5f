// Grey made the way programs make it, by lighting dots part of the time, drawn by the fading
// shading as a steady half-way shade: a program of our own flickers dots on six text rows at
// six phases of the frame, and the screenshot is read back.
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/images.h"
#include "base/model.h"
#include "e2e/e2e.h"

namespace vexo::e2e {
namespace {

// Z80 code with its T-states counted as it is written, so that writes can be laid out in time.
struct timed_code {
    static constexpr uint16_t origin = 0x0100;
    std::vector<uint8_t> bytes;
    long t = 0; // T-states from the start, along the path the code runs

    uint16_t here() const { return static_cast<uint16_t>(origin + bytes.size()); }
    void op(std::initializer_list<uint8_t> code, int tstates) {
        bytes.insert(bytes.end(), code);
        t += tstates;
    }
    void command(uint8_t value) {
        op({0x3E, value}, 7); // LD A,value
        op({0xD3, 0x40}, 11); // OUT (40h),A
    }
    void locate(int page, int column) {
        command(static_cast<uint8_t>(0xB0 | page));
        command(static_cast<uint8_t>(column & 0x0F));
        command(static_cast<uint8_t>(0x10 | column >> 4));
    }
    void data_from_a(int count) {
        for (int i = 0; i < count; ++i) op({0xD3, 0x41}, 11); // OUT (41h),A
    }
    // Spends T-states until t reaches `until`.
    void wait_until(long until) {
        long left = until - t;
        ASSERT_GE(left, 60);
        const long turns = (left - 5 - 20) / 26;
        op({0x01, static_cast<uint8_t>(turns), static_cast<uint8_t>(turns >> 8)}, 10); // LD BC,turns
        op({0x0B}, 0);                                                                 // DEC BC
        op({0x78}, 0);                                                                 // LD A,B
        op({0xB1}, 0);                                                                 // OR C
        op({0x20, 0xFB}, 0);                                                           // JR NZ,-5
        t += 26 * turns - 5;
        left = until - t;
        while (left % 4 != 0) {
            if (left % 4 == 2) {
                op({0x23}, 6); // INC HL
                left -= 6;
            } else {
                op({0x16, 0x00}, 7); // LD D,0
                left -= 7;
            }
        }
        for (; left > 0; left -= 4) op({0x00}, 4); // NOP
    }
};

constexpr long frame_tstates = 9000000 / 60; // the PC-G850 at 60 frames a second
constexpr int slots = 12;                    // the frame in twelfths
constexpr int start_line = 4;                // so that every text row shows two memory rows
constexpr int on_column = 0, off_column = 60, half_column = 20, toggled_column = 40, block = 4;

// Pages 0-5 each hold four dot columns always lit, four never lit, four lit for half of every
// frame (from twelfth p to twelfth p + 6 on page p) and four lit in every other frame (turned
// over at twelfth 2p). The loop lasts exactly one frame, so the phases stay where they are.
std::vector<uint8_t> flicker_program(uint16_t* toggles) {
    timed_code c;
    c.op({0xF3}, 4);                                                           // DI
    for (const uint8_t command : {0xAF, 0xA4, 0xA6, 0x8F}) c.command(command); // on, normal, contrast 15
    c.command(0x40 + start_line);
    for (int page = 0; page < 6; ++page) {
        c.locate(page, on_column);
        c.op({0x3E, 0xFF}, 7); // LD A,FFh
        c.data_from_a(block);
    }
    const uint16_t loop = c.here();
    const long loop_start = c.t;
    // The turned-over bytes live after the code; their addresses are filled in below.
    std::vector<std::size_t> toggle_operands;
    for (int slot = 0; slot < slots; ++slot) {
        const long slot_start = c.t;
        c.locate(slot % 6, half_column);
        c.op({0x3E, static_cast<uint8_t>(slot < 6 ? 0xFF : 0x00)}, 7); // LD A,value
        c.data_from_a(block);
        c.locate(slot / 2, toggled_column);
        toggle_operands.push_back(c.bytes.size() + 1);
        c.op({0x3A, 0, 0}, 13);                                       // LD A,(toggle)
        c.op({static_cast<uint8_t>(slot % 2 == 0 ? 0x2F : 0x00)}, 4); // CPL, or NOP when it stays
        toggle_operands.push_back(c.bytes.size() + 1);
        c.op({0x32, 0, 0}, 13); // LD (toggle),A
        c.data_from_a(block);
        c.wait_until(slot_start + frame_tstates / slots - (slot == slots - 1 ? 10 : 0));
    }
    c.op({0xC3, static_cast<uint8_t>(loop), static_cast<uint8_t>(loop >> 8)}, 10); // JP loop
    EXPECT_EQ(c.t - loop_start, frame_tstates);
    *toggles = c.here();
    for (std::size_t i = 0; i < toggle_operands.size(); ++i) {
        const auto address = static_cast<uint16_t>(*toggles + i / 4); // two slots, two operands each
        c.bytes[toggle_operands[i]] = static_cast<uint8_t>(address);
        c.bytes[toggle_operands[i] + 1] = static_cast<uint8_t>(address >> 8);
    }
    c.bytes.insert(c.bytes.end(), 6, 0x00);
    return c.bytes;
}

struct rgb {
    int r, g, b;
};

std::vector<uint8_t> read_png(const std::string& path, int* width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    return pixels;
}

TEST(Grey, DotsLitHalfTheTimeShowHalfWayOnEveryRowAndPhase) {
    VEXO_E2E_WORKSPACE(w);
    uint16_t toggles = 0;
    const std::vector<uint8_t> code = flicker_program(&toggles);
    std::vector<uint8_t> image(timed_code::origin + code.size());
    std::copy(code.begin(), code.end(), image.begin() + timed_code::origin);
    w.write("flicker.hex", hex_text(image.data(), timed_code::origin, static_cast<int>(code.size())));

    constexpr int zoom = 2;
    const model_rect lcd = machine_model_get(model_g850).lcd_rect;
    const rgb off{0xAA, 0xDD, 0xBB}, on{0x00, 0x22, 0x11}; // the configured colours at contrast 15
    constexpr int steps = 7;                               // an eighth of a second at 60 frames a second
    for (const char* scales : {"0", "16"}) {
        SCOPED_TRACE(testing::Message() << "lcd_scales " << scales);
        const run_result r =
            w.run_headless({"-frames=60", std::string("-lcd_scales=") + scales,
                            "-zoom=" + std::to_string(zoom), "-screenshot=shot.png", "flicker.hex", "100"});
        ASSERT_EQ(r.status, 0) << describe(r);
        int width = 0;
        const std::vector<uint8_t> png = read_png(w.file("shot.png"), &width);
        ASSERT_FALSE(png.empty());
        auto dot = [&](int column, int line) {
            const int x = lcd.x * zoom / 10 + zoom * column, y = lcd.y * zoom / 10 + zoom * line;
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            return rgb{png[at], png[at + 1], png[at + 2]};
        };
        rgb least{255, 255, 255}, most{0, 0, 0};
        for (int page = 0; page < 6; ++page) {
            // Bits 4 and 7 of the page: screen lines 8 page and 8 page + 3 at start line 4.
            for (const int line : {8 * page, 8 * page + 3}) {
                SCOPED_TRACE(testing::Message() << "page " << page << ", screen line " << line);
                for (int k = 0; k < block; ++k) {
                    const rgb lit = dot(on_column + k, line), dark = dot(off_column + k, line);
                    EXPECT_EQ((std::vector{lit.r, lit.g, lit.b}), (std::vector{on.r, on.g, on.b}));
                    EXPECT_EQ((std::vector{dark.r, dark.g, dark.b}), (std::vector{off.r, off.g, off.b}));
                    for (const int column : {half_column + k, toggled_column + k}) {
                        const rgb grey = dot(column, line);
                        // Half-way between off and on, give or take one step of the ramp (and the
                        // colour's own rounding).
                        auto near_half = [](int value, int a, int b) {
                            return std::abs(2 * value - (a + b)) <= 2 * (std::abs(a - b) / steps + 1);
                        };
                        EXPECT_TRUE(near_half(grey.r, off.r, on.r) && near_half(grey.g, off.g, on.g) &&
                                    near_half(grey.b, off.b, on.b))
                            << "column " << column << ": " << grey.r << " " << grey.g << " " << grey.b;
                        least = {std::min(least.r, grey.r), std::min(least.g, grey.g),
                                 std::min(least.b, grey.b)};
                        most = {std::max(most.r, grey.r), std::max(most.g, grey.g), std::max(most.b, grey.b)};
                    }
                }
            }
        }
        // The same grey everywhere: at most one step of the ramp between the lightest and darkest.
        EXPECT_LE(most.r - least.r, std::abs(on.r - off.r) / steps + 1);
        EXPECT_LE(most.g - least.g, std::abs(on.g - off.g) / steps + 1);
        EXPECT_LE(most.b - least.b, std::abs(on.b - off.b) / steps + 1);
    }
}

// Two pictures drawn in turn with the dot-pattern routine BFD0, each held for 2.1 frames: the
// dots lit in one of them are lit half the time, and the rows are drawn one after the other, at
// other moments of the frame in every round. Every row shows each class of dots in one shade:
// those in both pictures exactly on, those in neither exactly off, the others half way, within
// a step of the shades asked for.
constexpr int classes = 4; // in both pictures, in neither, in the first only, in the second only
constexpr int class_width = 36;

std::vector<uint8_t> alternating_pictures_program() {
    timed_code c;
    c.op({0xF3}, 4);                                                           // DI
    for (const uint8_t command : {0xAF, 0xA4, 0xA6, 0x8F}) c.command(command); // on, normal, contrast 15
    const uint16_t loop = c.here();
    const long loop_start = c.t;
    std::vector<std::size_t> picture_operands;
    constexpr long half_period = frame_tstates * 21 / 10; // 2.1 frames
    for (int picture = 0; picture < 2; ++picture) {
        const long start = c.t;
        for (int row = 0; row < 6; ++row) {
            picture_operands.push_back(c.bytes.size() + 1);
            c.op({0x21, 0, 0}, 10);                            // LD HL,picture
            c.op({0x11, 0x00, static_cast<uint8_t>(row)}, 10); // LD DE,row 00h
            c.op({0x06, 144}, 7);                              // LD B,144
            c.op({0xCD, 0xD0, 0xBF}, 17 + 170 * 144 + 100);    // CALL BFD0h, and what the routine costs
        }
        c.wait_until(start + half_period - (picture == 1 ? 10 : 0));
    }
    c.op({0xC3, static_cast<uint8_t>(loop), static_cast<uint8_t>(loop >> 8)}, 10); // JP loop
    EXPECT_EQ(c.t - loop_start, 2 * half_period);
    // The pictures after the code: the classes side by side, the same on every row.
    const uint16_t pictures = c.here();
    for (std::size_t i = 0; i < picture_operands.size(); ++i) {
        const auto address = static_cast<uint16_t>(pictures + (i < 6 ? 0 : 144));
        c.bytes[picture_operands[i]] = static_cast<uint8_t>(address);
        c.bytes[picture_operands[i] + 1] = static_cast<uint8_t>(address >> 8);
    }
    for (int picture = 0; picture < 2; ++picture)
        for (int column = 0; column < 144; ++column) {
            const int k = column / class_width;
            const bool lit = k == 0 || (k == 2 && picture == 0) || (k == 3 && picture == 1);
            c.bytes.push_back(lit ? 0xFF : 0x00);
        }
    return c.bytes;
}

TEST(Grey, PicturesAlternatedByTheDotRoutineShowOneShadeAClassOnEveryRow) {
    VEXO_E2E_WORKSPACE(w);
    const std::vector<uint8_t> code = alternating_pictures_program();
    std::vector<uint8_t> image(timed_code::origin + code.size());
    std::copy(code.begin(), code.end(), image.begin() + timed_code::origin);
    w.write("pictures.hex", hex_text(image.data(), timed_code::origin, static_cast<int>(code.size())));

    constexpr int zoom = 2;
    const model_rect lcd = machine_model_get(model_g850).lcd_rect;
    const rgb off{0xAA, 0xDD, 0xBB}, on{0x00, 0x22, 0x11}; // the configured colours at contrast 15
    constexpr int steps = 7;                               // of the ramp at 60 frames a second
    for (const int scales : {4, 8, 16}) {
        SCOPED_TRACE(testing::Message() << "lcd_scales " << scales);
        const run_result r =
            w.run_headless({"-frames=150", "-lcd_scales=" + std::to_string(scales),
                            "-zoom=" + std::to_string(zoom), "-screenshot=shot.png", "pictures.hex", "100"});
        ASSERT_EQ(r.status, 0) << describe(r);
        int width = 0;
        const std::vector<uint8_t> png = read_png(w.file("shot.png"), &width);
        ASSERT_FALSE(png.empty());
        // The shades: evenly spaced from off to on, as many as asked for, or one a step of the ramp.
        const int top = std::min(scales, steps + 1) - 1;
        auto shade = [&](int q) {
            auto mix = [&](int a, int b) { return (a * (top - q) + b * q) / top; };
            return rgb{mix(off.r, on.r), mix(off.g, on.g), mix(off.b, on.b)};
        };
        auto colour_at = [&](int column, int line) {
            const int x = lcd.x * zoom / 10 + zoom * column, y = lcd.y * zoom / 10 + zoom * line;
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            return rgb{png[at], png[at + 1], png[at + 2]};
        };
        // Which of the shades a colour is, or -1 for none of them.
        auto shade_of = [&](const rgb& c) {
            for (int q = 0; q <= top; ++q) {
                const rgb s = shade(q);
                if (std::abs(s.r - c.r) <= 1 && std::abs(s.g - c.g) <= 1 && std::abs(s.b - c.b) <= 1)
                    return q;
            }
            return -1;
        };
        for (int k = 0; k < classes; ++k) {
            SCOPED_TRACE(testing::Message() << "class " << k);
            // How far from off towards on, by the channel that differs most: 0 off, 1 on.
            double least = 1, most = 0;
            for (int line = 0; line < 48; ++line) {
                for (const int column :
                     {k * class_width, k * class_width + 17, k * class_width + class_width - 1}) {
                    const rgb c = colour_at(column, line);
                    EXPECT_GE(shade_of(c), 0) << "line " << line << ", column " << column << ": no shade";
                    const double f = double(c.g - off.g) / double(on.g - off.g);
                    least = std::min(least, f);
                    most = std::max(most, f);
                }
            }
            const double step = 1.0 / top, slack = 0.01; // a step of the shades, and the colours' rounding
            if (k == 0) {
                EXPECT_EQ(least, 1.0) << "always lit: exactly on";
            } else if (k == 1) {
                EXPECT_EQ(most, 0.0) << "never lit: exactly off";
            } else {
                EXPECT_LE(most - least, step + slack) << "one shade on every row, within a step";
                EXPECT_LE(std::abs(least - 0.5), step + slack) << "half way, within a step";
                EXPECT_LE(std::abs(most - 0.5), step + slack) << "half way, within a step";
            }
        }
    }
}

} // namespace
} // namespace vexo::e2e
