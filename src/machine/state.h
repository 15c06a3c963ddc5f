#pragma once
// State files: the whole machine between two frames, written field by field so that a run can
// stop and go on later exactly where it was.
//
// The file: the magic "VEXOSTAT", the format's version (32 bits), then one part per section of
// the machine, each a four-character tag, its length (32 bits) and its fields, and last a CRC-32
// of every byte before it. Every number is little-endian, of the width of its field; a text, a
// list or a queue is its count (32 bits) and then its elements. A file of another version, of
// another model, made with other ROM images, cut short or damaged in any way is refused as a
// whole, and the machine it was to be read into is left as it was.
//
// Adding a field to a section of the machine: add one line to that section's field list in
// state_fields.h (v(s.new_field), or v.choice(...) for an enum), and raise state_version. The test
// of every section's list (tests/machine/state_test.cpp) fails while a field is in neither the list
// nor its list of skipped fields. A new section of the machine is one line in visit_machine.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vexo {

struct machine;

inline constexpr uint32_t state_version = 2;
inline constexpr std::string_view state_magic = "VEXOSTAT";

using state_tag = std::array<char, 4>;

// A part the host adds of its own (the window's key script, say): its tag and its bytes, made
// with state_writer and read back with state_reader.
struct state_part {
    state_tag tag{};
    std::string bytes;
};

// The file's bytes for the machine as it stands, with the host's parts after the machine's.
std::string state_write(const machine& m, const std::vector<state_part>& host_parts = {});
// Reads a state file's bytes into m: empty on success, else why the file was refused, and m
// is then untouched. The host's parts are handed back in host_parts (when given), whose tags
// must be those the caller expects; any other part is refused.
std::string state_read(machine& m, std::string_view bytes, std::vector<state_part>* host_parts = nullptr,
                       const std::vector<state_tag>& host_tags = {});

// The same through files: written with the program's safe writer, read whole. Empty on success,
// else the line for the user ("game.state: made for the PC-E200, this run is a PC-G850").
std::string state_save_file(const machine& m, const std::string& path,
                            const std::vector<state_part>& host_parts = {});
std::string state_load_file(machine& m, const std::string& path,
                            std::vector<state_part>* host_parts = nullptr,
                            const std::vector<state_tag>& host_tags = {});

// The largest state file read.
inline constexpr std::size_t state_file_limit = 64u << 20;

// The model's name for messages ("PC-G850"), "another model" for an index of none.
const char* model_name(int index);

// CRC-32 (the one of zip and PNG).
uint32_t state_crc32(std::string_view bytes, uint32_t crc = 0);

// The encoder and decoder of fields. A section's field list is one function template that
// calls v(field) for each field, v.choice(field, last) for an enum (the reader refuses values
// past the last), and v.skip(field) for one that is not saved (with the reason beside it); the
// writer, the reader and the test that counts the fields all go through that list.
template <class T> struct is_std_array : std::false_type {};
template <class T, std::size_t N> struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T> struct is_std_vector : std::false_type {};
template <class T> struct is_std_vector<std::vector<T>> : std::true_type {};
template <class T> struct is_byte_vector : std::false_type {};
template <> struct is_byte_vector<std::vector<uint8_t>> : std::true_type {};
template <> struct is_byte_vector<std::vector<char>> : std::true_type {};
template <class T> struct is_std_deque : std::false_type {};
template <class T> struct is_std_deque<std::deque<T>> : std::true_type {};
template <class T> struct is_std_optional : std::false_type {};
template <class T> struct is_std_optional<std::optional<T>> : std::true_type {};

class state_writer {
  public:
    std::string out;

