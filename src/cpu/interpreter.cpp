// The instruction interpreter.
//
// z80_run copies the busy registers into locals, dispatches on the opcode byte until the slice
// is spent, and copies them back; IX, IY and the rarely read fields stay in the record, which
// leaves the host registers to the others. Everything that leaves the core (port handlers, the
// service dispatcher, the trace) goes through the record's bus and sees the registers stored in it
// first; the record is read back afterwards, since a handler or a service may change any register.
// The trace is a second instantiation of the loop, so the plain loop never tests for it; if a
// handler switches the trace while a slice runs, the loop ends after that instruction and the
// slice goes on in the other one. A debugger's breakpoints and watchpoints are a third: only it
// looks at the marks before each instruction and on each data access (operand bytes fetched
// after the opcode are no data accesses), and it prints the trace too when that is on.
//
// Each case takes its T-states and PC advance from cycle_table and length_table with a constant
// index, so the compiler folds them into the code while the tables stay the one place they are
// written.
#include <cstdint>
#include <limits>

#include "cpu/flags.h"
#include "cpu/timing.h"
#include "cpu/z80.h"

#if defined(__GNUC__) && !defined(VEXO_THREADED_DISPATCH)
#define VEXO_THREADED_DISPATCH 1
#endif

// Vectorising this code packs registers into vector lanes and unpacks them around every
// instruction, which makes the interpreter several times slower.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-vectorize")
#endif

