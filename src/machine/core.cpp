// The core: the machine behind one class, for front-ends that include machine/core.h alone.
#include "machine/core.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "base/file_write.h"
#include "base/images.h"
#include "base/key_catalogue.h"
#include "base/machine_config.h"
#include "base/model.h"
#include "base/setting_catalogue.h"
#include "hw/sio.h"
#include "machine/lcd_text.h"
#include "machine/machine.h"
#include "machine/run_seed.h"
#include "machine/screen.h"
#include "machine/state.h"
#include "machine/typing.h"
#include "tools/monitor.h"

namespace vexo {

// Keeps one emulated machine on the heap together with what a front-end needs to drive it: the
// run's begun and ended marks, a frame count and a queue of timed key changes. After init, a
// program may be loaded and start begins the run. The press, release and tap calls then put
// changes in the queue, and frame hands the due ones to machine_frame and records how the run
// stands. Calls that can be refused answer with a message, and init and load_state build the new
// machine aside and put it in place once their checks have passed.
static_assert(std::tuple_size_v<decltype(core_screen::symbols)> == symbol_count,
              "a shade for every status symbol");

namespace {

// The frame's key changes hold eight; the typer may add two of its own.
constexpr std::size_t keys_per_frame = 6;

// The core's own part of a state file: whether the run has begun and ended, its frames and the
// keys queued for later frames. A state file of the window's own carries its part instead.
constexpr state_tag core_tag = core_state_tag;
// Tag of the part a window's run adds to its state files; load_state tries it after the core's own
// tag has been refused.
constexpr state_tag window_tag = {'H', 'O', 'S', 'T'};

// The sizes are compared first because std::equal reads b for the whole length of a. The casts
// matter too: tolower is undefined for a negative char other than EOF.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The value in double quotes, as the command line shows it, control characters as \xNN.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable; a line feed, 0x0A,
        // becomes the four characters \x0A.
        if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The position here is the model number that init hands to select_model, so "g815" means 1.
// Reordering the words would select other models.
constexpr const char* model_words[] = {"e200", "g815", "g850"};

int model_named(std::string_view name) {
    for (int i = 0; i < 3; ++i)
        if (same_name(name, model_words[i])) return i;
    return -1;
}

// Translates by name, so the numeric values of the two enums need not agree. A new run_end needs
// its own case here, or it falls through to the last return and reads as still running.
core_end end_of(run_end e) {
    switch (e) {
    case run_end::running: return core_end::running;
    case run_end::power_off: return core_end::power_off;
    case run_end::program_returned: return core_end::program_returned;
    case run_end::reset_without_rom: return core_end::reset_without_rom;
    case run_end::monitor_closed: return core_end::monitor_closed;
    }
    return core_end::running;
}

// The mask keeps the result at four digits whatever comes in: 0x10000 would read 0000. Addresses
// that may lie out of range go through hex_address instead.
std::string hex4(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value) & 0xFFFF);
    return text;
}

// Any address as the monitor writes addresses, one out of range too ("10000", "-0001").
std::string hex_address(int value) {
    // Room for a sign, the eight digits of a 32-bit value and the terminator. The sign is taken
    // off in unsigned arithmetic, because negating the lowest int would overflow: for -1, 0u -
    // 0xFFFFFFFF gives 1, printed as -0001.
    char text[16];
    std::snprintf(text, sizeof text, "%s%04X", value < 0 ? "-" : "",
                  value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value));
    return text;
}

// The register by its name: a pointer to its byte, or to its word.
struct register_place {
    // One of three forms is filled: byte, word, or low and high together. With all of them null
    // the name was no register. The pointers reach into the z80_state given to place_of and last
    // no longer than it does.
    uint8_t* byte = nullptr;
    uint16_t* word = nullptr;
    uint8_t *low = nullptr, *high = nullptr; // a pair kept as two bytes
};

