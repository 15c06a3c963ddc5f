#include <unistd.h>

#include <string>

#include "platform/platform.h"

namespace vexo {

std::string program_directory() {
    // readlink does not terminate and truncates silently, so grow until the name fits.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return ".";
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        if (path.size() >= 1u << 20) return ".";
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

} // namespace vexo
