#pragma once
// Z80 code for the tests, written as bytes with their mnemonics beside them. The builder only
// keeps labels so that jumps need no hand-counted offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace vexo::test {

class z80_program {
  public:
    explicit z80_program(uint16_t origin) : origin_(origin) {}

    uint16_t here() const { return static_cast<uint16_t>(origin_ + bytes_.size()); }

    z80_program& emit(std::initializer_list<uint8_t> code) {
        for (uint8_t byte : code)
            bytes_.push_back(byte);
        return *this;
    }
    z80_program& label(const std::string& name) {
        labels_[name] = here();
        return *this;
    }
    // LD A,value / OUT (port),A
    z80_program& out(uint8_t port, uint8_t value) { return emit({0x3E, value, 0xD3, port}); }
    // JR, JR cc and DJNZ: the opcode, then an offset to the label.
    z80_program& relative(uint8_t opcode, const std::string& target) {
        emit({opcode, 0x00});
        fixups_.push_back({bytes_.size() - 1, target, true});
        return *this;
    }
    // JP, JP cc, CALL and LD rr,nn: the opcode bytes, then the label's address.
    z80_program& absolute(std::initializer_list<uint8_t> opcode, const std::string& target) {
        emit(opcode);
        emit({0x00, 0x00});
        fixups_.push_back({bytes_.size() - 2, target, false});
        return *this;
    }
    // Pads with NOPs up to an address.
    z80_program& org(uint16_t address) {
        while (here() < address)
            bytes_.push_back(0x00);
        return *this;
    }

    std::vector<uint8_t> link() const {
        std::vector<uint8_t> code = bytes_;
        for (const fixup& f : fixups_) {
            const auto found = labels_.find(f.target);
            if (found == labels_.end()) {
                ADD_FAILURE() << "no label " << f.target;
                continue;
            }
            const int address = found->second;
            if (f.relative) {
                const int offset = address - (origin_ + static_cast<int>(f.at) + 1);
                EXPECT_TRUE(offset >= -128 && offset <= 127) << "jump to " << f.target << " out of reach";
                code[f.at] = static_cast<uint8_t>(offset);
            } else {
                code[f.at] = static_cast<uint8_t>(address);
                code[f.at + 1] = static_cast<uint8_t>(address >> 8);
            }
        }
        return code;
    }
    uint16_t address_of(const std::string& name) const { return labels_.at(name); }

  private:
    struct fixup {
        std::size_t at;
        std::string target;
        bool relative;
    };
    uint16_t origin_;
    std::vector<uint8_t> bytes_;
    std::map<std::string, uint16_t> labels_;
    std::vector<fixup> fixups_;
};

} // namespace vexo::test