namespace vexo {

// The debugger's instance of the loop is compiled on its own (interpreter_debug.cpp): with a
// third instance here, this file takes some compilers' instrumented builds many minutes.
int debug_loop_slice(z80_state* cpu, uint64_t* instructions, bool count);

namespace {

enum class slice_end { budget, halt, service_halt, service_wait, stack_limit, trace_switch, debug_stop };

enum class loop_kind { plain, trace, debug };

// The loop a slice runs in: the debugger's whenever it has something set, else the trace's
// while the trace is on.
inline loop_kind loop_for(const z80_state* cpu) {
    return cpu->debug ? loop_kind::debug : cpu->trace_on ? loop_kind::trace : loop_kind::plain;
}

// An access to watched addresses: the first since the CPU last ran is the one the stop names;
// it overrides a step, which would stop there anyway.
inline void note_access(z80_debug* debug, uint16_t address, unsigned length, uint8_t kind) {
    if (debug->stop == z80_stop::watch) return;
    for (unsigned i = 0; i < length; ++i) {
        const uint16_t at = static_cast<uint16_t>(address + i);
        if (debug->marks[at] & kind) {
            debug->stop = z80_stop::watch;
            debug->watch_kind = kind;
            debug->watch_address = at;
            return;
        }
    }
}
inline uint8_t debug_read8(z80_debug* debug, const uint8_t* mem, uint16_t address) {
    note_access(debug, address, 1, z80_mark_read);
    return mem[address];
}
inline uint16_t debug_read16(z80_debug* debug, const uint8_t* mem, uint16_t address) {
    note_access(debug, address, 2, z80_mark_read);
    return z80_read16(mem, address);
}
inline void debug_write8(z80_debug* debug, uint8_t* mem, uint16_t address, uint8_t value) {
    note_access(debug, address, 1, z80_mark_write);
    z80_write8(mem, address, value);
}
inline void debug_write16(z80_debug* debug, uint8_t* mem, uint16_t address, uint16_t value) {
    note_access(debug, address, 2, z80_mark_write);
    z80_write16(mem, address, value);
}

// Taken off the counter to end the loop after the current instruction when the trace is
// switched; added back when the loop has ended.
constexpr int64_t switch_bias = int64_t{1} << 40;

int32_t clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

[[gnu::always_inline]] inline uint8_t add8(uint8_t& f, unsigned a, unsigned v, unsigned carry) {
    unsigned r = a + v + carry;
    f = static_cast<uint8_t>(sz_table[r & 0xFF] | ((a ^ v ^ r) & flag_h) | ((~(a ^ v) & (a ^ r) & 0x80) >> 5) |
                             (r >> 8));
    return static_cast<uint8_t>(r);
}

[[gnu::always_inline]] inline uint8_t sub8(uint8_t& f, unsigned a, unsigned v, unsigned carry) {
    unsigned r = a - v - carry;
    f = static_cast<uint8_t>(sz_table[r & 0xFF] | ((a ^ v ^ r) & flag_h) | (((a ^ v) & (a ^ r) & 0x80) >> 5) |
                             flag_n | (r >> 8 & 1));
    return static_cast<uint8_t>(r);
}

[[gnu::always_inline]] inline uint16_t add16(uint8_t& f, unsigned a, unsigned v) {
    unsigned r = a + v;
    f = static_cast<uint8_t>((f & (flag_s | flag_z | flag_p)) | ((a ^ v ^ r) >> 8 & flag_h) | (r >> 16));
    return static_cast<uint16_t>(r);
}

[[gnu::always_inline]] inline uint16_t adc16(uint8_t& f, unsigned a, unsigned v) {
    unsigned r = a + v + (f & flag_c);
    f = static_cast<uint8_t>((r >> 8 & flag_s) | ((r & 0xFFFF) == 0 ? flag_z : 0) | ((a ^ v ^ r) >> 8 & flag_h) |
                             ((~(a ^ v) & (a ^ r) & 0x8000) >> 13) | (r >> 16));
    return static_cast<uint16_t>(r);
}

[[gnu::always_inline]] inline uint16_t sbc16(uint8_t& f, unsigned a, unsigned v) {
    unsigned r = a - v - (f & flag_c);
    f = static_cast<uint8_t>((r >> 8 & flag_s) | ((r & 0xFFFF) == 0 ? flag_z : 0) | ((a ^ v ^ r) >> 8 & flag_h) |
                             (((a ^ v) & (a ^ r) & 0x8000) >> 13) | flag_n | (r >> 16 & 1));
    return static_cast<uint16_t>(r);
}

// The CB page's rotates and shifts by the middle three opcode bits.
inline uint8_t rotate_shift(unsigned operation, unsigned v, uint8_t& f) {
    unsigned r, carry;
    switch (operation) {
    case 0: r = v << 1 | v >> 7, carry = v >> 7; break;            // RLC
    case 1: r = v >> 1 | v << 7, carry = v & 1; break;             // RRC
    case 2: r = v << 1 | (f & flag_c), carry = v >> 7; break;      // RL
    case 3: r = v >> 1 | (f & flag_c) << 7, carry = v & 1; break;  // RR
    case 4: r = v << 1, carry = v >> 7; break;                     // SLA
    case 5: r = v >> 1 | (v & 0x80), carry = v & 1; break;         // SRA
    case 6: r = v << 1 | 1, carry = v >> 7; break;                 // SLL
    default: r = v >> 1, carry = v & 1; break;                     // SRL
    }
    r &= 0xFF;
    f = static_cast<uint8_t>(szp_table[r] | carry);
    return static_cast<uint8_t>(r);
}

inline uint8_t bit_flags(uint8_t f, unsigned bit, unsigned v) {
    unsigned set = v & 1u << bit;
    return static_cast<uint8_t>((f & flag_c) | flag_h | (set ? 0 : flag_z | flag_p) | (set & flag_s));
}

// One CB or DD CB operation on a value: rotate/shift, RES or SET (BIT is handled by the caller).
inline uint8_t bit_page_result(unsigned op, unsigned v, uint8_t& f) {
    unsigned y = op >> 3 & 7;
    switch (op >> 6) {
    case 0: return rotate_shift(y, v, f);
    case 2: return static_cast<uint8_t>(v & ~(1u << y));
    default: return static_cast<uint8_t>(v | 1u << y);
    }
}

#if VEXO_THREADED_DISPATCH
// Label addresses and computed gotos are a GNU extension.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#if defined(__GNUC__)
// The plain and trace loops never jump to the labels of the debugger's natively performed entry.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-label"
#endif

template <loop_kind Kind, bool Count>
slice_end run_slice(z80_state* cpu, uint64_t* instructions) {
    uint64_t executed = 0;
    uint8_t A = cpu->A, F = cpu->F;
    uint16_t BC = cpu->bc(), DE = cpu->de(), HL = cpu->hl();
    uint16_t SP = cpu->SP, PC = cpu->PC;
    int64_t cyc = cpu->cycles_left;
    int64_t bias = 0;
    slice_end end = slice_end::budget;
    int64_t own = 0; // T-states of a control transfer offered to the dispatcher
    // The debugger's loop: this instruction is a natively performed routine left at its entry.
    [[maybe_unused]] bool at_entry = false;
    uint8_t op = 0;
    uint8_t* const mem = cpu->mem;

#define U16(x) static_cast<uint16_t>(x)
#define U8(x) static_cast<uint8_t>(x)
#define DEBUG_LOOP (Kind == loop_kind::debug)
#define RD8(a) (DEBUG_LOOP ? debug_read8(cpu->debug, mem, U16(a)) : mem[U16(a)])
#define RD16(a) (DEBUG_LOOP ? debug_read16(cpu->debug, mem, U16(a)) : z80_read16(mem, U16(a)))
#define WR8(a, v)                                                                                             \
    (DEBUG_LOOP ? debug_write8(cpu->debug, mem, U16(a), static_cast<uint8_t>(v))                              \
                : z80_write8(mem, U16(a), static_cast<uint8_t>(v)))
#define WR16(a, v)                                                                                            \
    (DEBUG_LOOP ? debug_write16(cpu->debug, mem, U16(a), U16(v)) : z80_write16(mem, U16(a), U16(v)))
    // The instruction's own bytes after the opcode: never watched.
#define ARG8(a) mem[U16(a)]
#define ARG16(a) z80_read16(mem, U16(a))
#define HI(p) static_cast<uint8_t>((p) >> 8)
#define LO(p) static_cast<uint8_t>(p)
#define SET_HI(p, v) p = U16(((p) & 0x00FF) | unsigned{static_cast<uint8_t>(v)} << 8)
#define SET_LO(p, v) p = U16(((p) & 0xFF00) | static_cast<uint8_t>(v))

    // Registers by their three-bit code: B C D E H L (HL) A.
#define GET_R(r)                                                                                              \
    ((r) == 0   ? HI(BC)                                                                                      \
     : (r) == 1 ? LO(BC)                                                                                      \
     : (r) == 2 ? HI(DE)                                                                                      \
     : (r) == 3 ? LO(DE)                                                                                      \
     : (r) == 4 ? HI(HL)                                                                                      \
     : (r) == 5 ? LO(HL)                                                                                      \
     : (r) == 6 ? RD8(HL)                                                                                     \
                : A)
#define SET_R(r, v)                                                                                           \
    do {                                                                                                      \
        uint8_t v_ = static_cast<uint8_t>(v);                                                                 \
        switch (r) {                                                                                          \
        case 0: SET_HI(BC, v_); break;                                                                        \
        case 1: SET_LO(BC, v_); break;                                                                        \
        case 2: SET_HI(DE, v_); break;                                                                        \
        case 3: SET_LO(DE, v_); break;                                                                        \
        case 4: SET_HI(HL, v_); break;                                                                        \
        case 5: SET_LO(HL, v_); break;                                                                        \
        case 6: WR8(HL, v_); break;                                                                           \
        default: A = v_; break;                                                                               \
        }                                                                                                     \
    } while (0)

    // ADD ADC SUB SBC AND XOR OR CP by the middle three opcode bits.
#define ALU(y, v)                                                                                             \
    do {                                                                                                      \
        uint8_t w_ = static_cast<uint8_t>(v);                                                                 \
        switch (y) {                                                                                          \
        case 0: A = add8(F, A, w_, 0); break;                                                                 \
        case 1: A = add8(F, A, w_, F & flag_c); break;                                                        \
        case 2: A = sub8(F, A, w_, 0); break;                                                                 \
        case 3: A = sub8(F, A, w_, F & flag_c); break;                                                        \
        case 4: A &= w_, F = static_cast<uint8_t>(szp_table[A] | flag_h); break;                              \
        case 5: A ^= w_, F = szp_table[A]; break;                                                             \
        case 6: A |= w_, F = szp_table[A]; break;                                                             \
        default: sub8(F, A, w_, 0); break;                                                                    \
        }                                                                                                     \
    } while (0)

#define INC8(v) (F = static_cast<uint8_t>((F & flag_c) | inc_flags[static_cast<uint8_t>((v) + 1)]), U16((v) + 1))
#define DEC8(v) (F = static_cast<uint8_t>((F & flag_c) | dec_flags[static_cast<uint8_t>((v) - 1)]), U16((v) - 1))

#define SAVE()                                                                                                \
    do {                                                                                                      \
        cpu->A = A, cpu->F = F;                                                                               \
        cpu->set_bc(BC), cpu->set_de(DE), cpu->set_hl(HL);                                                    \
        cpu->SP = SP, cpu->PC = PC;                                                                           \
        cpu->cycles_left = clamp32(cyc + bias);                                                               \
    } while (0)
#define LOAD()                                                                                                \
    do {                                                                                                      \
        A = cpu->A, F = cpu->F;                                                                               \
        BC = cpu->bc(), DE = cpu->de(), HL = cpu->hl();                                                       \
        SP = cpu->SP, PC = cpu->PC;                                                                           \
        cyc = int64_t{cpu->cycles_left} - bias;                                                               \
        bool switch_ = loop_for(cpu) != Kind;                                                                 \
        if (switch_ && bias == 0) cyc -= switch_bias, bias = switch_bias;                                     \
        if (!switch_ && bias != 0) cyc += bias, bias = 0;                                                     \
    } while (0)

    // A port handler's result is extra T-states for the instruction.
#define PORT_IN(destination, port)                                                                            \
    do {                                                                                                      \
        SAVE();                                                                                               \
        int extra_ = cpu->bus.port_in(cpu->bus.context, cpu, destination, U8(port));                          \
        LOAD();                                                                                               \
        cyc -= extra_;                                                                                        \
    } while (0)
#define PORT_OUT(port, value)                                                                                 \
    do {                                                                                                      \
        SAVE();                                                                                               \
        int extra_ = cpu->bus.port_out(cpu->bus.context, cpu, U8(port), U8(value));                           \
        LOAD();                                                                                               \
        cyc -= extra_;                                                                                        \
    } while (0)

#define STEP(cls, n)                                                                                          \
    PC = U16(PC + length_table[cls][n]);                                                                      \
    cyc -= cycle_table[cls][n];                                                                               \
    break

    // Before every instruction: the debugger's stop, the trace, the count, and the opcode byte.
    // A step marks its stop before its instruction runs: the next fetch, or the slice's end, stops.
#define FETCH()                                                                                               \
    do {                                                                                                      \
        if constexpr (DEBUG_LOOP) {                                                                           \
            z80_debug* const debug_ = cpu->debug;                                                             \
            if (debug_->stop != z80_stop::none) {                                                             \
                end = slice_end::debug_stop;                                                                  \
                goto done;                                                                                    \
            }                                                                                                 \
            if (debug_->step) {                                                                               \
                debug_->stop = z80_stop::step;                                                                \
            } else if ((debug_->marks[PC] & z80_mark_breaks) && PC != debug_->pass) {    \
                debug_->stop = z80_stop::breakpoint;                                                          \
                end = slice_end::debug_stop;                                                                  \
                goto done;                                                                                    \
            }                                                                                                 \
            debug_->pass = -1;                                                                                \
            if (cpu->native_entry >= 0) {                                                                     \
                at_entry = cpu->native_entry == PC;                                                           \
                cpu->native_entry = -1;                                                                       \
            }                                                                                                 \
        }                                                                                                     \
        if (Kind == loop_kind::trace || (DEBUG_LOOP && cpu->trace_on)) {                                      \
            SAVE();                                                                                           \
            cpu->bus.trace(cpu->bus.context, cpu);                                                            \
        }                                                                                                     \
        if constexpr (Count) ++executed;                                                                      \
        op = mem[PC];                                                                                         \
        if constexpr (DEBUG_LOOP)                                                                             \
            if (at_entry) {                                                                                   \
                own = 0;                                                                                      \
                goto native;                                                                                  \
            }                                                                                                 \
    } while (0)

    // Dispatch. With GNU C++ every handler ends in its own indirect jump through a table of label
    // addresses, which the host predicts far better than the one jump of a switch; elsewhere the
    // loop is a plain switch.
#if VEXO_THREADED_DISPATCH
#define OPCODE(n) op_##n:
#define DISPATCH()                                                                                            \
    {                                                                                                         \
        FETCH();                                                                                              \
        goto* plain_handlers[op];                                                                             \
    }
#define FINISH()                                                                                              \
    if (cyc <= 0) goto done;                                                                             \
    DISPATCH()
#else
#define OPCODE(n) case n:
#define FINISH()                                                                                              \
    if (cyc <= 0) goto done;                                                                             \
    continue
#endif

    // A plain instruction's end: its PC advance and T-states, then the next instruction.
#define NEXT(n)                                                                                               \
    PC = U16(PC + length_table[class_plain][n]);                                                              \
    cyc -= cycle_table[class_plain][n];                                                                       \
    FINISH()

    // Pops PC as a return does; a return leaving SP above the limit ends the slice uncharged.
#define RETURN(cls, n)                                                                                        \
    do {                                                                                                      \
        PC = RD16(SP);                                                                                        \
        SP = U16(SP + 2);                                                                                     \
        if (SP > cpu->stack_limit) {                                                                          \
            end = slice_end::stack_limit;                                                                     \
            goto done;                                                                                        \
        }                                                                                                     \
        cyc -= cycle_table[cls][n] + timing_extra::return_taken;                                              \
    } while (0)

#define PUSH(v)                                                                                               \
    do {                                                                                                      \
        SP = U16(SP - 2);                                                                                     \
        WR16(SP, v);                                                                                          \
    } while (0)

    // The flag test of condition code c (NZ Z NC C PO PE P M).
#define COND(c) ((((c) & 1) != 0) == ((F & condition_flags[(c) >> 1]) != 0))

    constexpr uint8_t condition_flags[4] = {flag_z, flag_c, flag_p, flag_s};

    // A taken relative jump: the displacement counts from the next instruction.
#define JUMP_RELATIVE(n)                                                                                      \
    PC = U16(PC + length_table[class_plain][n] + static_cast<int8_t>(ARG8(PC + 1)));                           \
    cyc -= cycle_table[class_plain][n] + timing_extra::relative_taken;                                        \
    FINISH()
#define JR_IF(n, cond)                                                                                        \
    OPCODE(n)                                                                                                 \
        if (cond) {                                                                                           \
            JUMP_RELATIVE(n);                                                                                 \
        }                                                                                                     \
        NEXT(n);
#define JP_IF(n, cond)                                                                                        \
    OPCODE(n)                                                                                                 \
        if (cond) {                                                                                           \
            PC = ARG16(PC + 1);                                                                                \
            own = cycle_table[class_plain][n];                                                                \
            goto transfer;                                                                                    \
        }                                                                                                     \
        NEXT(n);
#define CALL_IF(n, cond)                                                                                      \
    OPCODE(n)                                                                                                 \
        if (cond) {                                                                                           \
            uint16_t target_ = ARG16(PC + 1);                                                                  \
            PUSH(PC + length_table[class_plain][n]);                                                          \
            PC = target_;                                                                                     \
            own = cycle_table[class_plain][n] + timing_extra::call_taken;                                     \
            goto transfer;                                                                                    \
        }                                                                                                     \
        NEXT(n);
#define RET_IF(n, cond)                                                                                       \
    OPCODE(n)                                                                                                 \
        if (cond) {                                                                                           \
            RETURN(class_plain, n);                                                                           \
            FINISH();                                                                                         \
        }                                                                                                     \
        NEXT(n);
#define RST(n)                                                                                                \
    OPCODE(n)                                                                                                 \
        PUSH(PC + length_table[class_plain][n]);                                                              \
        PC = (n) & 0x38;                                                                                      \
        own = cycle_table[class_plain][n] + timing_extra::restart;                                            \
        goto transfer;

#define LD_R_R(n)                                                                                             \
    OPCODE(n)                                                                                                 \
        SET_R((n) >> 3 & 7, GET_R((n) & 7));                                                                  \
        NEXT(n);
#define ALU_R(n)                                                                                              \
    OPCODE(n)                                                                                                 \
        ALU((n) >> 3 & 7, GET_R((n) & 7));                                                                    \
        NEXT(n);

#if VEXO_THREADED_DISPATCH
#define ROW(h)                                                                                                \
    &&op_0x##h##0, &&op_0x##h##1, &&op_0x##h##2, &&op_0x##h##3, &&op_0x##h##4, &&op_0x##h##5, &&op_0x##h##6,  \
        &&op_0x##h##7, &&op_0x##h##8, &&op_0x##h##9, &&op_0x##h##A, &&op_0x##h##B, &&op_0x##h##C,             \
        &&op_0x##h##D, &&op_0x##h##E, &&op_0x##h##F
    static const void* const plain_handlers[256] = {ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5),
                                                    ROW(6), ROW(7), ROW(8), ROW(9), ROW(A), ROW(B),
                                                    ROW(C), ROW(D), ROW(E), ROW(F)};
#undef ROW
    DISPATCH();
    // The instruction fetched, when the routine left at its entry was not performed after all.
execute:
    goto* plain_handlers[op];
    {
        {
#else
    for (;;) {
        FETCH();
    execute:
        switch (op) {
#endif
        // 0X
        OPCODE(0x00) NEXT(0x00);
        OPCODE(0x01) BC = ARG16(PC + 1); NEXT(0x01);
        OPCODE(0x02) WR8(BC, A); NEXT(0x02);
        OPCODE(0x03) BC = U16(BC + 1); NEXT(0x03);
        OPCODE(0x04) SET_HI(BC, INC8(HI(BC))); NEXT(0x04);
        OPCODE(0x05) SET_HI(BC, DEC8(HI(BC))); NEXT(0x05);
        OPCODE(0x06) SET_HI(BC, ARG8(PC + 1)); NEXT(0x06);
        OPCODE(0x07)
            A = static_cast<uint8_t>(A << 1 | A >> 7);
            F = static_cast<uint8_t>((F & (flag_s | flag_z | flag_p)) | (A & flag_c));
            NEXT(0x07);
        OPCODE(0x08) {
            uint16_t t = cpu->AF_alt;
            cpu->AF_alt = U16(A << 8 | F);
            A = HI(t), F = LO(t);
            NEXT(0x08);
        }
        OPCODE(0x09) HL = add16(F, HL, BC); NEXT(0x09);
        OPCODE(0x0A) A = RD8(BC); NEXT(0x0A);
        OPCODE(0x0B) BC = U16(BC - 1); NEXT(0x0B);
        OPCODE(0x0C) SET_LO(BC, INC8(LO(BC))); NEXT(0x0C);
        OPCODE(0x0D) SET_LO(BC, DEC8(LO(BC))); NEXT(0x0D);
        OPCODE(0x0E) SET_LO(BC, ARG8(PC + 1)); NEXT(0x0E);
        OPCODE(0x0F)
            F = static_cast<uint8_t>((F & (flag_s | flag_z | flag_p)) | (A & flag_c));
            A = static_cast<uint8_t>(A >> 1 | A << 7);
            NEXT(0x0F);
        // 1X
        OPCODE(0x10) {
            uint8_t b = static_cast<uint8_t>(HI(BC) - 1);
            SET_HI(BC, b);
            if (b != 0) {
                JUMP_RELATIVE(0x10);
            }
            NEXT(0x10);
        }
        OPCODE(0x11) DE = ARG16(PC + 1); NEXT(0x11);
        OPCODE(0x12) WR8(DE, A); NEXT(0x12);
        OPCODE(0x13) DE = U16(DE + 1); NEXT(0x13);
        OPCODE(0x14) SET_HI(DE, INC8(HI(DE))); NEXT(0x14);
        OPCODE(0x15) SET_HI(DE, DEC8(HI(DE))); NEXT(0x15);
        OPCODE(0x16) SET_HI(DE, ARG8(PC + 1)); NEXT(0x16);
        OPCODE(0x17) {
            uint8_t carry = A >> 7;
            A = static_cast<uint8_t>(A << 1 | (F & flag_c));
            F = static_cast<uint8_t>((F & (flag_s | flag_z | flag_p)) | carry);
            NEXT(0x17);
        }
        JR_IF(0x18, true)
        OPCODE(0x19) HL = add16(F, HL, DE); NEXT(0x19);
        OPCODE(0x1A) A = RD8(DE); NEXT(0x1A);
        OPCODE(0x1B) DE = U16(DE - 1); NEXT(0x1B);
        OPCODE(0x1C) SET_LO(DE, INC8(LO(DE))); NEXT(0x1C);
        OPCODE(0x1D) SET_LO(DE, DEC8(LO(DE))); NEXT(0x1D);
        OPCODE(0x1E) SET_LO(DE, ARG8(PC + 1)); NEXT(0x1E);
        OPCODE(0x1F) {
            uint8_t carry = A & 1;
            A = static_cast<uint8_t>(A >> 1 | (F & flag_c) << 7);
            F = static_cast<uint8_t>((F & (flag_s | flag_z | flag_p)) | carry);
            NEXT(0x1F);
        }
        // 2X
        JR_IF(0x20, COND(0))
        OPCODE(0x21) HL = ARG16(PC + 1); NEXT(0x21);
        OPCODE(0x22) WR16(ARG16(PC + 1), HL); NEXT(0x22);
        OPCODE(0x23) HL = U16(HL + 1); NEXT(0x23);
        OPCODE(0x24) SET_HI(HL, INC8(HI(HL))); NEXT(0x24);
        OPCODE(0x25) SET_HI(HL, DEC8(HI(HL))); NEXT(0x25);
        OPCODE(0x26) SET_HI(HL, ARG8(PC + 1)); NEXT(0x26);
        OPCODE(0x27) {
            uint16_t correction = daa_correction(A, F & flag_n, F & flag_h, F & flag_c);
            uint8_t result = static_cast<uint8_t>(A + correction);
            F = static_cast<uint8_t>(szp_table[result] | (F & flag_n) | (((A & 0x0F) + (correction & 0x0F)) & flag_h) |
                                     correction >> 8);
            A = result;
            NEXT(0x27);
        }
        JR_IF(0x28, COND(1))
        OPCODE(0x29) HL = add16(F, HL, HL); NEXT(0x29);
        OPCODE(0x2A) HL = RD16(ARG16(PC + 1)); NEXT(0x2A);
        OPCODE(0x2B) HL = U16(HL - 1); NEXT(0x2B);
        OPCODE(0x2C) SET_LO(HL, INC8(LO(HL))); NEXT(0x2C);
        OPCODE(0x2D) SET_LO(HL, DEC8(LO(HL))); NEXT(0x2D);
        OPCODE(0x2E) SET_LO(HL, ARG8(PC + 1)); NEXT(0x2E);
        OPCODE(0x2F)
            A = static_cast<uint8_t>(~A);
            F |= flag_h | flag_n;
            NEXT(0x2F);
        // 3X
        JR_IF(0x30, COND(2))
        OPCODE(0x31) SP = ARG16(PC + 1); NEXT(0x31);
        OPCODE(0x32) WR8(ARG16(PC + 1), A); NEXT(0x32);
        OPCODE(0x33) SP = U16(SP + 1); NEXT(0x33);
        OPCODE(0x34) WR8(HL, INC8(RD8(HL))); NEXT(0x34);
        OPCODE(0x35) WR8(HL, DEC8(RD8(HL))); NEXT(0x35);
        OPCODE(0x36) WR8(HL, ARG8(PC + 1)); NEXT(0x36);
        OPCODE(0x37) F = static_cast<uint8_t>((F & ~(flag_h | flag_n)) | flag_c); NEXT(0x37);
        JR_IF(0x38, COND(3))
        OPCODE(0x39) HL = add16(F, HL, SP); NEXT(0x39);
        OPCODE(0x3A) A = RD8(ARG16(PC + 1)); NEXT(0x3A);
        OPCODE(0x3B) SP = U16(SP - 1); NEXT(0x3B);
        OPCODE(0x3C) A = static_cast<uint8_t>(INC8(A)); NEXT(0x3C);
        OPCODE(0x3D) A = static_cast<uint8_t>(DEC8(A)); NEXT(0x3D);
        OPCODE(0x3E) A = ARG8(PC + 1); NEXT(0x3E);
        OPCODE(0x3F)
            F = static_cast<uint8_t>(((F & (flag_s | flag_z | flag_p | flag_c)) | (F & flag_c) << 4) ^ flag_c);
            NEXT(0x3F);
        // 4X-7X
        LD_R_R(0x40) LD_R_R(0x41) LD_R_R(0x42) LD_R_R(0x43) LD_R_R(0x44) LD_R_R(0x45) LD_R_R(0x46) LD_R_R(0x47)
        LD_R_R(0x48) LD_R_R(0x49) LD_R_R(0x4A) LD_R_R(0x4B) LD_R_R(0x4C) LD_R_R(0x4D) LD_R_R(0x4E) LD_R_R(0x4F)
        LD_R_R(0x50) LD_R_R(0x51) LD_R_R(0x52) LD_R_R(0x53) LD_R_R(0x54) LD_R_R(0x55) LD_R_R(0x56) LD_R_R(0x57)
        LD_R_R(0x58) LD_R_R(0x59) LD_R_R(0x5A) LD_R_R(0x5B) LD_R_R(0x5C) LD_R_R(0x5D) LD_R_R(0x5E) LD_R_R(0x5F)
        LD_R_R(0x60) LD_R_R(0x61) LD_R_R(0x62) LD_R_R(0x63) LD_R_R(0x64) LD_R_R(0x65) LD_R_R(0x66) LD_R_R(0x67)
        LD_R_R(0x68) LD_R_R(0x69) LD_R_R(0x6A) LD_R_R(0x6B) LD_R_R(0x6C) LD_R_R(0x6D) LD_R_R(0x6E) LD_R_R(0x6F)
        LD_R_R(0x70) LD_R_R(0x71) LD_R_R(0x72) LD_R_R(0x73) LD_R_R(0x74) LD_R_R(0x75) /* HALT */   LD_R_R(0x77)
        LD_R_R(0x78) LD_R_R(0x79) LD_R_R(0x7A) LD_R_R(0x7B) LD_R_R(0x7C) LD_R_R(0x7D) LD_R_R(0x7E) LD_R_R(0x7F)
        OPCODE(0x76)
            // The clock stops at the HALT: its T-states are never charged.
            PC = U16(PC + length_table[class_plain][0x76]);
            end = slice_end::halt;
            goto done;
        // 8X-BX
        ALU_R(0x80) ALU_R(0x81) ALU_R(0x82) ALU_R(0x83) ALU_R(0x84) ALU_R(0x85) ALU_R(0x86) ALU_R(0x87)
        ALU_R(0x88) ALU_R(0x89) ALU_R(0x8A) ALU_R(0x8B) ALU_R(0x8C) ALU_R(0x8D) ALU_R(0x8E) ALU_R(0x8F)
        ALU_R(0x90) ALU_R(0x91) ALU_R(0x92) ALU_R(0x93) ALU_R(0x94) ALU_R(0x95) ALU_R(0x96) ALU_R(0x97)
        ALU_R(0x98) ALU_R(0x99) ALU_R(0x9A) ALU_R(0x9B) ALU_R(0x9C) ALU_R(0x9D) ALU_R(0x9E) ALU_R(0x9F)
        ALU_R(0xA0) ALU_R(0xA1) ALU_R(0xA2) ALU_R(0xA3) ALU_R(0xA4) ALU_R(0xA5) ALU_R(0xA6) ALU_R(0xA7)
        ALU_R(0xA8) ALU_R(0xA9) ALU_R(0xAA) ALU_R(0xAB) ALU_R(0xAC) ALU_R(0xAD) ALU_R(0xAE) ALU_R(0xAF)
        ALU_R(0xB0) ALU_R(0xB1) ALU_R(0xB2) ALU_R(0xB3) ALU_R(0xB4) ALU_R(0xB5) ALU_R(0xB6) ALU_R(0xB7)
        ALU_R(0xB8) ALU_R(0xB9) ALU_R(0xBA) ALU_R(0xBB) ALU_R(0xBC) ALU_R(0xBD) ALU_R(0xBE) ALU_R(0xBF)
        // CX
        RET_IF(0xC0, COND(0))
        OPCODE(0xC1) BC = RD16(SP); SP = U16(SP + 2); NEXT(0xC1);
        JP_IF(0xC2, COND(0))
        JP_IF(0xC3, true)
        CALL_IF(0xC4, COND(0))
        OPCODE(0xC5) PUSH(BC); NEXT(0xC5);
        OPCODE(0xC6) ALU(0, ARG8(PC + 1)); NEXT(0xC6);
        RST(0xC7)
        RET_IF(0xC8, COND(1))
        RET_IF(0xC9, true)
        JP_IF(0xCA, COND(1))
        OPCODE(0xCB) {
            PC = U16(PC + length_table[class_plain][0xCB]);
            const uint8_t op2 = ARG8(PC);
            const unsigned r = op2 & 7;
            const uint8_t v = GET_R(r);
            if ((op2 & 0xC0) == 0x40) {
                F = bit_flags(F, op2 >> 3 & 7, v);
            } else {
                uint8_t result = bit_page_result(op2, v, F);
                SET_R(r, result);
            }
            PC = U16(PC + length_table[class_cb][op2]);
            cyc -= cycle_table[class_cb][op2];
            FINISH();
        }
        CALL_IF(0xCC, COND(1))
        CALL_IF(0xCD, true)
        OPCODE(0xCE) ALU(1, ARG8(PC + 1)); NEXT(0xCE);
        RST(0xCF)
        // DX
        RET_IF(0xD0, COND(2))
        OPCODE(0xD1) DE = RD16(SP); SP = U16(SP + 2); NEXT(0xD1);
        JP_IF(0xD2, COND(2))
        OPCODE(0xD3) PORT_OUT(ARG8(PC + 1), A); NEXT(0xD3);
        CALL_IF(0xD4, COND(2))
        OPCODE(0xD5) PUSH(DE); NEXT(0xD5);
        OPCODE(0xD6) ALU(2, ARG8(PC + 1)); NEXT(0xD6);
        RST(0xD7)
        RET_IF(0xD8, COND(3))
        OPCODE(0xD9) {
            uint16_t t = cpu->BC_alt;
            cpu->BC_alt = BC, BC = t;
            t = cpu->DE_alt;
            cpu->DE_alt = DE, DE = t;
            t = cpu->HL_alt;
            cpu->HL_alt = HL, HL = t;
            NEXT(0xD9);
        }
        JP_IF(0xDA, COND(3))
        OPCODE(0xDB) PORT_IN(&cpu->A, ARG8(PC + 1)); NEXT(0xDB);
        CALL_IF(0xDC, COND(3))
        OPCODE(0xDE) ALU(3, ARG8(PC + 1)); NEXT(0xDE);
        RST(0xDF)
        // EX
        RET_IF(0xE0, COND(4))
        OPCODE(0xE1) HL = RD16(SP); SP = U16(SP + 2); NEXT(0xE1);
        JP_IF(0xE2, COND(4))
        OPCODE(0xE3) {
            uint16_t t = RD16(SP);
            WR16(SP, HL);
            HL = t;
            NEXT(0xE3);
        }
        CALL_IF(0xE4, COND(4))
        OPCODE(0xE5) PUSH(HL); NEXT(0xE5);
        OPCODE(0xE6) ALU(4, ARG8(PC + 1)); NEXT(0xE6);
        RST(0xE7)
        RET_IF(0xE8, COND(5))
        OPCODE(0xE9)
            PC = HL;
            own = cycle_table[class_plain][0xE9];
            goto transfer;
        JP_IF(0xEA, COND(5))
        OPCODE(0xEB) {
            uint16_t t = DE;
            DE = HL, HL = t;
            NEXT(0xEB);
        }
        CALL_IF(0xEC, COND(5))
        OPCODE(0xED) {
            PC = U16(PC + length_table[class_plain][0xED]);
            const uint8_t op2 = ARG8(PC);
#define STEP_ED(n) STEP(class_ed, n)
#define IN_R(n, reg)                                                                                          \
    case n: {                                                                                                 \
        PORT_IN(&cpu->reg, LO(BC));                                                                           \
        uint8_t v_ = cpu->reg;                                                                                \
        F = static_cast<uint8_t>((F & flag_c) | szp_table[v_]);                                               \
        STEP_ED(n);                                                                                           \
    }
#define OUT_R(n, value)                                                                                       \
    case n: PORT_OUT(LO(BC), value); STEP_ED(n);
#define NEG(n)                                                                                                \
    case n: A = sub8(F, 0, A, 0); STEP_ED(n);
#define RETN(n)                                                                                               \
    case n:                                                                                                   \
        cpu->iff = static_cast<uint8_t>((cpu->iff & ~1u) | (cpu->iff >> 1 & 1u));                            \
        RETURN(class_ed, n);                                                                                  \
        break;
#define IM(n, mode)                                                                                           \
    case n: cpu->im = mode; STEP_ED(n);
            switch (op2) {
            IN_R(0x40, B) IN_R(0x48, C) IN_R(0x50, D) IN_R(0x58, E) IN_R(0x60, H) IN_R(0x68, L) IN_R(0x78, A)
            case 0x70: {
                PORT_IN(&cpu->F, LO(BC));
                F = static_cast<uint8_t>(szp_table[F] | (F & flag_c));
                STEP_ED(0x70);
            }
            OUT_R(0x41, HI(BC)) OUT_R(0x49, LO(BC)) OUT_R(0x51, HI(DE)) OUT_R(0x59, LO(DE))
            OUT_R(0x61, HI(HL)) OUT_R(0x69, LO(HL)) OUT_R(0x71, 0) OUT_R(0x79, A)
            case 0x42: HL = sbc16(F, HL, BC); STEP_ED(0x42);
            case 0x52: HL = sbc16(F, HL, DE); STEP_ED(0x52);
            case 0x62: HL = sbc16(F, HL, HL); STEP_ED(0x62);
            case 0x72: HL = sbc16(F, HL, SP); STEP_ED(0x72);
            case 0x4A: HL = adc16(F, HL, BC); STEP_ED(0x4A);
            case 0x5A: HL = adc16(F, HL, DE); STEP_ED(0x5A);
            case 0x6A: HL = adc16(F, HL, HL); STEP_ED(0x6A);
            case 0x7A: HL = adc16(F, HL, SP); STEP_ED(0x7A);
            case 0x43: WR16(ARG16(PC + 1), BC); STEP_ED(0x43);
            case 0x53: WR16(ARG16(PC + 1), DE); STEP_ED(0x53);
            case 0x63: WR16(ARG16(PC + 1), HL); STEP_ED(0x63);
            case 0x73: WR16(ARG16(PC + 1), SP); STEP_ED(0x73);
            case 0x4B: BC = RD16(ARG16(PC + 1)); STEP_ED(0x4B);
            case 0x5B: DE = RD16(ARG16(PC + 1)); STEP_ED(0x5B);
            case 0x6B: HL = RD16(ARG16(PC + 1)); STEP_ED(0x6B);
            case 0x7B: SP = RD16(ARG16(PC + 1)); STEP_ED(0x7B);
            NEG(0x44) NEG(0x4C) NEG(0x54) NEG(0x5C) NEG(0x64) NEG(0x6C) NEG(0x74) NEG(0x7C)
            RETN(0x45) RETN(0x55) RETN(0x5D) RETN(0x65) RETN(0x6D) RETN(0x75) RETN(0x7D)
            case 0x4D: RETURN(class_ed, 0x4D); break;
            IM(0x46, 0) IM(0x4E, 0) IM(0x66, 0) IM(0x6E, 0) IM(0x56, 1) IM(0x76, 1) IM(0x5E, 2) IM(0x7E, 2)
            case 0x47: cpu->I = A; STEP_ED(0x47);
            case 0x4F: STEP_ED(0x4F); // R is not modelled
            case 0x57:
                A = cpu->I;
                F = static_cast<uint8_t>((F & flag_c) | sz_table[A] | (cpu->iff & 2 ? flag_p : 0));
                STEP_ED(0x57);
            case 0x5F:
                cpu->r_register_seed = cpu->r_register_seed * 8197u + 1u;
                A = static_cast<uint8_t>(cpu->r_register_seed >> 25);
                F = static_cast<uint8_t>((F & flag_c) | sz_table[A] | (cpu->iff & 2 ? flag_p : 0));
                STEP_ED(0x5F);
            case 0x67: {
                uint8_t m = RD8(HL);
                WR8(HL, (A << 4) | (m >> 4));
                A = static_cast<uint8_t>((A & 0xF0) | (m & 0x0F));
                F = static_cast<uint8_t>((F & flag_c) | szp_table[A]);
                STEP_ED(0x67);
            }
            case 0x6F: {
                uint8_t m = RD8(HL);
                WR8(HL, (m << 4) | (A & 0x0F));
                A = static_cast<uint8_t>((A & 0xF0) | (m >> 4));
                F = static_cast<uint8_t>((F & flag_c) | szp_table[A]);
                STEP_ED(0x6F);
            }
            // Block transfers: LDI LDD LDIR LDDR.
            case 0xA0: case 0xA8: case 0xB0: case 0xB8: {
                const int step = op2 & 0x08 ? -1 : 1;
                const bool repeat = op2 & 0x10;
                int64_t transfers = 0;
                do {
                    WR8(DE, RD8(HL));
                    HL = U16(HL + step), DE = U16(DE + step), BC = U16(BC - 1);
                    ++transfers;
                } while (repeat && BC != 0);
                F = static_cast<uint8_t>((F & (flag_s | flag_z | flag_c)) | (BC != 0 ? flag_p : 0));
                if (repeat) cyc -= transfers * timing_extra::block_transfer + timing_extra::block_end;
                STEP_ED(op2);
            }
            // Compares: CPI CPD CPIR CPDR.
            case 0xA1: case 0xA9: case 0xB1: case 0xB9: {
                const int step = op2 & 0x08 ? -1 : 1;
                const bool repeat = op2 & 0x10;
                int64_t transfers = 0;
                unsigned v, r;
                do {
                    v = RD8(HL);
                    r = A - v;
                    HL = U16(HL + step), BC = U16(BC - 1);
                    ++transfers;
                } while (repeat && BC != 0 && (r & 0xFF) != 0);
                F = static_cast<uint8_t>((F & flag_c) | flag_n | sz_table[r & 0xFF] | ((A ^ v ^ r) & flag_h) |
                                         (BC != 0 ? flag_p : 0));
                if (repeat) cyc -= transfers * timing_extra::block_transfer + timing_extra::block_end;
                STEP_ED(op2);
            }
            // Port input to memory: INI IND INIR INDR.
            case 0xA2: case 0xAA: case 0xB2: case 0xBA: {
                const int step = op2 & 0x08 ? -1 : 1;
                const bool repeat = op2 & 0x10;
                int64_t transfers = 0;
                uint8_t n_flag = flag_n;
                do {
                    uint8_t byte = 0;
                    PORT_IN(&byte, LO(BC));
                    WR8(HL, byte);
                    if (step < 0) n_flag = RD8(HL) & 0x80 ? flag_n : 0;
                    SET_HI(BC, HI(BC) - 1);
                    HL = U16(HL + step);
                    ++transfers;
                } while (repeat && HI(BC) != 0);
                if (repeat) {
                    F = static_cast<uint8_t>((F & (flag_s | flag_h | flag_p | flag_c)) | flag_z | flag_n);
                    cyc -= transfers * timing_extra::block_transfer + timing_extra::block_end;
                } else {
                    F = static_cast<uint8_t>((F & (flag_s | flag_h | flag_p | flag_c)) | n_flag |
                                             (HI(BC) == 0 ? flag_z : 0));
                }
                STEP_ED(op2);
            }
            // Memory to port: OUTI OUTD OTIR OTDR.
            case 0xA3: case 0xAB: case 0xB3: case 0xBB: {
                const int step = op2 & 0x08 ? -1 : 1;
                const bool repeat = op2 & 0x10;
                int64_t transfers = 0;
                do {
                    PORT_OUT(LO(BC), RD8(HL));
                    SET_HI(BC, HI(BC) - 1);
                    HL = U16(HL + step);
                    ++transfers;
                } while (repeat && HI(BC) != 0);
                F = static_cast<uint8_t>((F & (flag_s | flag_h | flag_p | flag_c)) | flag_n |
                                         (repeat || HI(BC) == 0 ? flag_z : 0));
                if (repeat) cyc -= transfers * timing_extra::block_transfer + timing_extra::block_end;
                STEP_ED(op2);
            }
            default: STEP_ED(op2); // a two-byte instruction that does nothing
            }
#undef IN_R
#undef OUT_R
#undef NEG
#undef RETN
#undef IM
            FINISH();
        }
        RST(0xEF)
        OPCODE(0xEE) ALU(5, ARG8(PC + 1)); NEXT(0xEE);
        // FX
        RET_IF(0xF0, COND(6))
        OPCODE(0xF1) {
            uint16_t t = RD16(SP);
            SP = U16(SP + 2);
            A = HI(t), F = LO(t);
            NEXT(0xF1);
        }
        JP_IF(0xF2, COND(6))
        OPCODE(0xF3) cpu->iff = 0; NEXT(0xF3);
        CALL_IF(0xF4, COND(6))
        OPCODE(0xF5) PUSH(A << 8 | F); NEXT(0xF5);
        OPCODE(0xF6) ALU(6, ARG8(PC + 1)); NEXT(0xF6);
        RST(0xF7)
        RET_IF(0xF8, COND(7))
        OPCODE(0xF9) SP = HL; NEXT(0xF9);
        JP_IF(0xFA, COND(7))
        OPCODE(0xFB) cpu->iff = 3; NEXT(0xFB);
        CALL_IF(0xFC, COND(7))
        OPCODE(0xFE) ALU(7, ARG8(PC + 1)); NEXT(0xFE);
        RST(0xFF)
        // DD and FD: the same code with IX or IY in XY.
        OPCODE(0xDD)
        OPCODE(0xFD) {
            PC = U16(PC + length_table[class_plain][op]);
            uint16_t XY = op == 0xDD ? cpu->IX : cpu->IY;
            const uint8_t op2 = ARG8(PC);
#define STEP_X(n) STEP(class_index, n)
#define XH HI(XY)
#define XL LO(XY)
#define XADDR U16(XY + static_cast<int8_t>(ARG8(PC + 1)))
            switch (op2) {
            case 0x09: XY = add16(F, XY, BC); STEP_X(0x09);
            case 0x19: XY = add16(F, XY, DE); STEP_X(0x19);
            case 0x29: XY = add16(F, XY, XY); STEP_X(0x29);
            case 0x39: XY = add16(F, XY, SP); STEP_X(0x39);
            case 0x21: XY = ARG16(PC + 1); STEP_X(0x21);
            case 0x22: WR16(ARG16(PC + 1), XY); STEP_X(0x22);
            case 0x2A: XY = RD16(ARG16(PC + 1)); STEP_X(0x2A);
            case 0x23: XY = U16(XY + 1); STEP_X(0x23);
            case 0x2B: XY = U16(XY - 1); STEP_X(0x2B);
            case 0x24: SET_HI(XY, INC8(XH)); STEP_X(0x24);
            case 0x25: SET_HI(XY, DEC8(XH)); STEP_X(0x25);
            case 0x26: SET_HI(XY, ARG8(PC + 1)); STEP_X(0x26);
            case 0x2C: SET_LO(XY, INC8(XL)); STEP_X(0x2C);
            case 0x2D: SET_LO(XY, DEC8(XL)); STEP_X(0x2D);
            case 0x2E: SET_LO(XY, ARG8(PC + 1)); STEP_X(0x2E);
            case 0x34: {
                uint16_t a = XADDR;
                WR8(a, INC8(RD8(a)));
                STEP_X(0x34);
            }
            case 0x35: {
                uint16_t a = XADDR;
                WR8(a, DEC8(RD8(a)));
                STEP_X(0x35);
            }
            case 0x36: WR8(XADDR, ARG8(PC + 2)); STEP_X(0x36);
            // LD r,(XY+d) and LD (XY+d),r name the plain H and L.
#define LD_R_X(n)                                                                                             \
    case n: SET_R((n) >> 3 & 7, RD8(XADDR)); STEP_X(n);
#define LD_X_R(n)                                                                                             \
    case n: WR8(XADDR, GET_R((n) & 7)); STEP_X(n);
            LD_R_X(0x46) LD_R_X(0x4E) LD_R_X(0x56) LD_R_X(0x5E) LD_R_X(0x66) LD_R_X(0x6E) LD_R_X(0x7E)
            LD_X_R(0x70) LD_X_R(0x71) LD_X_R(0x72) LD_X_R(0x73) LD_X_R(0x74) LD_X_R(0x75) LD_X_R(0x77)
            // Index halves. A load between two halves (64, 65, 6C, 6D) takes H or L as its source.
            case 0x44: SET_HI(BC, XH); STEP_X(0x44);
            case 0x45: SET_HI(BC, XL); STEP_X(0x45);
            case 0x4C: SET_LO(BC, XH); STEP_X(0x4C);
            case 0x4D: SET_LO(BC, XL); STEP_X(0x4D);
            case 0x54: SET_HI(DE, XH); STEP_X(0x54);
            case 0x55: SET_HI(DE, XL); STEP_X(0x55);
            case 0x5C: SET_LO(DE, XH); STEP_X(0x5C);
            case 0x5D: SET_LO(DE, XL); STEP_X(0x5D);
            case 0x7C: A = XH; STEP_X(0x7C);
            case 0x7D: A = XL; STEP_X(0x7D);
            case 0x60: SET_HI(XY, HI(BC)); STEP_X(0x60);
            case 0x61: SET_HI(XY, LO(BC)); STEP_X(0x61);
            case 0x62: SET_HI(XY, HI(DE)); STEP_X(0x62);
            case 0x63: SET_HI(XY, LO(DE)); STEP_X(0x63);
            case 0x64: SET_HI(XY, HI(HL)); STEP_X(0x64);
            case 0x65: SET_HI(XY, LO(HL)); STEP_X(0x65);
            case 0x67: SET_HI(XY, A); STEP_X(0x67);
            case 0x68: SET_LO(XY, HI(BC)); STEP_X(0x68);
            case 0x69: SET_LO(XY, LO(BC)); STEP_X(0x69);
            case 0x6A: SET_LO(XY, HI(DE)); STEP_X(0x6A);
            case 0x6B: SET_LO(XY, LO(DE)); STEP_X(0x6B);
            case 0x6C: SET_LO(XY, HI(HL)); STEP_X(0x6C);
            case 0x6D: SET_LO(XY, LO(HL)); STEP_X(0x6D);
            case 0x6F: SET_LO(XY, A); STEP_X(0x6F);
#define ALU_X(n)                                                                                              \
    case n + 4: ALU((n) >> 3 & 7, XH); STEP_X(n + 4);                                                         \
    case n + 5: ALU((n) >> 3 & 7, XL); STEP_X(n + 5);                                                         \
    case n + 6: ALU((n) >> 3 & 7, RD8(XADDR)); STEP_X(n + 6);
            ALU_X(0x80) ALU_X(0x88) ALU_X(0x90) ALU_X(0x98) ALU_X(0xA0) ALU_X(0xA8) ALU_X(0xB0) ALU_X(0xB8)
            case 0xE1: XY = RD16(SP); SP = U16(SP + 2); STEP_X(0xE1);
            case 0xE3: {
                uint16_t t = RD16(SP);
                WR16(SP, XY);
                XY = t;
                STEP_X(0xE3);
            }
            case 0xE5: PUSH(XY); STEP_X(0xE5);
            case 0xE9:
                PC = XY;
                own = cycle_table[class_index][0xE9];
                goto transfer;
            case 0xF9: SP = XY; STEP_X(0xF9);
            case 0xCB: {
                // DD CB d op: the operand is (XY+d); the result also goes to the register the low
                // bits name, unless they name (HL). BIT only tests.
                PC = U16(PC + length_table[class_index][0xCB]);
                const uint16_t address = XADDR;
                const uint8_t op3 = ARG8(PC + 2);
                const uint8_t v = RD8(address);
                if ((op3 & 0xC0) == 0x40) {
                    F = bit_flags(F, op3 >> 3 & 7, v);
                } else {
                    uint8_t result = bit_page_result(op3, v, F);
                    WR8(address, result);
                    if ((op3 & 7) != 6) SET_R(op3 & 7, result);
                }
                PC = U16(PC + length_table[class_indexed_bit][op3]);
                cyc -= cycle_table[class_indexed_bit][op3];
                break;
            }
            default: STEP_X(op2); // a two-byte instruction that does nothing
            }
#undef LD_R_X
#undef LD_X_R
#undef ALU_X
            if (op == 0xDD) cpu->IX = XY;
            else cpu->IY = XY;
            FINISH();
        }
        }

    transfer:
        // A taken JP, CALL or RST: PC holds the target, own its T-states.
        if (cpu->iocs_on) {
            if constexpr (DEBUG_LOOP) {
                // A breakpoint at the target, or a step, stops the CPU at the entry first, as at
                // a routine of the program's own; the fetch there performs it.
                if (cpu->debug->step || (cpu->debug->marks[PC] & z80_mark_breaks)) {
                    cpu->native_entry = PC;
                    cyc -= own;
                    FINISH();
                }
            }
        native:
            SAVE();
            int result = cpu->bus.iocs_dispatch(cpu->bus.context, cpu, PC);
            LOAD();
            if constexpr (DEBUG_LOOP) {
                if (at_entry) {
                    at_entry = false;
                    // Not performed at its entry: the instruction there runs as the CPU finds it.
                    if (result < 0) goto execute;
                }
            }
            if (result == z80_service_waits) {
                cyc -= own;
                end = slice_end::service_wait;
                goto done;
            }
            if (result >= 0) {
                // Performed natively: return as the routine's own RET would.
                PC = RD16(SP);
                SP = U16(SP + 2);
                if (SP > cpu->stack_limit) {
                    end = slice_end::stack_limit;
                    goto done;
                }
                cyc -= int64_t{result} + own;
                if (cpu->halted) {
                    end = slice_end::service_halt;
                    goto done;
                }
                FINISH();
            }
        }
        cyc -= own;
        FINISH();
    }

done:
    if constexpr (DEBUG_LOOP)
        if (end == slice_end::budget && cpu->debug->stop != z80_stop::none) end = slice_end::debug_stop;
    if (end == slice_end::budget && bias != 0) {
        cyc += bias;
        bias = 0;
        if (cyc > 0) end = slice_end::trace_switch;
    }
    SAVE();
    if constexpr (Count) *instructions += executed;
    return end;

#undef U16
#undef U8
#undef DEBUG_LOOP
#undef ARG8
#undef ARG16
#undef RD8
#undef RD16
#undef WR8
#undef WR16
#undef HI
#undef LO
#undef SET_HI
#undef SET_LO
#undef GET_R
#undef SET_R
#undef ALU
#undef INC8
#undef DEC8
#undef SAVE
#undef LOAD
#undef PORT_IN
#undef PORT_OUT
#undef STEP
#undef NEXT
#undef OPCODE
#undef FETCH
#undef DISPATCH
#undef FINISH
#undef RETURN
#undef PUSH
#undef COND
#undef JUMP_RELATIVE
#undef JR_IF
#undef JP_IF
#undef CALL_IF
#undef RET_IF
#undef RST
#undef LD_R_R
#undef ALU_R
#undef STEP_ED
#undef STEP_X
#undef XH
#undef XL
#undef XADDR
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#if VEXO_THREADED_DISPATCH
#pragma GCC diagnostic pop
#endif

#ifndef VEXO_DEBUG_LOOP_ONLY
template <bool Count>
z80_result run(z80_state* cpu, uint64_t* instructions) {
    // The running clock wraps back into the positive range instead of overflowing.
    uint32_t clock = static_cast<uint32_t>(cpu->cycle_clock) + static_cast<uint32_t>(cpu->cycles_left);
    if (static_cast<int32_t>(clock) < 0) clock -= 0x7FFFFFFFu;
    cpu->cycle_clock = static_cast<int32_t>(clock);
    if (cpu->halted) {
        cpu->cycles_left = 0;
        return z80_result::halted;
    }
    slice_end end;
    do {
        switch (loop_for(cpu)) {
        case loop_kind::plain: end = run_slice<loop_kind::plain, Count>(cpu, instructions); break;
        case loop_kind::trace: end = run_slice<loop_kind::trace, Count>(cpu, instructions); break;
        default: end = static_cast<slice_end>(debug_loop_slice(cpu, instructions, Count)); break;
        }
    } while (end == slice_end::trace_switch);

    // cycle_clock -= cycles_left: takes back what a halt left unspent, or adds an overrun.
    auto settle_clock = [cpu] {
        cpu->cycle_clock =
            static_cast<int32_t>(static_cast<uint32_t>(cpu->cycle_clock) - static_cast<uint32_t>(cpu->cycles_left));
    };
    switch (end) {
    case slice_end::halt:
        settle_clock();
        cpu->halted = 1;
        cpu->cycles_left = 0;
        return z80_result::halted;
    case slice_end::service_halt:
        // A service halted the CPU (the power-off routine): stop here as a HALT would.
        settle_clock();
        cpu->cycles_left = 0;
        return z80_result::halted;
    case slice_end::stack_limit: return z80_result::stack_returned;
    case slice_end::service_wait: settle_clock(); return z80_result::service_waits;
    case slice_end::debug_stop: settle_clock(); return z80_result::debug_stopped;
    default: settle_clock(); return z80_result::budget;
    }
}

} // namespace

z80_result z80_service_return(z80_state* cpu, int cost) {
    cpu->PC = z80_read16(cpu, cpu->SP);
    cpu->SP = static_cast<uint16_t>(cpu->SP + 2);
    if (cpu->SP > cpu->stack_limit) return z80_result::stack_returned;
    // The slice's clock stood at the call while the routine waited; its cost moves it on.
    cpu->cycles_left = clamp32(int64_t{cpu->cycles_left} - cost);
    uint32_t clock = static_cast<uint32_t>(cpu->cycle_clock) + static_cast<uint32_t>(cost);
    if (static_cast<int32_t>(clock) < 0) clock -= 0x7FFFFFFFu;
    cpu->cycle_clock = static_cast<int32_t>(clock);
    if (cpu->halted) {
        cpu->cycles_left = 0;
        return z80_result::halted;
    }
    return z80_result::budget;
}

z80_result z80_run(z80_state* cpu) { return run<false>(cpu, nullptr); }

z80_result z80_run_counted(z80_state* cpu, uint64_t* instructions) { return run<true>(cpu, instructions); }

#else
} // namespace

int debug_loop_slice(z80_state* cpu, uint64_t* instructions, bool count) {
    return static_cast<int>(count ? run_slice<loop_kind::debug, true>(cpu, instructions)
                                  : run_slice<loop_kind::debug, false>(cpu, instructions));
}
#endif

} // namespace vexo
