/*
 * Builds small ROM directories and checks what load_rom makes of them: the base image, the number
 * of banks, the bank store and the two windows at 8000 and C000. Helpers generate contents that
 * can be computed again later, so a test compares the loaded bytes with a fresh call instead of
 * keeping a copy. The same contents can be written as binary or as Intel HEX, which must load
 * alike. A load needs the base image first and then bank 0, and counting goes on from there until
 * a bank is unusable. The last tests check the file readers and writers underneath.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/images.h"
#include "machine/machine.h"
#include "support/temp_dir.h"
#include "cpu/z80.h"

namespace vexo {
namespace {

using testing_support::temp_dir;

// Bank n filled with a pattern of its own, so misplaced banks show.
std::string bank_bytes(int bank, std::size_t size = rom_bank_size) {
    std::string bytes(size, '\0');
    // Bank 0 starts 00 07 0E and bank 1 starts 1F 26 2D, so two neighbouring banks differ at every
    // position. The values don't depend on the size, so a short or long file agrees with a normal
    // bank as far as both reach.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(bank) * 31) & 0xFF);
    return bytes;
}

// The same bytes as Intel HEX placed at a base address of the file's choosing.
std::string bank_hex(const std::string& bytes, unsigned base) {
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // Holds 128 KB, so a bank placed at C000 fits with room to spare. The copy below doesn't check
    // that base plus size stays inside.
    std::vector<uint8_t> memory(0x20000, 0);
    std::copy(data.begin(), data.end(), memory.begin() + base);
    // A directory of its own, so this file never turns up among the ROM files being tested.
    const temp_dir scratch;
    const std::string path = scratch.file("bank.txt");
    // A failure here is reported but doesn't stop the helper, which still returns what was
    // written.
    EXPECT_EQ(
        hex_write_file(path.c_str(), memory.data(), static_cast<int>(base), static_cast<int>(data.size())),
        static_cast<int>(data.size()));
    return temp_dir::read(path);
}

// Counts up from 0x40, so byte 1 is 0x41, where the built-in image has 0.
std::string base_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(0x40 + i);
    return bytes;
}

// rom00.bin to rom0a.bin, then a bank 11 whose name has an upper-case digit.
std::vector<std::pair<std::string, std::string>> eleven_banks_then_upper_case() {
    std::vector<std::pair<std::string, std::string>> files;
    for (int bank = 0; bank < 11; ++bank) {
        char name[16];
        // The %02x gives lower-case digits, so bank 10 is rom0a.bin.
        std::snprintf(name, sizeof name, "rom%02x.bin", static_cast<unsigned>(bank));
        files.emplace_back(name, bank_bytes(bank));
    }
    // A complete bank under a name that must not match: the count is expected to stop at 11.
    files.emplace_back("rom0B.bin", bank_bytes(11));
    return files;
}

// Each test loads into a machine of its own, m.
class RomImages : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    // A fresh machine, bound, for each case of a table.
    void reset() {
        m = machine{};
        machine_init(m);
    }
    int load() { return load_rom(m, dir.path().c_str()); }
    // Compares as many bytes as are given, so start plus that length must stay inside memory. The
    // cast is needed where char is signed: 0xC9 would otherwise be -55 and never equal 201.
    bool window_holds(uint16_t start, const std::string& bytes) const {
        return std::equal(bytes.begin(), bytes.end(), m.memory.begin() + start,
                          [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
    }
    // Banks lie one after another in the store, bank 2 starting at 2 * 16384. The end of the store
    // isn't checked, so the bank must have been loaded.
    bool bank_holds(int bank, const std::string& bytes) const {
        return std::equal(bytes.begin(), bytes.end(), m.rom.rom_bank_store.begin() + bank * rom_bank_size,
                          [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
    }
    temp_dir dir;
    machine m;
};

TEST_F(RomImages, BinaryAndHexBanksTogether) {
    dir.write("base.bin", base_bytes(100));
    dir.write("rom00.bin", bank_bytes(0));
    // Bank 1 comes from HEX and bank 0 from binary, so the format is chosen for each bank
    // separately.
    dir.write("rom01.txt", bank_hex(bank_bytes(1), 0xC000));
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(m.rom.rom_bank_count, 2);
    ASSERT_EQ(m.rom.rom_bank_store.size(), 2u * rom_bank_size);
    EXPECT_TRUE(bank_holds(0, bank_bytes(0)));
    EXPECT_TRUE(bank_holds(1, bank_bytes(1)));
    EXPECT_TRUE(window_holds(0x8000, bank_bytes(0)));
    // Both windows show bank 0 after loading, as both bank numbers are 0. Bank 1 is only in the
    // store.
    EXPECT_TRUE(window_holds(0xC000, bank_bytes(0)));
    EXPECT_TRUE(window_holds(0x0000, base_bytes(64)));
    EXPECT_TRUE(std::equal(m.boot.base_image.begin(), m.boot.base_image.end(), m.memory.begin()));
    EXPECT_EQ(m.memory[0x40], 0); // only 64 bytes of the base file are used
    EXPECT_EQ(m.rom.rom_bank, 0);
    EXPECT_EQ(m.rom.ex_bank, 0);
}

// Only the order of the bytes counts, not the address in the HEX file. Four different bases, none
// tied to the bank number, must give the same result.
TEST_F(RomImages, HexBanksMayStartAnywhere) {
    dir.write("base.txt", bank_hex(base_bytes(64), 0x7000));
    dir.write("rom00.txt", bank_hex(bank_bytes(0), 0x0000));
    dir.write("rom01.txt", bank_hex(bank_bytes(1), 0x4000));
    dir.write("rom02.bin", ""); // empty binary: the HEX file is used
    dir.write("rom02.txt", bank_hex(bank_bytes(2), 0x8000));
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(m.rom.rom_bank_count, 3);
    for (int bank = 0; bank < 3; ++bank) EXPECT_TRUE(bank_holds(bank, bank_bytes(bank))) << bank;
    EXPECT_TRUE(window_holds(0x0000, base_bytes(64)));
}

// A binary that is too long is cut to a bank, but HEX data must cover a bank exactly, so 16400
// bytes count as no bank. A bank of 16000 bytes ends the count, even with a complete rom02 after
// it.
TEST_F(RomImages, BankCountStopsAtTheFirstShortOrMissingBank) {
    struct count_case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        int count;
    } cases[] = {
        {"rom02 absent", {{"rom00.bin", bank_bytes(0)}, {"rom01.bin", bank_bytes(1)}}, 2},
        {"short bank ends the count",
         {{"rom00.bin", bank_bytes(0)}, {"rom01.bin", bank_bytes(1, 16000)}, {"rom02.bin", bank_bytes(2)}},
         1},
        {"longer binary reads its first 16 KB", {{"rom00.bin", bank_bytes(0, 20000)}}, 1},
        {"HEX covering more than a bank", {{"rom00.txt", bank_hex(bank_bytes(0, 16400), 0)}}, 0},
        {"HEX covering less than a bank", {{"rom00.txt", bank_hex(bank_bytes(0, 16000), 0)}}, 0},
        {"names are lower-case hex", eleven_banks_then_upper_case(), 11},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // A new directory for each case, so banks of the case before can't add to the count.
        const temp_dir roms;
        // Without a base image the load would fail before any bank is counted.
        roms.write("base.bin", base_bytes(64));
        for (const auto& [name, bytes] : c.files) roms.write(name, bytes);
        // Success needs at least bank 0; further banks may be absent.
        EXPECT_EQ(load_rom(m, roms.path().c_str()), c.count > 0 ? 1 : 0);
        EXPECT_EQ(m.rom.rom_bank_count, c.count);
        for (int bank = 0; bank < c.count; ++bank) EXPECT_TRUE(bank_holds(bank, bank_bytes(bank))) << bank;
        // Bank 0 not found: the windows stay empty, but the base image was taken over.
        if (c.count == 0) {
            EXPECT_TRUE(m.rom.rom_bank_store.empty());
            EXPECT_EQ(m.memory[0x8000], 0);
            EXPECT_EQ(m.memory[0xFFFF], 0);
            EXPECT_EQ(m.boot.base_image[1], 0x41);
        }
    }
}

TEST_F(RomImages, BaseImageMustHave64Bytes) {
    const std::array<uint8_t, 64> built_in = built_in_base_image();
    // A 10-byte binary is the base image source: base.txt is never tried.
    dir.write("base.bin", base_bytes(10));
    dir.write("base.txt", bank_hex(base_bytes(64), 0));
    dir.write("rom00.bin", bank_bytes(0));
    // Bank 0 is complete, yet nothing is loaded: a bad base image ends the load before the banks,
    // and the built-in image stays.
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(m.boot.base_image, built_in);
    EXPECT_EQ(m.rom.rom_bank_count, 0);
    EXPECT_EQ(m.memory[0x8000], 0);

    reset();
    const temp_dir none;
    // An empty directory and one that doesn't exist fail alike, in contrast to no directory being
    // named at all.
    EXPECT_EQ(load_rom(m, none.path().c_str()), 0);
    EXPECT_EQ(load_rom(m, none.file("missing").c_str()), 0);
    EXPECT_EQ(m.boot.base_image, built_in);
}

TEST_F(RomImages, NoDirectoryMeansNothingToLoad) {
    // An empty or null path counts as success and leaves the machine with its built-in image and
    // no banks.
    EXPECT_EQ(load_rom(m, ""), 1);
    EXPECT_EQ(load_rom(m, nullptr), 1);
    EXPECT_EQ(m.rom.rom_bank_count, 0);
    EXPECT_EQ(m.boot.base_image, built_in_base_image());
}

TEST_F(RomImages, LoadRomFileMeasuresWithoutStoring) {
    dir.write("rom00.bin", bank_bytes(0, 100));
    dir.write("rom01.txt", bank_hex(bank_bytes(1, 300), 0x1234));
    // With a null destination the size is returned and nothing is stored. For HEX it is the length
    // of the data, 300, not an end address counted from 0x1234.
    EXPECT_EQ(load_rom_file(nullptr, dir.path().c_str(), 0, rom_bank_size), 100u);
    EXPECT_EQ(load_rom_file(nullptr, dir.path().c_str(), 1, rom_bank_size), 300u);
    EXPECT_EQ(load_rom_file(nullptr, dir.path().c_str(), 2, rom_bank_size), 0u);
    std::vector<uint8_t> into(50, 0);
    // The file holds 300 bytes but only 50 may be stored. The return value may exceed that limit,
    // so only a lower bound is checked.
    EXPECT_GE(load_rom_file(into.data(), dir.path().c_str(), 1, 50), 50u);
    EXPECT_EQ(into[49], static_cast<uint8_t>(bank_bytes(1)[49]));
}

TEST(BinaryFiles, ReadWholeOrMeasured) {
    temp_dir dir;
    // The length is given because the data contains a zero byte, at which the string would
    // otherwise end after two characters.
    const std::string path = dir.write("data.bin", std::string("\x01\x02\x00\x04\x05", 5));
    uint8_t buffer[8] = {};
    EXPECT_EQ(read_binary(path.c_str(), buffer, 3), 3u);
    EXPECT_EQ(buffer[2], 0);
    // The byte after the limit of 3 is still untouched, although the file goes on.
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(read_binary(path.c_str(), buffer, 8), 5u);
    EXPECT_EQ(buffer[4], 5);
    // Without a buffer the result is the smaller of file size and limit: 5 for a limit of 100, 2
    // for a limit of 2.
    EXPECT_EQ(read_binary(path.c_str(), nullptr, 100), 5u);
    EXPECT_EQ(read_binary(path.c_str(), nullptr, 2), 2u);
    // A missing file, a directory and an empty or null path all read as 0 bytes, so a caller can't
    // tell them from an empty file.
    EXPECT_EQ(read_binary(dir.file("missing").c_str(), buffer, 8), 0u);
    EXPECT_EQ(read_binary(dir.path().c_str(), nullptr, 8), 0u);
    EXPECT_EQ(read_binary("", buffer, 8), 0u);
    EXPECT_EQ(read_binary(nullptr, buffer, 8), 0u);

    const uint8_t bytes[] = {9, 8, 7};
    // Writing replaces the whole file: three bytes remain of the earlier five.
    EXPECT_EQ(write_binary(path.c_str(), bytes, 3), 3);
    EXPECT_EQ(temp_dir::read(path), std::string("\x09\x08\x07"));
    EXPECT_EQ(write_binary(nullptr, bytes, 3), 0);
    // A negative size is refused before the file is touched, as the unchanged contents below show.
    EXPECT_EQ(write_binary(path.c_str(), bytes, -1), 0);
    EXPECT_EQ(write_binary(dir.file("no-dir/x.bin").c_str(), bytes, 3), 0);
    EXPECT_EQ(temp_dir::read(path), std::string("\x09\x08\x07"));
    // The failed writes left no extra file and created no directory.
    EXPECT_EQ(dir.entry_count(), 1u);
}

} // namespace
} // namespace vexo
