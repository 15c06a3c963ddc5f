// The GDB remote serial protocol over the machine: framing, the packets a Z80 debugger sends,
// and the stops the CPU reports back.
#include "machine/gdb_protocol.h"

#include <algorithm>
#include <array>

#include "base/hex_digit.h"
#include "iocs/dispatch.h"
#include "machine/machine.h"

namespace vexo {

namespace {

constexpr std::string_view target_xml = "<?xml version=\"1.0\"?>\n"
                                        "<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n"
                                        "<target version=\"1.0\">\n"
                                        "<architecture>z80</architecture>\n"
                                        "<feature name=\"org.gnu.gdb.z80.cpu\">\n"
                                        "<reg name=\"af\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"bc\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"de\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"hl\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"af'\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"bc'\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"de'\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"hl'\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"ix\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"iy\" bitsize=\"16\" type=\"int\"/>\n"
                                        "<reg name=\"sp\" bitsize=\"16\" type=\"data_ptr\"/>\n"
                                        "<reg name=\"pc\" bitsize=\"16\" type=\"code_ptr\"/>\n"
                                        "<reg name=\"ir\" bitsize=\"16\" type=\"int\"/>\n"
                                        "</feature>\n"
                                        "</target>\n";

constexpr int sp_register = 10;
constexpr int pc_register = 11;
constexpr int ir_register = 12;

constexpr char hex_digits[] = "0123456789abcdef";

void put_byte(std::string& out, uint8_t v) {
    out += hex_digits[v >> 4];
    out += hex_digits[v & 15];
}

// A register as the client reads it: low byte first.
void put_register(std::string& out, uint16_t v) {
    put_byte(out, static_cast<uint8_t>(v));
    put_byte(out, static_cast<uint8_t>(v >> 8));
}

void put_number(std::string& out, uint32_t v) {
    char text[8];
    int n = 0;
    do text[n++] = hex_digits[v & 15];
    while ((v >>= 4) != 0);
    while (n > 0) out += text[--n];
}

// A hexadecimal number at the front of text, taken off it: at most eight digits.
bool take_number(std::string_view& text, uint32_t* out) {
    uint32_t v = 0;
    std::size_t n = 0;
    for (; n < text.size() && hex_digit_value(text[n]) >= 0; ++n) {
        if (n == 8) return false;
        v = v << 4 | static_cast<uint32_t>(hex_digit_value(text[n]));
    }
    if (n == 0) return false;
    text.remove_prefix(n);
    *out = v;
    return true;
}

bool take_char(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// Bytes from two hexadecimal digits each; false unless text is exactly that.
bool hex_bytes(std::string_view text, std::string* out) {
    if (text.size() % 2 != 0) return false;
    out->clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_digit_value(text[i]), low = hex_digit_value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        *out += static_cast<char>(high << 4 | low);
    }
    return true;
}

uint16_t read_register(const z80_state& cpu, int n) {
    switch (n) {
    case 0: return cpu.af();
    case 1: return cpu.bc();
    case 2: return cpu.de();
    case 3: return cpu.hl();
    case 4: return cpu.AF_alt;
    case 5: return cpu.BC_alt;
    case 6: return cpu.DE_alt;
    case 7: return cpu.HL_alt;
    case 8: return cpu.IX;
    case 9: return cpu.IY;
    case 10: return cpu.SP;
    case 11: return cpu.PC;
    default: return static_cast<uint16_t>(cpu.I << 8 | cpu.R);
    }
}

void write_register(z80_state& cpu, int n, uint16_t v) {
    switch (n) {
    case 0: cpu.set_af(v); break;
    case 1: cpu.set_bc(v); break;
    case 2: cpu.set_de(v); break;
    case 3: cpu.set_hl(v); break;
    case 4: cpu.AF_alt = v; break;
    case 5: cpu.BC_alt = v; break;
    case 6: cpu.DE_alt = v; break;
    case 7: cpu.HL_alt = v; break;
    case 8: cpu.IX = v; break;
    case 9: cpu.IY = v; break;
    case 10: cpu.SP = v; break;
    case 11: cpu.PC = v; break;
    default:
        cpu.I = static_cast<uint8_t>(v >> 8);
        cpu.R = static_cast<uint8_t>(v);
        break;
    }
}

// PC set by the debugger: at a routine performed natively, which reads as its RET, the CPU's
// next instruction is that routine, as after a stop at its entry.
void pc_written(machine& m) { m.cpu.native_entry = iocs_native_entry(m, m.cpu.PC) ? m.cpu.PC : -1; }

// "addr,length" of a memory access, refused when the address is not in 0000-FFFF or the length
// is longer than a packet carries; the range wraps past FFFF to 0000, as the CPU's addresses do.
bool take_range(std::string_view& text, uint16_t* address, uint32_t* length) {
    uint32_t a = 0, n = 0;
    if (!take_number(text, &a) || !take_char(text, ',') || !take_number(text, &n)) return false;
    if (a > 0xFFFF || n > gdb_memory_limit) return false;
    *address = static_cast<uint16_t>(a);
    *length = n;
    return true;
}

// One watchpoint's addresses counted in (by 1) or out (by -1) of a list of counts, each address
// marked while its count is not 0.
void count_watch(std::vector<uint32_t>& counts, z80_debug& debug, uint8_t mark, const gdb_watch& w, int by) {
    for (uint32_t i = 0; i < w.length; ++i) {
        const uint32_t at = w.address + i;
        counts[at] += static_cast<uint32_t>(by); // unsigned: a removal of -1 wraps back
        debug.marks[at] =
            static_cast<uint8_t>(counts[at] != 0 ? debug.marks[at] | mark : debug.marks[at] & ~mark);
    }
}

void count_watch(gdb_session& s, const gdb_watch& w, int by) {
    if (w.type != 3) count_watch(s.write_watches, s.debug, z80_mark_write, w, by);
    if (w.type != 2) count_watch(s.read_watches, s.debug, z80_mark_read, w, by);
}

// Z and z: type 0 software and 1 hardware breakpoints (the kind after the address is the
// instruction's size, which does not matter here), 2, 3 and 4 watchpoints. A watchpoint's range
// must end by FFFF; setting one costs its length, however many are set.
std::string point(gdb_session& s, std::string_view text, bool insert) {
    uint32_t type = 0, address = 0, length = 0;
    if (!take_number(text, &type) || !take_char(text, ',') || !take_number(text, &address) ||
        !take_char(text, ',') || !take_number(text, &length) || !text.empty())
        return "E01";
    if (type > 4) return ""; // a kind of point this target does not have
    if (address > 0xFFFF) return "E01";
    if (type <= 1) {
        const uint8_t mark = type == 0 ? z80_mark_break : z80_mark_hw_break;
        uint8_t& at = s.debug.marks[address];
        const bool before = (at & z80_mark_breaks) != 0;
        at = static_cast<uint8_t>(insert ? at | mark : at & ~mark);
        const bool after = (at & z80_mark_breaks) != 0;
        if (before != after) s.break_addresses = after ? s.break_addresses + 1 : s.break_addresses - 1;
        return "OK";
    }
    if (length == 0 || uint64_t{address} + length > z80_memory_size) return "E01";
    const gdb_watch w{static_cast<int>(type), static_cast<uint16_t>(address), length};
    if (insert) {
        if (s.watches.contains(w)) return "OK";
        if (s.watches.size() >= gdb_watch_limit) return "E01";
        s.watches.insert(w);
        count_watch(s, w, 1);
    } else if (s.watches.erase(w) != 0) {
        count_watch(s, w, -1);
    }
    return "OK";
}

std::string read_memory(const machine& m, std::string_view text) {
    uint16_t address = 0;
    uint32_t length = 0;
    if (!take_range(text, &address, &length) || !text.empty()) return "E01";
    std::string out;
    out.reserve(length * 2);
    for (uint32_t i = 0; i < length; ++i)
        put_byte(out, gdb_memory_byte(m, static_cast<uint16_t>(address + i)));
    return out;
}

// M (hexadecimal data) and X (binary data). The debugger writes the array itself, as the tools
// do: the ROM windows take its writes too.
std::string write_memory(machine& m, std::string_view text, bool binary) {
    uint16_t address = 0;
    uint32_t length = 0;
    if (!take_range(text, &address, &length) || !take_char(text, ':')) return "E01";
    std::string data;
    if (binary)
        data = std::string(text);
    else if (!hex_bytes(text, &data))
        return "E01";
    if (data.size() != length) return "E01";
    for (uint32_t i = 0; i < length; ++i)
        m.memory[static_cast<uint16_t>(address + i)] = static_cast<uint8_t>(data[i]);
    return "OK";
}

std::string features(std::string_view text) {
    constexpr std::string_view annex = "target.xml:";
    if (text.substr(0, annex.size()) != annex) return "E00";
    text.remove_prefix(annex.size());
    uint32_t offset = 0, length = 0;
    if (!take_number(text, &offset) || !take_char(text, ',') || !take_number(text, &length) || !text.empty())
        return "E01";
    if (offset >= target_xml.size()) return "l";
    const std::size_t n = std::min<std::size_t>({length, target_xml.size() - offset, gdb_memory_limit});
    return (offset + n == target_xml.size() ? "l" : "m") + std::string(target_xml.substr(offset, n));
}

void send(gdb_session& s, std::string_view payload, gdb_writes& out, std::string_view acks = {});

// A pause's stop reply that waited for the replies to the packets that came with it.
void send_due_stop(gdb_session& s, const machine& m, gdb_writes& out) {
    if (!s.stop_due) return;
    s.stop_due = false;
    send(s, gdb_stop_reply(s, m), out);
}

void resume(gdb_session& s, machine& m, gdb_run how, gdb_writes& out) {
    // A pause not yet reported is, before the machine goes on.
    send_due_stop(s, m, out);
    s.run = how;
    s.debug.stop = z80_stop::none;
    s.debug.step = how == gdb_run::stepping;
    // The instruction at a breakpoint it stopped at runs now instead of stopping again.
    s.debug.pass = m.cpu.PC;
}

// c, s, C and S, with the address to go on from where one is given; no reply until the stop.
std::string go(gdb_session& s, machine& m, std::string_view text, gdb_run how, bool with_signal,
               gdb_writes& out) {
    uint32_t value = 0;
    if (with_signal && !text.empty()) {
        if (!take_number(text, &value)) return "E01";
        if (!take_char(text, ';')) text = {};
    }
    if (!text.empty()) {
        if (!take_number(text, &value) || value > 0xFFFF || !text.empty()) return "E01";
        m.cpu.PC = static_cast<uint16_t>(value);
        pc_written(m);
    }
    resume(s, m, how, out);
    return {};
}

// vCont;action[:thread][;action...]: the machine has one thread, so the first action is the one.
std::string v_cont(gdb_session& s, machine& m, std::string_view text, gdb_writes& out) {
    if (text == "?") return "vCont;c;C;s;S";
    if (!take_char(text, ';') || text.empty()) return "E01";
    const char action = text.front();
    if (action == 'c' || action == 'C') return go(s, m, {}, gdb_run::running, false, out);
    if (action == 's' || action == 'S') return go(s, m, {}, gdb_run::stepping, false, out);
    return "E01";
}

// The reply to one packet; *reply_due false for the packets that have none (c and s until the
// stop, k). A resume may send a pause's stop reply to out first.
std::string answer(gdb_session& s, machine& m, std::string_view p, bool* reply_due, gdb_writes& out) {
    *reply_due = true;
    if (p.empty()) return {};
    const char command = p.front();
    std::string_view rest = p.substr(1);
    switch (command) {
    case '?':
        s.stop_due = false; // this is the stop's report
        return gdb_stop_reply(s, m);
    case 'g': {
        std::string out;
        for (int n = 0; n < gdb_register_count; ++n) put_register(out, read_register(m.cpu, n));
        return out;
    }
    case 'G': {
        // All thirteen, or MAME's twelve without ir.
        std::string bytes;
        if (!hex_bytes(rest, &bytes) ||
            (bytes.size() != gdb_register_count * 2 && bytes.size() != ir_register * 2))
            return "E01";
        const int count = static_cast<int>(bytes.size() / 2);
        for (int n = 0; n < count; ++n) {
            const auto low = static_cast<uint8_t>(bytes[static_cast<std::size_t>(2 * n)]);
            const auto high = static_cast<uint8_t>(bytes[static_cast<std::size_t>(2 * n + 1)]);
            write_register(m.cpu, n, static_cast<uint16_t>(high << 8 | low));
        }
        pc_written(m);
        return "OK";
    }
    case 'p': {
        uint32_t n = 0;
        if (!take_number(rest, &n) || !rest.empty() || n >= gdb_register_count) return "E01";
        std::string out;
        put_register(out, read_register(m.cpu, static_cast<int>(n)));
        return out;
    }
    case 'P': {
        uint32_t n = 0;
        std::string bytes;
        if (!take_number(rest, &n) || !take_char(rest, '=') || n >= gdb_register_count ||
            !hex_bytes(rest, &bytes) || bytes.size() != 2)
            return "E01";
        write_register(
            m.cpu, static_cast<int>(n),
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[1]) << 8 | static_cast<uint8_t>(bytes[0])));
        if (n == pc_register) pc_written(m);
        return "OK";
    }
    case 'm': return read_memory(m, rest);
    case 'M': return write_memory(m, rest, false);
    case 'X': return write_memory(m, rest, true);
    case 'c':
    case 's':
    case 'C':
    case 'S': {
        const gdb_run how = command == 'c' || command == 'C' ? gdb_run::running : gdb_run::stepping;
        std::string error = go(s, m, rest, how, command == 'C' || command == 'S', out);
        *reply_due = !error.empty();
        return error;
    }
    case 'Z':
    case 'z': return point(s, rest, command == 'Z');
    case 'H': return "OK";
    case 'D':
        s.leaving = true;
        s.stop_due = false;
        resume(s, m, gdb_run::running, out);
        return "OK";
    case 'k':
        // The run ends, as MAME ends on it: nothing is awaited.
        s.leaving = true;
        s.kill = true;
        s.stop_due = false;
        s.run = gdb_run::stopped;
        *reply_due = false;
        return {};
    default: break;
    }
    static_assert(gdb_packet_size == 0x4000, "qSupported announces the packet size");
    if (p.rfind("qSupported", 0) == 0)
        return "PacketSize=4000;qXfer:features:read+;swbreak+;hwbreak+;QStartNoAckMode+";
    if (p.rfind("qXfer:features:read:", 0) == 0) return features(p.substr(20));
    if (p == "qAttached") return "1";
    if (p == "QStartNoAckMode") return "OK";
    if (p.rfind("vCont", 0) == 0) {
        std::string reply = v_cont(s, m, p.substr(5), out);
        // An action has no reply until the stop; a refused one has its error.
        if (p != "vCont?") *reply_due = !reply.empty();
        return reply;
    }
    return {};
}

