#pragma once
// The few host services the program needs from its operating system.
#include <cstdint>
#include <functional>
#include <string>

namespace vexo {

// Directory of the running program's own file, without a trailing "/"; empty when unknown.
std::string program_directory();

// A value that differs from run to run.
uint32_t random_seed();

// true when the file was removed.
bool delete_file(const char* path);

struct dir_entry {
    std::string name;
    bool is_directory = false;
    bool hidden = false;
};
// Calls visit for each entry of the directory until it returns false; false when the
// directory cannot be read.
bool list_directory(const char* directory, const std::function<bool(const dir_entry&)>& visit);

// Messages the program sends to its own window and receives back with the host's events.
void post_window_message(uint32_t message, uint32_t wparam);
bool take_window_message(uint32_t* message, uint32_t* wparam);

} // namespace vexo
