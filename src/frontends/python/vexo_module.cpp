// The Python module vexo: a machine as a Python object, over the core (machine/core.h).
//
//     m = vexo.Machine("g850", seed=1)
//     m.load_hex("hello.hex"); m.start(0x100); m.run_frames(60); m.lcd_text()
//
// Every refusal of the core becomes vexo.Error with the core's message, which is the command
// line's. The machine runs while the interpreter waits for it; a long run of frames looks for
// Ctrl-C between frames.
#include <png.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/core.h"

namespace py = pybind11;

namespace {

// Thrown by the checks and methods below with the finished message as its text; the module
// registers it as Error, so pybind11 turns a throw from a bound method into that Python exception.
struct vexo_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The core reports a refusal as a text and success as an empty one, so calls that return such a
// text are wrapped in this to turn the refusal into an exception.
void check(const std::string& why) {
    if (!why.empty()) throw vexo_error(why);
}

// Frames between two looks for a signal (Ctrl-C) in a long run.
constexpr int signal_look_frames = 64;

const char* end_name(vexo::core_end e) {
    switch (e) {
    case vexo::core_end::running: return "running";
    case vexo::core_end::power_off: return "power_off";
    case vexo::core_end::program_returned: return "program_returned";
    case vexo::core_end::reset_without_rom: return "reset_without_rom";
    case vexo::core_end::monitor_closed: return "monitor_closed";
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // that warns about unhandled enumerators will point here when core_end gains one.
    return "running";
}

// An address as the monitor writes addresses: hexadecimal, four digits at least.
int checked_address(long long value, const char* what) {
    // The sign is printed apart from the digits: -1 reads "-0001" and 0x10000 reads "10000".
    // Negating after the cast to unsigned is defined even for the lowest long long, where a signed
    // negation would overflow. The buffer holds the sign, sixteen digits and the terminator.
    if (value < 0 || value > 0xFFFF) {
        char text[40];
        std::snprintf(text, sizeof text, "%s%04llX", value < 0 ? "-" : "",
                      value < 0 ? -static_cast<unsigned long long>(value)
                                : static_cast<unsigned long long>(value));
        throw vexo_error(std::string(what) + " " + text + " is outside 0000-FFFF");
    }
    // Only 0 to 0xFFFF gets this far, so callers may narrow the result to uint16_t without losing
    // bits.
    return static_cast<int>(value);
}

// Both bounds are inclusive. They must themselves fit an int, since the cast at the end relies on
// them to keep the value unchanged.
int checked_int(long long value, long long low, long long high, const char* what) {
    if (value < low || value > high)
        throw vexo_error(std::string(what) + " " + std::to_string(value) + " is outside " +
                         std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(value);
}

// The PNG of the screen, each dot zoom by zoom pixels, shaded from the off colour to the on one.
std::string screen_png(const vexo::core_screen& s, int zoom) {
    const vexo::core_colours colours = vexo::core_default_colours();
    const auto channel = [](uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); };
    const int width = s.width * zoom, height = s.height * zoom;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer division repeats each dot over a zoom by zoom block: at zoom 3, x of 3, 4
            // and 5 all read column 1, and rows repeat the same way.
            const int shade = s.dots[static_cast<std::size_t>((y / zoom) * s.width + x / zoom)];
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)) *
                                 3];
            for (int c = 0; c < 3; ++c) {
                // Shifts of 16, 8 and 0 take red, green and blue in that order, which is the byte
                // order PNG_COLOR_TYPE_RGB expects.
                const int shift = 16 - 8 * c;
                const int off = channel(colours.off, shift), on = channel(colours.on, shift);
                // A straight blend that meets both ends exactly: shade 0 gives off, 255 gives on.
                // The arithmetic stays in signed int because on may be darker than off: with off
                // 200, on 50 and shade 128 it is 200 + (-19200 / 255) = 200 - 75 = 125.
                p[c] = static_cast<uint8_t>(off + (on - off) * shade / 255);
            }
        }
    std::string out;
    // With no error handlers given, libpng uses its own, which jump to the setjmp point below
    // instead of returning.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        // The destroy call copes with a null png or info, so one branch serves for whichever of
        // the two allocations failed.
        png_destroy_write_struct(&png, &info);
        throw vexo_error("cannot make the screenshot: out of memory");
    }
    // Built before setjmp because a longjmp runs no destructors: a vector created after that point
    // would leak when libpng reports an error. The same goes for pixels and out.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3];
    // setjmp returns 0 when first called and nonzero when libpng jumps back after an error. The
    // exception is thrown from here, once the jump has left libpng's C frames, and after its
    // structures are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw vexo_error("cannot make the screenshot");
    }
    // libpng takes a plain function pointer, so the lambda captures nothing and the target string
    // travels as the io pointer. Chunks arrive in file order, and appending them builds the whole
    // PNG in memory.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps only the pointers, so rows and pixels must stay alive and unmoved until
    // png_write_png has returned.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A path as Python gives one: a text, bytes or a path object.
