// The browser's name list: a directory's entries, sorted into one fixed-size buffer.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/input_file.h"
#include "platform/platform.h"
#include "tools/file_chooser.h"

namespace vexo {

namespace {

int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// Byte strings compared as their lower-case forms.
int compare_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int difference = lower(*a) - lower(*b);
        if (difference != 0 || *a == '\0') return difference;
    }
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

// Length of the text at s, looking at no more than limit bytes.
std::size_t bounded_length(const char* s, std::size_t limit) {
    const void* nul = std::memchr(s, '\0', limit);
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s) : limit;
}

} // namespace

bool is_directory_name(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 0 && name[length - 1] == '/';
}

bool insert_sorted(char* list, int size, const char* name) {
    if (size <= 0 || name[0] == '\0') return false;
    const std::size_t capacity = static_cast<std::size_t>(size);
    const std::size_t length = std::strlen(name);
    const bool directory = is_directory_name(name);

    // Find the first entry the new name goes before, and the end of the list.
    std::size_t place = capacity;
    std::size_t end = 0;
    while (end < capacity && list[end] != '\0') {
        const char* entry = list + end;
        const std::size_t entry_length = bounded_length(entry, capacity - end);
        if (end + entry_length >= capacity) return false; // an unterminated list takes nothing
        if (place == capacity) {
            const bool entry_directory = is_directory_name(entry);
            const bool before = directory == entry_directory ? compare_ignoring_case(entry, name) > 0
                                                             : directory && !entry_directory;
            if (before) place = end;
        }
        end += entry_length + 1;
    }
    if (end >= capacity || end + length + 2 > capacity) return false;
    if (place == capacity) place = end;
    // The tail moves up by the new name and its NUL; the list's final empty name goes along.
    std::memmove(list + place + length + 1, list + place, end + 1 - place);
    std::memcpy(list + place, name, length + 1);
    return true;
}

int list_dir(char* list, int size, const char* dir, bool program_text_only) {
    if (size <= 0) return 0;
    std::memset(list, 0, static_cast<std::size_t>(size));
    const std::string_view text(dir);
    const std::size_t slash = text.rfind('/');
    const std::string directory(slash == std::string_view::npos ? std::string_view()
                                                                : text.substr(0, slash + 1));
    const std::string_view prefix = slash == std::string_view::npos ? text : text.substr(slash + 1);

    int count = 0;
    bool full = false;
    const bool listed =
        list_directory(directory.empty() ? "." : directory.c_str(), [&](const dir_entry& entry) {
            if (entry.name.empty() || entry.name == ".") return true;
            if (entry.name != ".." && (entry.hidden || entry.name[0] == '.')) return true;
            if (!starts_with_ignoring_case(entry.name, prefix)) return true;
            std::string name = entry.name;
            if (entry.is_directory) {
                name += '/';
            } else if (program_text_only && !looks_like_program_text((directory + entry.name).c_str())) {
                return true;
            }
            if (!insert_sorted(list, size, name.c_str())) {
                full = true;
                return false;
            }
            ++count;
            return true;
        });
    if (!listed && count == 0 && !full) return -1;
    return count;
}

bool looks_like_program_text(const char* path) {
    // Only a regular file is looked inside. A FIFO, a device or a socket is not program text
    // and is left out of a filtered list without being opened: opening a FIFO waits for a
    // writer, and reading a device may change or wait on what is behind it.
    const input_stream file = open_input_stream(path, nullptr, input_kinds::files_only);
    if (!file) return false;
    // Only the first character of each line counts; the rest of the line is skipped.
    for (int line = 0; line < 4; ++line) {
        const int first = std::getc(file.get());
        if (first == EOF) return !std::ferror(file.get());
        if (!std::isdigit(first) && first != ':' && first != 0x1A) return false;
        for (int c = first; c != '\n' && c != EOF;) c = std::getc(file.get());
        if (std::ferror(file.get())) return false;
    }
    return true;
}

} // namespace vexo
