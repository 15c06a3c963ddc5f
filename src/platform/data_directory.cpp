// Where a program keeps what it makes for its user between runs (the XDG base directories).
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace vexo {

std::string user_data_directory() {
    // A relative XDG_DATA_HOME is to be passed over, as the base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/vexo";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share/vexo";
}

std::string make_directory_path(const std::string& path) {
    if (path.empty()) return "no directory";
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? "" : "not a directory";
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        if (std::string why = make_directory_path(path.substr(0, slash)); !why.empty()) return why;
    // Only the user's own: what is kept there is theirs.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    return {};
}

} // namespace vexo