// The table is built on every call because its pointers depend on which CPU record is passed in.
register_place place_of(z80_state& c, std::string_view name) {
    struct named {
        const char* name;
        uint8_t* byte;
        uint16_t* word;
        uint8_t *low, *high;
    };
    // The main pairs are separate bytes in the record, so they are listed low byte first, F before
    // A, while IX, IY, SP, PC and the alternate pairs are whole words. A name added here belongs
    // in register_list as well, or callers listing the registers will miss it.
    const named table[] = {
        {"a", &c.A, nullptr, nullptr, nullptr},        {"f", &c.F, nullptr, nullptr, nullptr},
        {"b", &c.B, nullptr, nullptr, nullptr},        {"c", &c.C, nullptr, nullptr, nullptr},
        {"d", &c.D, nullptr, nullptr, nullptr},        {"e", &c.E, nullptr, nullptr, nullptr},
        {"h", &c.H, nullptr, nullptr, nullptr},        {"l", &c.L, nullptr, nullptr, nullptr},
        {"af", nullptr, nullptr, &c.F, &c.A},          {"bc", nullptr, nullptr, &c.C, &c.B},
        {"de", nullptr, nullptr, &c.E, &c.D},          {"hl", nullptr, nullptr, &c.L, &c.H},
        {"ix", nullptr, &c.IX, nullptr, nullptr},      {"iy", nullptr, &c.IY, nullptr, nullptr},
        {"sp", nullptr, &c.SP, nullptr, nullptr},      {"pc", nullptr, &c.PC, nullptr, nullptr},
        {"i", &c.I, nullptr, nullptr, nullptr},        {"r", &c.R, nullptr, nullptr, nullptr},
        {"af'", nullptr, &c.AF_alt, nullptr, nullptr}, {"bc'", nullptr, &c.BC_alt, nullptr, nullptr},
        {"de'", nullptr, &c.DE_alt, nullptr, nullptr}, {"hl'", nullptr, &c.HL_alt, nullptr, nullptr},
        {"iff", &c.iff, nullptr, nullptr, nullptr},    {"im", &c.im, nullptr, nullptr, nullptr},
    };
    for (const named& n : table)
        if (same_name(name, n.name)) return {n.byte, n.word, n.low, n.high};
    return {};
}

constexpr core_register register_list[] = {
    {"a", 8},   {"f", 8},   {"b", 8},    {"c", 8},    {"d", 8},    {"e", 8},    {"h", 8},   {"l", 8},
    {"af", 16}, {"bc", 16}, {"de", 16},  {"hl", 16},  {"ix", 16},  {"iy", 16},  {"sp", 16}, {"pc", 16},
    {"i", 8},   {"r", 8},   {"af'", 16}, {"bc'", 16}, {"de'", 16}, {"hl'", 16}, {"iff", 8}, {"im", 8},
};

} // namespace

// The qualification is needed: a plain symbol_name would find this member itself and recurse
// without end.
const char* core_screen::symbol_name(int index) { return vexo::symbol_name(index); }

// The span views a constant array with static lifetime, so a caller may keep it.
std::span<const core_register> core_registers() { return register_list; }

core::core() : m_(std::make_unique<machine>()) { machine_init(*m_, machine_config{}); }
// Defined here rather than in the header because unique_ptr needs the complete machine type to
// delete it, and the header only declares that type.
core::~core() = default;

// Copies the machine itself, not the pointer, along with the queued keys and the frame count, so
// the two runs share nothing through m_.
core::core(const core& other)
    : m_(std::make_unique<machine>(*other.m_)), desc_(other.desc_), started_(other.started_),
      ended_(other.ended_), frames_(other.frames_), keys_(other.keys_), keys_free_(other.keys_free_) {
    machine_init(*m_); // the copy's CPU reaches the copy
}