    template <class T> void operator()(const T& field) {
        static_assert(!std::is_enum_v<T>, "an enum is saved with choice(field, last)");
        static_assert(!std::is_pointer_v<T>, "a pointer is never saved: skip it");
        if constexpr (std::is_same_v<T, bool>) {
            number(field ? 1u : 0u, 1);
        } else if constexpr (std::is_integral_v<T>) {
            number(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(field)), sizeof(T));
        } else if constexpr (is_std_array<T>::value) {
            if constexpr (std::is_same_v<typename T::value_type, uint8_t> ||
                          std::is_same_v<typename T::value_type, char>) {
                out.append(reinterpret_cast<const char*>(field.data()), field.size());
            } else {
                for (const auto& element : field) (*this)(element);
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            count(field.size());
            out.append(field);
        } else if constexpr (is_byte_vector<T>::value) {
            count(field.size());
            out.append(reinterpret_cast<const char*>(field.data()), field.size());
        } else if constexpr (is_std_vector<T>::value || is_std_deque<T>::value) {
            count(field.size());
            for (const auto& element : field) (*this)(element);
        } else if constexpr (is_std_optional<T>::value) {
            (*this)(field.has_value());
            if (field) (*this)(*field);
        } else {
            visit_fields(*this, field);
        }
    }
    template <class E> void choice(const E& field, E) { number(static_cast<uint64_t>(field), sizeof(E)); }
    template <class T> void skip(const T&) {}
    // A large buffer mostly zero: its bytes up to the last one that is not 0.
    template <std::size_t N> void trimmed(const std::array<uint8_t, N>& field) {
        std::size_t n = N;
        while (n > 0 && field[n - 1] == 0) --n;
        count(n);
        out.append(reinterpret_cast<const char*>(field.data()), n);
    }
    // The bytes that are not saved but must be the same where the state is read: their size and
    // CRC-32.
    void fingerprint(const std::vector<uint8_t>& field, const char* = nullptr) {
        count(field.size());
        number(state_crc32({reinterpret_cast<const char*>(field.data()), field.size()}), 4);
    }
    template <class Model> void model(const Model* const& field) { number(field->index, 1); }
    // One section of the machine: its tag, its length, its fields.
    template <class T> void part(const char (&tag)[5], const T& field) {
        out.append(tag, 4);
        const std::size_t length_at = out.size();
        count(0);
        (*this)(field);
        const std::size_t length = out.size() - length_at - 4;
        for (std::size_t i = 0; i < 4; ++i) out[length_at + i] = static_cast<char>(length >> (8 * i) & 0xFF);
    }

    void number(uint64_t value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
    void count(std::size_t n) { number(n, 4); }
};

class state_reader {
  public:
    explicit state_reader(std::string_view in) : in_(in) {}

    bool failed() const { return !fault_.empty(); }
    const std::string& fault() const { return fault_; }
    bool at_end() const { return at_ == in_.size(); }
    void fail(const std::string& why) {
        if (fault_.empty()) fault_ = why;
    }
    // A sound file that is not for this run (another model, other ROM images): said as it is,
    // not as damage.
    void refuse(const std::string& why) {
        if (fault_.empty()) {
            fault_ = why;
            refused_ = true;
        }
    }
    bool refused() const { return refused_; }