// One write: the acknowledgement, if any, then the packet.
void send(gdb_session& s, std::string_view payload, gdb_writes& out, std::string_view acks) {
    s.last_reply = gdb_frame(payload);
    out.push_back(std::string(acks) + s.last_reply);
}

// A whole packet came in, its checksum right or not.
void packet_done(gdb_session& s, machine& m, bool intact, gdb_writes& out) {
    if (!intact) {
        if (s.acks) out.emplace_back("-");
        return;
    }
    const std::string_view ack = s.acks ? "+" : "";
    if (s.overlong) {
        send(s, "E01", out, ack);
        return;
    }
    bool reply_due = true;
    gdb_writes before; // a pause's stop reply, which a resume (a packet with no reply) sends first
    const std::string reply = answer(s, m, s.payload, &reply_due, before);
    if (s.payload == "QStartNoAckMode") s.acks = false;
    if (reply_due) {
        send(s, reply, out, ack);
        return;
    }
    if (!ack.empty()) out.emplace_back(ack);
    out.insert(out.end(), before.begin(), before.end());
}

// \x03: the machine stops at once; its stop reply waits for the replies to what came with it,
// as MAME's stub answers them before its debugger loop reports the stop.
void pause(gdb_session& s) {
    if (s.run == gdb_run::stopped) return;
    s.run = gdb_run::stopped;
    s.signal = 2;
    s.debug.stop = z80_stop::none;
    s.debug.step = false;
    s.stop_due = true;
}

} // namespace