// The copy is made in full before anything of this core changes, so a failed allocation leaves it
// as it was. The move then just passes the pointer on.
core& core::operator=(const core& other) {
    if (this != &other) {
        core copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The machine stays at its place on the heap and changes owner, so unlike a copy it needs no new
// machine_init. The source is left with a null m_, which most members would dereference.
core::core(core&&) noexcept = default;
core& core::operator=(core&&) noexcept = default;

std::string core::init(const core_desc& desc) {
    const int model = model_named(desc.model);
    if (model < 0) return "machine " + quoted(desc.model) + ": give e200, g815 or g850";
    if (desc.refresh < 1 || desc.refresh > 360)
        return "refresh " + quoted(std::to_string(desc.refresh)) + ": give a whole number from 1 to 360";
    // Built beside the current machine; m_ is not touched until the ROM has loaded, so each
    // refusal above and below leaves the old machine running.
    auto made = std::make_unique<machine>();
    machine_config config;
    select_model(config, model, desc.clock_khz);
    config.refresh = desc.refresh;
    config.rom_present = !desc.rom_dir.empty();
    // An explicit choice wins. Left unset, no ROM directory gives 1, the native services, and a
    // ROM directory gives 0.
    config.emulate_iocs = desc.emulate_iocs.value_or(!config.rom_present) ? 1 : 0;
    config.lcd_scales = lcd_scales_value(desc.lcd_scales);
    machine_init(*made, config);
    if (config.rom_present) {
        // load_rom's own reason is preferred; when it gives none, rom_dir_problem supplies the
        // text for the directory.
        std::string why;
        if (load_rom(*made, desc.rom_dir.c_str(), &why) == 0)
            return "cannot open the ROM files in " + desc.rom_dir + ": " +
                   (why.empty() ? rom_dir_problem(desc.rom_dir) : why);
    }
    if (desc.serial_peer) sio_attach_link(made->sio, "of the core");
    // Nothing can be refused from here on. The run's fields are cleared together with the swap, so
    // keys queued for the old machine do not reach the new one, and start must be called before
    // frame does anything.
    m_ = std::move(made);
    desc_ = desc;
    started_ = false;
    ended_ = core_end::running;
    frames_ = 0;
    keys_.clear();
    keys_free_ = 0;
    return {};
}

std::string core::load_hex_file(const std::string& path, uint16_t* first, uint16_t* last) {
    // The whole memory is kept because the loader writes into it while the file may still prove
    // faulty further on.
    const auto kept = m_->memory;
    uint16_t lowest = 0;
    std::string why;
    const int span = load_program(*m_, &lowest, path.c_str(), &why);
    if (span == 0) return "cannot load the program: no file named";
    if (span < 0) {
        m_->memory = kept; // a file that did not read whole leaves no byte behind
        return "cannot load the program " + why;
    }
    if (first) *first = lowest;
    // The span counts from the lowest address to the last one inclusive: lowest 0x0100 with a span
    // of 0x20 ends at 0x011F. Both pointers may be null, and neither is written on a refusal.
    if (last) *last = static_cast<uint16_t>(lowest + span - 1);
    return {};
}

std::string core::load_hex_text(std::string_view text, uint16_t* first, uint16_t* last) {
    // Read as a program file is, with "text" for its name; a refusal leaves the memory as it was.
    const auto kept = m_->memory;
    uint16_t lowest = 0;
    std::string why;
    const int span = load_program_text(*m_, &lowest, text, "text", &why);
    if (span < 0) {
        m_->memory = kept;
        return "cannot load the program " + why;
    }
    if (first) *first = lowest;
    if (last) *last = static_cast<uint16_t>(lowest + span - 1);
    return {};
}

// The seed is applied again at every start, ahead of the reset. The program start is prepared
// after the reset and the port power-on, as these come first for every kind of run. Frame count
// and queued keys are not cleared here, so a second start carries on counting, and changes still
// queued go to the new run.
void core::start(std::optional<uint16_t> address) {
    machine& m = *m_;
    if (desc_.seed) run_seed_apply(m, *desc_.seed);
    machine_reset(m);
    power_on_ports(m);
    if (address) {
        prepare_program_start(m, *address);
        machine_start(m, run_mode::program);
    } else {
        machine_start(m, m.config.rom_present ? run_mode::rom : run_mode::monitor);
    }
    started_ = true;
    ended_ = core_end::running;
}

bool core::started() const { return started_; }

core_end core::frame() {
    // A core not yet started also answers with ended_, which is running after init, so a caller
    // looping on the result should ask running() or started() first. No frame is counted on this
    // path.
    if (!started_ || ended_ != core_end::running) return ended_;
    frame_input in;
    std::size_t taken = 0;
    // Stops at the first change not yet due, which relies on the queue being in frame order;
    // press, release and tap keep it so by queuing no earlier than keys_free_.
    while (taken < keys_.size() && taken < keys_per_frame && keys_[taken].frame <= frames_) {
        if (keys_[taken].down)
            in.press(keys_[taken].code);
        else
            in.release(keys_[taken].code);
        ++taken;
    }
    keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(taken));
    // Keys held back by a full frame come a frame later, and those after them with them.
    if (!keys_.empty() && keys_.front().frame <= frames_) {
        // The whole queue moves, so the distances between changes survive. With eight changes due
        // at frame 10, six go in now, the other two move to 11, and one due at 12 moves to 13.
        // keys_free_ moves along so that later calls still queue behind them.
        for (timed_key& k : keys_) k.frame += 1;
        keys_free_ += 1;
    }
    // The count goes up after the machine has run, so the loop above compares with the number of
    // the frame being run. The frame that ends the run is counted too.
    ended_ = end_of(machine_frame(*m_, in).ended);
    ++frames_;
    return ended_;
}

core_end core::ended() const { return ended_; }
bool core::running() const { return started_ && ended_ == core_end::running; }
uint64_t core::frames() const { return frames_; }

int core::key_code(std::string_view name) {
    for (const emulated_key& key : key_catalogue)
        if (same_name(name, key.name)) return key.code;
    return -1;
}

std::vector<std::string> core::key_names() {
    std::vector<std::string> names;
    for (const emulated_key& key : key_catalogue) names.emplace_back(key.name);
    return names;
}

namespace {
std::string unknown_key(std::string_view name) { return "unknown key {" + std::string(name) + "}"; }
} // namespace

// Queues at the present frame or behind a tap still waiting, whichever is later. keys_free_ is set
// to that same frame, not the next, so several presses in a row land together, as a shifted key
// needs.
void core::press(int code) {
    const uint64_t at = std::max(frames_, keys_free_);
    keys_.push_back({at, code, true});
    keys_free_ = at;
}

// Lands in the same frame as a press just before it unless frames are run in between; tap is the
// call that spaces the two.
void core::release(int code) {
    const uint64_t at = std::max(frames_, keys_free_);
    keys_.push_back({at, code, false});
    keys_free_ = at;
}

std::string core::press(std::string_view name) {
    const int code = key_code(name);
    if (code < 0) return unknown_key(name);
    press(code);
    return {};
}

std::string core::release(std::string_view name) {
    const int code = key_code(name);
    if (code < 0) return unknown_key(name);
    release(code);
    return {};
}

std::string core::tap(std::string_view name, int gap) {
    const int code = key_code(name);
    if (code < 0) return unknown_key(name);
    if (gap < 0 || gap > 1000)
        return "key_gap " + quoted(std::to_string(gap)) + ": give a whole number from 0 to 1000";
    tap(code, gap);
    return {};
}

void core::tap(int code, int gap) {
    // The overload taking a name refuses such a gap, this one limits it. A negative gap would
    // otherwise wrap to a huge frame number in the unsigned casts below.
    gap = std::clamp(gap, 0, 1000);
    // Held gap frames, then up for a frame before the next key goes down, as a key script types.
    const uint64_t at = std::max(frames_, keys_free_);
    // With a gap of 3 at frame 10 the key goes down at 10 and up at 13, and keys_free_ becomes 14.
    // A gap of 0 puts both changes in one frame.
    keys_.push_back({at, code, true});
    keys_.push_back({at + static_cast<uint64_t>(gap), code, false});
    keys_free_ = at + static_cast<uint64_t>(gap) + 1;
}

// Covers the timed queue alone; text from type_text is held by the machine and reported by
// typing().
bool core::keys_pending() const { return !keys_.empty(); }

std::vector<std::string> core::type_text(std::string_view text, int gap) {
    typing_text prepared = typing_prepare(text, "type_text");
    // The test on next also keeps substr within the text. If "HELLO" has been typed up to next = 2
    // and "AB" is added, typing begins anew with "LLOAB", and the new gap holds for the old
    // remainder as well.
    if (!m_->typing.text.empty() && typing_busy(*m_) && m_->typing.next < m_->typing.text.size()) {
        // A text typed while another is being typed comes after it.
        std::string rest = m_->typing.text.substr(m_->typing.next) + prepared.text;
        typing_begin(*m_, std::move(rest), std::clamp(gap, 0, 1000));
    } else {
        typing_begin(*m_, std::move(prepared.text), std::clamp(gap, 0, 1000));
    }
    return prepared.notes;
}

bool core::typing() const { return typing_busy(*m_); }

core_screen core::screen() const {
    core_screen s;
    s.width = screen_width();
    s.height = screen_height();
    // Sized before decoding, since screen_decode is given the dots to fill and the model decides
    // how many there are.
    s.dots.resize(static_cast<std::size_t>(s.width * s.height));
    screen_decode(*m_, s.dots, s.symbols);
    return s;
}

int core::screen_width() const { return screen_width_of(*m_->config.model); }
int core::screen_height() const { return screen_height_of(*m_->config.model); }
std::string core::lcd_text() const { return vexo::lcd_text(*m_); }

std::string core::read(int address, int length, std::vector<uint8_t>* out) const {
    if (address < 0 || address > 0xFFFF) return "address " + hex_address(address) + " is outside 0000-FFFF";
    if (length < 0) return "a length of " + std::to_string(length) + " bytes";
    // Added in 64 bits because a length near the int limit would overflow. Address 0xFFFF with one
    // byte makes 0x10000 and passes; with two bytes it is refused.
    if (address + static_cast<int64_t>(length) > 0x10000)
        return "address " + hex4(address) + " and " + std::to_string(length) + " bytes run past FFFF";
    // Replaces what the vector held. A null out makes the call a range check, and a refusal above
    // leaves the vector alone.
    if (out) out->assign(m_->memory.begin() + address, m_->memory.begin() + address + length);
    return {};
}

std::string core::write(int address, std::span<const uint8_t> bytes) {
    if (address < 0 || address > 0xFFFF) return "address " + hex_address(address) + " is outside 0000-FFFF";
    // The end is compared, not the start, so a block beginning in RAM but running into the ROM is
    // refused whole: one byte at 0x7FFF passes, two do not.
    if (address + static_cast<int64_t>(bytes.size()) > 0x8000)
        return "address " + hex4(address) + " and " + std::to_string(bytes.size()) +
               " bytes reach the ROM at 8000, which the CPU cannot write";
    std::copy(bytes.begin(), bytes.end(), m_->memory.begin() + address);
    return {};
}

// A null value makes this a test of the name. A pair kept as bytes is joined high byte first: H =
// 0x12 and L = 0x34 read as 0x1234.
bool core::get_register(std::string_view name, int* value) const {
    const register_place p = place_of(m_->cpu, name);
    int v = 0;
    if (p.byte)
        v = *p.byte;
    else if (p.word)
        v = *p.word;
    else if (p.low)
        v = *p.high << 8 | *p.low;
    else
        return false;
    if (value) *value = v;
    return true;
}

std::string core::set_register(std::string_view name, int value) {
    const register_place p = place_of(m_->cpu, name);
    if (!p.byte && !p.word && !p.low) return "no register " + quoted(name);
    const int limit = name == "im" ? 2 : name == "iff" ? 3 : p.byte ? 0xFF : 0xFFFF;
    if (value < 0 || value > limit)
        return "register " + std::string(name) + " holds 0 to " + std::to_string(limit) + ", not " +
               std::to_string(value);
    // A pair is split the way get_register joins it: 0x1234 for "hl" stores 0x34 in L and 0x12 in
    // H.
    if (p.byte)
        *p.byte = static_cast<uint8_t>(value);
    else if (p.word)
        *p.word = static_cast<uint16_t>(value);
    else {
        *p.low = static_cast<uint8_t>(value);
        *p.high = static_cast<uint8_t>(value >> 8);
    }
    return {};
}

// The order and widths of these fields are the format that load_state reads back, so a change here
// needs the same change there. The description is not part of the core's own data; a core that
// loads the state keeps its own desc_.
std::string core::save_state() const {
    state_writer w;
    w(started_);
    w(static_cast<uint8_t>(ended_));
    w(frames_);
    w(keys_free_);
    w.count(keys_.size());
    for (const timed_key& k : keys_) {
        w(k.frame);
        // Written with a fixed width, so the file does not depend on the size of int.
        w(static_cast<int32_t>(k.code));
        w(k.down);
    }
    return state_write(*m_, {{core_tag, std::move(w.out)}});
}

std::string core::load_state(std::string_view bytes) {
    // The state is read into a copy, and *m_ is replaced after the last check, which is what
    // leaves the machine untouched on a refusal. The machine_init that follows ties the copied CPU
    // to this copy.
    machine loaded = *m_;
    machine_init(loaded);
    std::vector<state_part> parts;
    std::string why = state_read(loaded, bytes, &parts, {core_tag});
    if (!why.empty()) {
        // A state of the window's run, or of a machine alone: the run goes on from it, and
        // what the window kept of its own is not the core's.
        parts.clear();
        // The window's tag is tried first, then no extra part at all. If both fail, the message
        // returned is still the one from the first attempt, with the core's tag.
        for (const std::vector<state_tag>& tags :
             {std::vector<state_tag>{window_tag}, std::vector<state_tag>{}}) {
            // Each attempt starts from a fresh copy, so nothing a failed read left behind carries
            // into the next.
            machine other = *m_;
            machine_init(other);
            if (state_read(other, bytes, nullptr, tags).empty()) {
                *m_ = std::move(other);
                // The contents have moved to another address, so the CPU must be tied to its
                // machine again.
                machine_init(*m_);
                // A run without a stream on its port: the port is the core's peer again.
                if (desc_.serial_peer && !sio_link_on(m_->sio)) sio_attach_link(m_->sio, "of the core");
                // Such a file brings no core part, so the run counts as begun and going on.
                // frames_ keeps this core's own count, and keys queued before the load are
                // dropped.
                started_ = true;
                ended_ = core_end::running;
                keys_.clear();
                keys_free_ = frames_;
                return {};
            }
        }
        return "the state is refused: " + why;
    }
    // The fields go into locals in save_state's order, so a fault found late has changed nothing
    // in this core.
    state_reader r(parts.front().bytes);
    bool started = false;
    uint8_t ended = 0;
    uint64_t frames = 0, free = 0;
    r(started);
    r(ended);
    r(frames);
    r(free);
    std::vector<timed_key> keys(r.count());
    for (timed_key& k : keys) {
        int32_t code = 0;
        r(k.frame);
        r(code);
        r(k.down);
        k.code = code;
    }
    // Bytes left over are refused as well as missing ones, and ended is checked against the last
    // enumerator before it is cast to core_end below.
    if (r.failed() || !r.at_end() || ended > static_cast<uint8_t>(core_end::monitor_closed))
        return "the state is refused: part \"CORE\": " +
               (r.failed() ? r.fault() : std::string("holds too much"));
    *m_ = std::move(loaded);
    machine_init(*m_);
    started_ = started;
    ended_ = static_cast<core_end>(ended);
    frames_ = frames;
    keys_free_ = free;
    keys_ = std::move(keys);
    return {};
}

std::size_t core::serial_room() const { return sio_link_on(m_->sio) ? sio_link_room(m_->sio) : 0; }

std::size_t core::serial_give(std::span<const uint8_t> bytes) {
    sio_state& sio = m_->sio;
    if (!sio_link_on(sio)) return 0;
    // Takes what fits and leaves the rest to the caller: ten bytes offered with room for four
    // return 4, and the other six must be offered again.
    const std::size_t count = std::min(bytes.size(), sio_link_room(sio));
    sio_link_give(sio, bytes.data(), count);
    return count;
}

std::vector<uint8_t> core::serial_take(std::size_t most) {
    sio_state& sio = m_->sio;
    const std::size_t count = std::min(most, sio.link.outgoing.size());
    // Copied out before sio_link_taken is told the count, since the bytes are still read from the
    // port's queue here. The default for most is cut down to what is waiting.
    std::vector<uint8_t> out(sio.link.outgoing.begin(),
                             sio.link.outgoing.begin() + static_cast<std::ptrdiff_t>(count));
    sio_link_taken(sio, out.size());
    return out;
}

core_colours core_default_colours() {
    const auto colour = [](setting id) { return static_cast<uint32_t>(setting_of(id).fallback); };
    // Filled by position, so the order must stay that of core_colours: back, off, on.
    return {colour(setting::lcd_back), colour(setting::lcd_off), colour(setting::lcd_on)};
}

std::string core_write_file(const std::string& what, const std::string& path, std::string_view bytes) {
    const std::string why = write_file(path.c_str(), bytes);
    // An empty reason means success and is passed on as the empty result.
    return why.empty() ? why : "cannot write " + what + " " + path + ": " + why;
}

void core_serial_exchange(core& a, core& b) {
    // What does not fit waits in the sender's queue for the next exchange.
    const auto pass = [](core& from, core& to) { to.serial_give(from.serial_take(to.serial_room())); };
    // The receiver's room limits what is taken, so give can accept it all: with ten bytes sent and
    // room for three, three move and seven stay queued. A receiver without a link has room 0, and
    // nothing is taken from the sender.
    pass(a, b);
    pass(b, a);
}

} // namespace vexo
