/*
 * Deletes files and lists directories through POSIX calls, handing the caller's visitor one entry
 * at a time and reporting failure as a plain false.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/platform.h"

namespace vexo {

bool delete_file(const char* path) { return path != nullptr && *path != '\0' && unlink(path) == 0; }

bool list_directory(const char* directory, const std::function<bool(const dir_entry&)>& visit) {
    if (directory == nullptr) return false;
    const std::string base = *directory == '\0' ? std::string(".") : std::string(directory);
    // The handle is closed on each way out, even if visit throws; a null one is not passed to
    // closedir.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(base.c_str()), closedir);
    if (!dir) return false;
    while (const dirent* found = readdir(dir.get())) {
        if (std::strcmp(found->d_name, ".") == 0) continue;
        dir_entry entry;
        entry.name = found->d_name;
        entry.hidden = entry.name[0] == '.' && entry.name != "..";
        if (found->d_type == DT_DIR) {
            entry.is_directory = true;
        } else if (found->d_type == DT_UNKNOWN || found->d_type == DT_LNK) {
            struct stat info {};
            const std::string full = base + "/" + entry.name;
            // stat follows a link to its target; a dangling link fails here and is still reported,
            // as no directory.
            entry.is_directory = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (!visit(entry)) break;
    }
    // A visitor that stops early still gives true.
    return true;
}

} // namespace vexo