std::string gdb_frame(std::string_view payload) {
    std::string framed = "$";
    uint8_t sum = 0;
    for (const char c : payload) {
        // The framing characters travel escaped.
        if (c == '$' || c == '#' || c == '}' || c == '*') {
            framed += '}';
            sum = static_cast<uint8_t>(sum + '}');
            const char escaped = static_cast<char>(c ^ 0x20);
            framed += escaped;
            sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(escaped));
        } else {
            framed += c;
            sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        }
    }
    framed += '#';
    put_byte(framed, sum);
    return framed;
}

std::string_view gdb_target_xml() { return target_xml; }

std::string gdb_stop_reply(const gdb_session& s, const machine& m) {
    std::string reply = "T";
    put_byte(reply, static_cast<uint8_t>(s.signal));
    const z80_debug& d = s.debug;
    if (d.stop == z80_stop::watch) {
        // The watchpoint of the access's own kind covering the address, else one on any access.
        const bool write = d.watch_kind == z80_mark_write;
        const auto covers = [&d](const gdb_watch& w, int type) {
            return w.type == type && d.watch_address >= w.address &&
                   static_cast<uint32_t>(d.watch_address - w.address) < w.length;
        };
        const bool own = std::any_of(s.watches.begin(), s.watches.end(),
                                     [&](const gdb_watch& w) { return covers(w, write ? 2 : 3); });
        reply += own ? (write ? "watch:" : "rwatch:") : "awatch:";
        put_number(reply, d.watch_address);
        reply += ';';
    } else if (d.stop == z80_stop::breakpoint) {
        reply += d.marks[m.cpu.PC] & z80_mark_break ? "swbreak:;" : "hwbreak:;";
    }
    for (const int n : {sp_register, pc_register}) {
        put_byte(reply, static_cast<uint8_t>(n));
        reply += ':';
        put_register(reply, read_register(m.cpu, n));
        reply += ';';
    }
    return reply;
}

