// Editing the chooser's path text: dropping the file name, going one directory up.
#include <cstring>
#include <string>

#include "tools/file_chooser.h"

namespace vexo {

void strip_name(char* path) {
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        path[0] = '\0';
    } else {
        slash[1] = '\0';
    }
}

void dir_up(char* path) {
    strip_name(path);
    const std::size_t length = std::strlen(path);
    // Nothing left to take away: the path climbs above where it started instead.
    if (length <= 2 || (length >= 3 && std::strcmp(path + length - 3, "../") == 0)) {
        if (length + 3 <= tool_path_limit) std::strcat(path, "../");
        return;
    }
    // Drop the final "/" and the directory name before it.
    std::size_t cut = length - 1;
    while (cut > 0 && path[cut - 1] != '/') --cut;
    path[cut] = '\0';
}

} // namespace vexo
