#pragma once
// The "FILE:" prompt with its directory browser, shared by the File and SIO screens.
//
// Paths use "/" inside the program and are relative to the process's current directory,
// "./" standing for it. A name list is a buffer of names one after the other, each ended by
// a NUL, the whole ended by an empty name; directory names end with "/".
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tool_input.h"

namespace vexo {

struct tools_machine;

// The working path of the chooser: characters, and the buffer that holds them.
inline constexpr std::size_t tool_path_limit = 259;
inline constexpr std::size_t tool_path_size = tool_path_limit + 1;
inline constexpr int name_list_size = 16384;
inline constexpr int pick_list_limit = 256; // names offered for choice

// The chooser between frames: the prompt's line editor, or the pick list of a directory.
struct chooser_state {
    enum class screen : uint8_t { closed, prompt, pick } screen = screen::closed;
    line_edit_state editor;
    std::array<char, tool_path_size> text{}; // the path being chosen
    std::vector<char> list;                  // the directory's name list while it is shown
    std::vector<int> names;                  // where each name offered begins in the list
    int top = 0;                             // the first name of the page shown
    int cur = 0;                             // the marked row of the page
    std::optional<std::string> chosen;       // the name the last key of the list chose
};

inline constexpr int chooser_choosing = 0;
// Opens the "FILE:" prompt with the path given (cut to the chooser's limit).
void chooser_open(tools_machine& m, chooser_state& s, const char* path);
// One frame: chooser_choosing while it is open; then 1 when a name was accepted (the path is
// s.text), -1 when the choice was given up.
int chooser_step(tools_machine& m, chooser_state& s);

// The parts of the chooser. The directory browser behind TAB works on s.text (a directory and
// a name prefix): browse_open shows its pick list (false when there is nothing to show),
// browse_step takes a frame's key and returns 0 while browsing, else the key that ended it,
// with the path chosen in s.text. The pick list: pick_open shows the names of a name list,
// pick_step returns 0 while moving through it, else the key that ended it, with the name
// marked in s.chosen when it was chosen with SPACE or RETURN.
bool browse_open(tools_machine& m, chooser_state& s);
uint8_t browse_step(tools_machine& m, chooser_state& s);
void pick_open(tools_machine& m, chooser_state& s, const char* list);
uint8_t pick_step(tools_machine& m, chooser_state& s);
// The names of dir's entries that begin with the text after its last "/", directories first;
// of the files only those of program text when program_text_only is set. Returns how many were
// entered, or -1 when the directory cannot be read.
int list_dir(char* list, int size, const char* dir, bool program_text_only = false);
// false when the list has no room left for the name.
bool insert_sorted(char* list, int size, const char* name);
// True for a name of the list that ends with "/".
bool is_directory_name(const char* name);
// Deletes what follows the last "/".
void strip_name(char* path);
// One directory up; the path (a buffer of tool_path_size bytes) never grows past the limit.
void dir_up(char* path);
// Regular files of BASIC text and Intel HEX: every line begins with a digit, ":" or 0x1A. Any
// other kind of entry (a FIFO, a device, a socket) is false without being opened.
bool looks_like_program_text(const char* path);

} // namespace vexo
