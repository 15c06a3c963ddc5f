#pragma once
// The "FILE:" prompt with its directory browser, shared by the File and SIO screens.
//
// Paths use "/" inside the program and are relative to the process's current directory,
// "./" standing for it. A name list is a buffer of names one after the other, each ended by
// a NUL, the whole ended by an empty name; directory names end with "/".
#include <cstddef>
#include <cstdint>

namespace vexo {

struct machine;

// The working path of the chooser: characters, and the buffer that holds them.
inline constexpr std::size_t tool_path_limit = 259;
inline constexpr std::size_t tool_path_size = tool_path_limit + 1;
inline constexpr int name_list_size = 16384;
inline constexpr int pick_list_limit = 256; // names offered for choice

// Edits path (a buffer of tool_path_size bytes or more); true when a name was accepted.
bool choose_file(machine& m, char* path);
// Browses from the directory (and name prefix) in text, a buffer of tool_path_size bytes;
// returns the key that ended it.
uint8_t browse_dir(machine& m, char* text);
// The names of dir's entries that begin with the text after its last "/", directories first.
// Returns how many were entered, or -1 when the directory cannot be read.
int list_dir(char* list, int size, const char* dir);
// false when the list has no room left for the name.
bool insert_sorted(char* list, int size, const char* name);
// The key that ended the choice; chosen is the name or nullptr.
uint8_t pick_name(machine& m, const char** chosen, const char* list);
// True for a name of the list that ends with "/".
bool is_directory_name(const char* name);
// Deletes what follows the last "/".
void strip_name(char* path);
// One directory up; the path (a buffer of tool_path_size bytes) never grows past the limit.
void dir_up(char* path);
// Files of BASIC text and Intel HEX: every line begins with a digit, ":" or 0x1A.
bool looks_like_program_text(const char* path);

} // namespace vexo