std::string path_text(const py::object& path) {
    // os.fspath returns a text or bytes as given, asks a path object for its own path, and raises
    // TypeError for other types. The cast then takes a text as UTF-8 and bytes unchanged.
    return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

// A key given by its name, as key scripts spell it.
std::string key_name(const py::object& key) {
    // Callers test for an integer key code first, so what arrives here is meant as a name;
    // anything but a str is a TypeError rather than a vexo.Error.
    if (!py::isinstance<py::str>(key)) throw py::type_error("a key is its name (\"return\") or its key code");
    return key.cast<std::string>();
}

// One machine. Bytes given to the serial port beyond what it keeps wait here, and go in as it
// takes them, a frame at a time.
class py_machine {
  public:
    // The arguments are narrowed and checked before the core sees them, and a refusal from init
    // throws out of the constructor, so Python never receives a half-made Machine.
    py_machine(const std::string& model, std::optional<std::string> rom_dir, std::optional<long long> seed,
               long long clock, long long refresh, std::optional<bool> emulate_iocs, long long lcd_scales) {
        vexo::core_desc desc;
        desc.model = model;
        desc.rom_dir = rom_dir.value_or("");
        // Without a seed the description keeps its default. A negative one is refused because the
        // cast to uint64_t would silently turn -1 into the largest value.
        if (seed) {
            if (*seed < 0)
                throw vexo_error("seed " + std::to_string(*seed) + ": give a whole number of 0 or more");
            desc.seed = static_cast<uint64_t>(*seed);
        }
        // The upper bound, 2147483 kHz, is the largest whose value in Hz still fits an int:
        // 2147483000.
        desc.clock_khz = checked_int(clock, 0, std::numeric_limits<int>::max() / 1000, "clock");
        desc.refresh = checked_int(refresh, 1, 360, "refresh");
        desc.emulate_iocs = emulate_iocs;
        // The bounds are those of int itself, so this refuses only what the narrowing would
        // change.
        desc.lcd_scales = checked_int(lcd_scales, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max(), "lcd_scales");
        check(core_.init(desc));
        // Kept in lower case for the model property and the repr, so "G850" reads back as "g850".
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        model_ = model;
        for (char& c : model_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    py::tuple load_hex(const py::object& path, std::optional<std::string> text) {
        // The two sides are equal only when exactly one source is given, so this refuses both
        // together as well as neither. An empty text counts as given.
        if (path.is_none() != text.has_value())
            throw vexo_error("load_hex takes a path or text=..., one of them");
        uint16_t first = 0, last = 0;
        if (!path.is_none())
            check(core_.load_hex_file(path_text(path), &first, &last));
        else
            check(core_.load_hex_text(*text, &first, &last));
        return py::make_tuple(first, last);
    }

    void start(std::optional<long long> address) {
        std::optional<uint16_t> at;
        if (address) at = static_cast<uint16_t>(checked_address(*address, "start address"));
        core_.start(at);
    }

    // Returns how many frames really ran, which is less than count when the machine stops, and 0
    // when it had already stopped. A machine never started is an error even for a count of 0.
    long long run_frames(long long count) {
        if (count < 0) throw vexo_error("run_frames takes 0 frames or more, not " + std::to_string(count));
        must_be_started();
        long long run = 0;
        for (; run < count && core_.running(); ++run) {
            one_frame();
            // run counts from 0, so the looks fall after frames 64, 128 and so on, and a shorter
            // run makes none. A nonzero result means the signal handler has left a Python
            // exception set, which error_already_set carries out. The frames already run are not
            // undone.
            if (run % signal_look_frames == signal_look_frames - 1 && PyErr_CheckSignals() != 0)
                throw py::error_already_set();
        }
        return run;
    }

    bool run_until(py::object self, const py::object& condition, long long max_frames) {
        if (max_frames < 0)
            throw vexo_error("max_frames takes 0 frames or more, not " + std::to_string(max_frames));
        must_be_started();
        for (long long run = 0;; ++run) {
            // The condition is tested before the first frame and again after the last, ahead of
            // the frame limit. So max_frames of 0 still tests it once, and a condition that comes
            // true with the final frame gives True. Python's truth rules apply to its result, and
            // an exception it raises ends the run.
            if (py::bool_(condition(self))) return true;
            if (run >= max_frames || !core_.running()) return false;
            one_frame();
            // Looked at after every frame here, unlike run_frames.
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        }
    }

    void press(const py::object& key) { key_change(key, true); }
    void release(const py::object& key) { key_change(key, false); }
    void tap(const py::object& key, long long gap) {
        // Checked before the key is, so a bad gap is reported first. Integer keys are bounded to
        // 1-FFFF here, while the core judges names and its refusal goes through check.
        const int frames = checked_int(gap, 0, 1000, "key_gap");
        if (py::isinstance<py::int_>(key))
            core_.tap(checked_int(key.cast<long long>(), 1, 0xFFFF, "key code"), frames);
        else
            check(core_.tap(key_name(key), frames));
    }

    std::vector<std::string> type_text(const std::string& text, long long gap) {
        return core_.type_text(text, checked_int(gap, 0, 1000, "key_gap"));
    }

    py::bytes screen() const {
        // The bytes object copies the dots, so the result stays as it was when later frames change
        // the screen.
        const vexo::core_screen s = core_.screen();
        return py::bytes(reinterpret_cast<const char*>(s.dots.data()), s.dots.size());
    }
    py::tuple screen_size() const { return py::make_tuple(core_.screen_width(), core_.screen_height()); }
    std::vector<std::string> symbols() const {
        const vexo::core_screen s = core_.screen();
        std::vector<std::string> lit;
        // Level 128 counts as lit and 127 does not. The index doubles as the symbol's number for
        // symbol_name, so names come out in the core's order.
        for (std::size_t i = 0; i < s.symbols.size(); ++i)
            if (s.symbols[i] >= 128) lit.emplace_back(vexo::core_screen::symbol_name(static_cast<int>(i)));
        return lit;
    }
    void screenshot(const py::object& path, long long zoom) const {
        // The whole PNG is encoded before anything is written, so a bad zoom or a failed encoding
        // leaves an existing file alone.
        const std::string png = screen_png(core_.screen(), checked_int(zoom, 1, 16, "zoom"));
        check(vexo::core_write_file("the screenshot", path_text(path), png));
    }
    std::string lcd_text() const { return core_.lcd_text(); }

    // Address and length are bounded separately, and a length of 0 is allowed. Their sum is not
    // tested here; a refusal by the core reaches Python through check.
    py::bytes read(long long address, long long length) const {
        std::vector<uint8_t> out;
        check(
            core_.read(checked_address(address, "address"), checked_int(length, 0, 0x10000, "length"), &out));
        return py::bytes(reinterpret_cast<const char*>(out.data()), out.size());
    }
    void write(long long address, const py::bytes& data) {
        // This copy owns the data behind the pointer and size passed below, so it must outlive the
        // call to the core.
        const std::string bytes = data;
        check(core_.write(checked_address(address, "address"),
                          {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    }

    int get_register(const std::string& name) const {
        int value = 0;
        // An unknown name is a KeyError, not a vexo.Error, so that m.registers fails the way a
        // Python mapping does.
        if (!core_.get_register(name, &value)) throw py::key_error("no register \"" + name + "\"");
        return value;
    }
    void set_register(const std::string& name, long long value) {
        // The null pointer asks only whether the name exists. Asking first makes a wrong name a
        // KeyError even when the value is out of range too.
        if (!core_.get_register(name, nullptr)) throw py::key_error("no register \"" + name + "\"");
        check(core_.set_register(name, checked_int(value, 0, 0xFFFF, ("register " + name).c_str())));
    }

    py::bytes save_state() const {
        // Bytes still waiting here are no part of the core's state and would be missing from the
        // saved one, so saving is refused until the port has taken them.
        if (!serial_waiting_.empty())
            throw vexo_error("the serial port has " + std::to_string(serial_waiting_.size()) +
                             " bytes yet to take in: run frames until it has them, then save");
        return py::bytes(core_.save_state());
    }
    void load_state(const py::bytes& data) {
        check(core_.load_state(std::string(data)));
        // Bytes queued for the replaced run must not enter the restored one. They are dropped only
        // after the load succeeded; a refused load throws above and leaves the queue as it was.
        serial_waiting_.clear();
    }

    void serial_send(const py::bytes& data) {
        const std::string bytes = data;
        // New bytes go behind those still waiting, which keeps the order sent over several calls.
        // Feeding at once lets the next frame already see what fits.
        serial_waiting_.insert(serial_waiting_.end(), bytes.begin(), bytes.end());
        feed_serial();
    }
    py::bytes serial_received() {
        const std::vector<uint8_t> out = core_.serial_take();
        return py::bytes(reinterpret_cast<const char*>(out.data()), out.size());
    }

    bool running() const { return core_.running(); }
    bool started() const { return core_.started(); }
    bool typing() const { return core_.typing() || core_.keys_pending(); }
    const char* ended() const { return core_.started() ? end_name(core_.ended()) : "not_started"; }
    uint64_t frames() const { return core_.frames(); }
    const std::string& model() const { return model_; }

  private:
    void must_be_started() const {
        if (!core_.started()) throw vexo_error("the machine has not been started: call start() first");
    }
    // Frames run through here so that the port is refilled after each one, with whatever room the
    // program made by reading.
    void one_frame() {
        core_.frame();
        feed_serial();
    }
    // Moves bytes until the queue is empty or the port is full. With 10 waiting and room for 4,
    // the first pass gives 4; if the port then reports no room, 6 stay for after the next frame.
    // Each pass removes at least one byte, so the loop ends.
    void feed_serial() {
        while (!serial_waiting_.empty()) {
            const std::size_t room = std::min(core_.serial_room(), serial_waiting_.size());
            if (room == 0) return;
            // A deque does not store its bytes in one block, so the part is copied out; the same
            // number is then erased from the front.
            const std::vector<uint8_t> part(serial_waiting_.begin(),
                                            serial_waiting_.begin() + static_cast<std::ptrdiff_t>(room));
            core_.serial_give(part);
            serial_waiting_.erase(serial_waiting_.begin(),
                                  serial_waiting_.begin() + static_cast<std::ptrdiff_t>(room));
        }
    }
    void key_change(const py::object& key, bool down) {
        // The integer test comes first because key_name refuses anything but a str. Codes are
        // range-checked here, names by the core.
        if (py::isinstance<py::int_>(key)) {
            const int code = checked_int(key.cast<long long>(), 1, 0xFFFF, "key code");
            down ? core_.press(code) : core_.release(code);
            return;
        }
        const std::string name = key_name(key);
        check(down ? core_.press(name) : core_.release(name));
    }

    vexo::core core_;
    std::string model_;
    // First in, first out, and held outside core_: save_state and load_state both have to take
    // account of it.
    std::deque<uint8_t> serial_waiting_;
};

// m.registers: every register by name, read and written through the machine.
class py_registers {
  public:
    // Holds a reference to the Python Machine, so the view keeps the machine alive even when the
    // caller has dropped it. Nothing is cached; each access goes to the machine as it is then.
    explicit py_registers(py::object owner) : owner_(std::move(owner)) {}
    int get(const std::string& name) const { return machine().get_register(name); }
    void set(const std::string& name, long long value) {
        // The cast yields a reference to the machine inside the Python object, so the write
        // changes that machine and not a copy.
        owner_.cast<py_machine&>().set_register(name, value);
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> names;
        for (const vexo::core_register& r : vexo::core_registers()) names.emplace_back(r.name);
        return names;
    }
    py::dict as_dict() const {
        py::dict d;
        // The dict is a snapshot: unlike the view itself, it does not follow the machine
        // afterwards. items and the repr are both made from it.
        for (const std::string& name : keys()) d[py::str(name)] = get(name);
        return d;
    }

  private:
    const py_machine& machine() const { return owner_.cast<const py_machine&>(); }
    py::object owner_;
};

} // namespace

PYBIND11_MODULE(vexo, mod) {
    mod.doc() = "vexo: the PC-E200, PC-G815 and PC-G850 pocket computers as Python objects";
    py::register_exception<vexo_error>(mod, "Error");
    mod.attr("__version__") = VEXO_VERSION;
    mod.def("key_names", &vexo::core::key_names,
            "The names of the emulated keys, as key scripts spell them.");

    // No constructor is bound, so Python code obtains one only through a Machine's registers
    // property.
    py::class_<py_registers>(mod, "Registers")
        .def("__getitem__", &py_registers::get)
        .def("__setitem__", &py_registers::set)
        .def("__contains__",
             [](const py_registers& r, const std::string& name) {
                 // keys() builds a new vector on each call, so it is called once: iterators from
                 // two calls would belong to different vectors.
                 const std::vector<std::string> names = r.keys();
                 return std::find(names.begin(), names.end(), name) != names.end();
             })
        .def("__iter__", [](const py_registers& r) { return py::iter(py::cast(r.keys())); })
        .def("__len__", [](const py_registers& r) { return r.keys().size(); })
        .def("keys", &py_registers::keys)
        .def("items", [](const py_registers& r) { return r.as_dict().attr("items")(); })
        .def("__repr__", [](const py_registers& r) { return py::repr(r.as_dict()).cast<std::string>(); });

    // Copying a Machine copies the C++ object by value, so serial bytes still waiting go along
    // with the core. Each read of registers makes a new view bound to the same Python object.
    py::class_<py_machine>(mod, "Machine")
        .def(py::init<const std::string&, std::optional<std::string>, std::optional<long long>, long long,
                      long long, std::optional<bool>, long long>(),
             py::arg("model") = "g850", py::arg("rom_dir") = py::none(), py::arg("seed") = py::none(),
             py::arg("clock") = 0, py::arg("refresh") = 60, py::arg("emulate_iocs") = py::none(),
             py::arg("lcd_scales") = 2,
             "A machine: model e200, g815 or g850; rom_dir for the machine's own ROM images; seed for runs "
             "that "
             "repeat; clock in kHz (0: the model's); refresh in frames per second.")
        .def("load_hex", &py_machine::load_hex, py::arg("path") = py::none(), py::kw_only(),
             py::arg("text") = py::none(),
             "An Intel HEX program into RAM; the first and last address it covers.")
        .def("start", &py_machine::start, py::arg("address") = py::none(),
             "Reset and start: at the address as the command line's start address (the run ends at the "
             "program's "
             "final RET), else the ROM's run or the monitor.")
        .def("run_frames", &py_machine::run_frames, py::arg("count") = 1,
             "Runs count frames, fewer when the run ends first; the frames run.")
        .def(
            "run_until",
            [](py::object self, const py::object& condition, long long max_frames) {
                // The method is bound through a lambda to get hold of the Python object itself,
                // which the condition receives as its argument; it therefore acts on this very
                // machine.
                return self.cast<py_machine&>().run_until(self, condition, max_frames);
            },
            py::arg("condition"), py::arg("max_frames") = 600,
            "Runs frames until condition(machine) is true (True) or max_frames have run or the run ended "
            "(False).")
        .def("press", &py_machine::press, py::arg("key"),
             "A key goes down in the next frame (a name or a key code).")
        .def("release", &py_machine::release, py::arg("key"), "A key goes up in the next frame.")
        .def("tap", &py_machine::tap, py::arg("key"), py::arg("gap") = 3,
             "A key pressed and let go gap frames later, after the keys before it, as a key script types it.")
        .def("type_text", &py_machine::type_text, py::arg("text"), py::arg("gap") = 3,
             "Types the text with the keys that make its characters; what no key types is left out, and the "
             "list "
             "returned says what.")
        .def("screen", &py_machine::screen, "One shade 0-255 per LCD dot, row by row.")
        .def_property_readonly("screen_size", &py_machine::screen_size)
        .def("symbols", &py_machine::symbols, "The lit status symbols' names.")
        .def("screenshot", &py_machine::screenshot, py::arg("path"), py::arg("zoom") = 3)
        .def("lcd_text", &py_machine::lcd_text)
        .def("read", &py_machine::read, py::arg("address"), py::arg("length"))
        .def("write", &py_machine::write, py::arg("address"), py::arg("data"))
        .def_property_readonly("registers", [](py::object self) { return py_registers(self); })
        .def("save_state", &py_machine::save_state)
        .def("load_state", &py_machine::load_state, py::arg("state"))
        .def("serial_send", &py_machine::serial_send, py::arg("data"))
        .def("serial_received", &py_machine::serial_received, "The bytes sent since the last call.")
        .def_property_readonly("running", &py_machine::running)
        .def_property_readonly("started", &py_machine::started)
        .def_property_readonly("typing", &py_machine::typing)
        .def_property_readonly("ended", &py_machine::ended)
        .def_property_readonly("frames", &py_machine::frames)
        .def_property_readonly("model", &py_machine::model)
        .def("__copy__", [](const py_machine& m) { return py_machine(m); })
        .def("__deepcopy__", [](const py_machine& m, const py::object&) { return py_machine(m); })
        .def("__repr__", [](const py_machine& m) {
            // Reads, for example, "<vexo.Machine g850 running at frame 60>", with "not_started" in
            // place of "running" before start.
            return "<vexo.Machine " + m.model() + " " + m.ended() + " at frame " +
                   std::to_string(m.frames()) + ">";
        });
}