void gdb_begin(gdb_session& s) { s = gdb_session{}; }

void gdb_end(gdb_session& s) {
    s = gdb_session{};
    s.run = gdb_run::running;
}

void gdb_receive(gdb_session& s, machine& m, std::string_view bytes, gdb_writes& out) {
    using receive = gdb_session::receive;
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        switch (s.state) {
        case receive::idle:
            if (c == '$') {
                s.state = receive::payload;
                s.payload.clear();
                s.overlong = false;
                s.sum = 0;
            } else if (byte == 0x03) {
                pause(s);
            } else if (c == '-' && s.acks && !s.last_reply.empty()) {
                out.push_back(s.last_reply);
            }
            // '+' and anything else between packets: nothing to do.
            break;
        case receive::payload:
        case receive::escape:
            if (c == '$') {
                // A packet begins again: the one before was cut short.
                s.payload.clear();
                s.overlong = false;
                s.sum = 0;
                s.state = receive::payload;
                break;
            }
            if (c == '#' && s.state == receive::payload) {
                s.state = receive::check_high;
                break;
            }
            s.sum = static_cast<uint8_t>(s.sum + byte);
            if (s.state == receive::payload && c == '}') {
                s.state = receive::escape;
                break;
            }
            if (s.payload.size() < gdb_packet_size)
                s.payload += s.state == receive::escape ? static_cast<char>(c ^ 0x20) : c;
            else
                s.overlong = true;
            s.state = receive::payload;
            break;
        case receive::check_high:
            s.check_high = hex_digit_value(c);
            s.state = receive::check_low;
            break;
        case receive::check_low: {
            const int low = hex_digit_value(c);
            s.state = receive::idle;
            packet_done(s, m, s.check_high >= 0 && low >= 0 && (s.check_high << 4 | low) == s.sum, out);
            break;
        }
        }
    }
    send_due_stop(s, m, out);
}

z80_debug* gdb_cpu_debug(gdb_session& s, const machine& m) {
    const bool looks = s.break_addresses != 0 || !s.watches.empty() || s.run == gdb_run::stepping;
    // A routine left at its entry by a stop there is performed by the debugger's loop, even once
    // nothing is set any more (or the debugger has gone).
    return looks || m.cpu.native_entry >= 0 ? &s.debug : nullptr;
}

uint8_t gdb_memory_byte(const machine& m, uint16_t address) {
    return iocs_native_entry(m, address) ? 0xC9 : m.memory[address];
}

void gdb_after_frame(gdb_session& s, const machine& m, gdb_writes& out) {
    if (s.run == gdb_run::stopped || s.debug.stop == z80_stop::none) return;
    // A routine that waits (for a key) is one instruction still running: its step ends when it
    // has returned.
    if (m.service_wait.kind != service_kind::none) return;
    s.run = gdb_run::stopped;
    s.signal = 5;
    s.debug.step = false;
    send(s, gdb_stop_reply(s, m), out);
}

} // namespace vexo