    template <class T> void operator()(T& field) {
        if (failed()) return;
        if constexpr (std::is_same_v<T, bool>) {
            const uint64_t v = number(1);
            if (v > 1) fail("a yes/no field holds " + std::to_string(v));
            field = v != 0;
        } else if constexpr (std::is_integral_v<T>) {
            field = static_cast<T>(static_cast<std::make_unsigned_t<T>>(number(sizeof(T))));
        } else if constexpr (is_std_array<T>::value) {
            if constexpr (std::is_same_v<typename T::value_type, uint8_t> ||
                          std::is_same_v<typename T::value_type, char>) {
                if (const std::string_view b = bytes(field.size()); b.size() == field.size())
                    for (std::size_t i = 0; i < b.size(); ++i)
                        field[i] = static_cast<typename T::value_type>(b[i]);
            } else {
                for (auto& element : field) (*this)(element);
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            field = std::string(bytes(count()));
        } else if constexpr (is_byte_vector<T>::value) {
            const std::string_view b = bytes(count());
            field.assign(b.begin(), b.end());
        } else if constexpr (is_std_vector<T>::value || is_std_deque<T>::value) {
            const std::size_t n = count();
            field.clear();
            for (std::size_t i = 0; i < n && !failed(); ++i) (*this)(field.emplace_back());
        } else if constexpr (is_std_optional<T>::value) {
            bool present = false;
            (*this)(present);
            field.reset();
            if (present) (*this)(field.emplace());
        } else {
            visit_fields(*this, field);
        }
    }
    template <class E> void choice(E& field, E last) {
        const uint64_t v = number(sizeof(E));
        if (v > static_cast<uint64_t>(last)) fail("a field of choices holds " + std::to_string(v));
        field = static_cast<E>(v);
    }
    template <class T> void skip(T&) {}
    template <std::size_t N> void trimmed(std::array<uint8_t, N>& field) {
        const std::size_t n = count();
        if (n > N) fail("a buffer of " + std::to_string(n) + " bytes where " + std::to_string(N) + " fit");
        const std::string_view b = bytes(failed() ? 0 : n);
        field.fill(0);
        for (std::size_t i = 0; i < b.size(); ++i) field[i] = static_cast<uint8_t>(b[i]);
    }
    // The reader's machine holds this run's bytes: they must be those the state was made with.
    void fingerprint(const std::vector<uint8_t>& field, const char* what) {
        const std::size_t size = static_cast<std::size_t>(number(4));
        const auto crc = static_cast<uint32_t>(number(4));
        if (failed()) return;
        if (size != field.size() ||
            crc != state_crc32({reinterpret_cast<const char*>(field.data()), field.size()}))
            refuse(what);
    }
    // The model is this run's: a state of another is refused.
    template <class Model> void model(const Model* const& field) {
        const uint64_t index = number(1);
        if (failed() || index == static_cast<uint64_t>(field->index)) return;
        if (index > 2) // no model has that number: the file is not one of ours
            fail("the model number " + std::to_string(index) + " is none of the three");
        else
            refuse(std::string("made for the ") + model_name(static_cast<int>(index)) + ", this run is a " +
                   model_name(field->index));
    }
    template <class T> void part(const char (&tag)[5], T& field) {
        if (failed()) return;
        const std::string_view t = bytes(4);
        const auto length = static_cast<std::size_t>(number(4));
        if (failed()) return;
        if (t != std::string_view(tag, 4)) {
            fail("part \"" + std::string(tag) + "\" expected, \"" + printable(t) + "\" found");
            return;
        }
        state_reader inner(bytes(length));
        if (failed()) return;
        inner(field);
        if (!inner.failed() && !inner.at_end()) inner.fail("longer than its fields");
        if (inner.refused())
            refuse(inner.fault());
        else if (inner.failed())
            fail("part \"" + std::string(tag) + "\": " + inner.fault());
    }
    static std::string printable(std::string_view t) {
        std::string s;
        for (const char c : t) s += (c >= 0x20 && c < 0x7F) ? c : '?';
        return s;
    }

    uint64_t number(std::size_t width) {
        const std::string_view b = bytes(width);
        uint64_t v = 0;
        for (std::size_t i = 0; i < b.size(); ++i) v |= uint64_t{static_cast<uint8_t>(b[i])} << (8 * i);
        return v;
    }
    // A count of elements: each takes a byte at least, so a count past the bytes left is a
    // damaged file, refused before anything is made that large.
    std::size_t count() {
        const auto n = static_cast<std::size_t>(number(4));
        if (n > in_.size() - at_) fail("a count of " + std::to_string(n) + " runs past the part's end");
        return failed() ? 0 : n;
    }
    std::string_view bytes(std::size_t n) {
        if (failed()) return {};
        if (n > in_.size() - at_) {
            fail("the part ends in the middle of a field");
            return {};
        }
        const std::string_view b = in_.substr(at_, n);
        at_ += n;
        return b;
    }

  private:
    std::string_view in_;
    std::size_t at_ = 0;
    std::string fault_;
    bool refused_ = false;
};

// Counts the fields a section's list names, saved or skipped, for the test that holds each list
// to its struct.
struct state_field_counter {
    int fields = 0;
    template <class T> void operator()(const T&) { ++fields; }
    template <class E> void choice(const E&, E) { ++fields; }
    template <class T> void skip(const T&) { ++fields; }
    template <class T> void trimmed(const T&) { ++fields; }
    template <class T> void fingerprint(const T&, const char* = nullptr) { ++fields; }
    template <class T> void part(const char (&)[5], const T&) { ++fields; }
    template <class T> void model(const T&) { ++fields; }
};

} // namespace vexo
