#pragma once
// The few host services the program needs from its operating system.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace vexo {

// Directory of the running program's own file (from /proc/self/exe), without a trailing "/";
// empty for a program in the root directory, "." when the running file cannot be found.
std::string program_directory();

// The directory vexo keeps the user's data in: $XDG_DATA_HOME/vexo, else ~/.local/share/vexo;
// empty when neither names an absolute directory.
std::string user_data_directory();
// Makes the directory and those above it that are missing (the new ones for the user alone);
// empty once it is there, else why not.
std::string make_directory_path(const std::string& path);

// A value that differs from run to run.
uint32_t random_seed();

// The local date and time now as YYYYMMDD-HHMMSS, for the names of files a run makes.
std::string local_time_stamp();

// true when the file was removed.
bool delete_file(const char* path);

struct dir_entry {
    std::string name;
    bool is_directory = false; // a symbolic link counts as what it points to
    bool hidden = false;       // the name begins with "." (".." is not hidden)
};
// Calls visit for each entry of the directory until it returns false; false when the
// directory cannot be read. "." is never reported; ".." is. An empty directory text means
// the current directory. Entries come in the order the file system gives them.
bool list_directory(const char* directory, const std::function<bool(const dir_entry&)>& visit);

} // namespace vexo
