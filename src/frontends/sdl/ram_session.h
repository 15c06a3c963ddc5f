#pragma once
// The RAM image over the life of a run: read all or nothing at start-up, held against a second
// run on the same file, written back at the end. A file that does not read whole is never
// saved over: it is either refused or kept beside the new image.
#include <string>

namespace vexo {

struct machine;

enum class ram_open_status {
    none,     // no ram_path, or no image yet: the run starts with RAM as it is
    loaded,   // read whole into RAM
    damaged,  // exists but does not read whole; nothing of it was stored
    in_use,   // another running vexo holds it
    unusable, // exists but cannot be read at all (a directory, no permission)
};

struct ram_session_state {
    std::string path;        // the ram_path setting as given
    int lock_fd = -1;        // holds the advisory lock for the whole run
    bool created = false;    // this run made the empty file it locks
    bool save_at_end = true; // false when saving would lose or overwrite what is not ours
    std::string problem;     // why the image was not loaded ("line 1001: wrong checksum ...")
    std::string kept_as;     // where a damaged image was kept
    // The file as it was read, to tell at the end whether someone put another in its place.
    bool read_known = false;
    unsigned long long read_device = 0, read_inode = 0;
    long long read_size = 0, read_mtime_s = 0, read_mtime_ns = 0;
    std::string saved_beside; // where the end of a run whose image was replaced put its RAM
    // The image is the data directory's, kept without a ram_path: its first save says where.
    bool in_data_directory = false;
};

extern ram_session_state ram_session;

// The image a window run keeps without a ram_path: ram-MODEL.hex (ram-g850.hex ...) in the
// user's data directory, which is made when missing; empty, with why, when there is none.
std::string data_directory_ram_path(const machine& m, std::string* why);
// Opens, locks and reads the image at path into RAM (addresses below 0x8000); on anything but
// success RAM is left as it was.
ram_open_status ram_session_open(machine& m, const std::string& path);
// A damaged image in a run with a window: the file is kept as NAME.bad (or NAME.bad.1, ...)
// and the run goes on with cleared RAM, saving a fresh image at the end. false when the file
// could not be kept; the image is then not saved at the end either.
bool ram_session_keep_damaged(machine& m);
// Writes the image at the end of the run when it may be written. Empty on success (or when
// nothing was to be written), else the line for the user. An image that was replaced while the
// run went on (another inode, or another modification time or size) is kept: the run's RAM goes
// beside it as NAME.ram-YYYYMMDD-HHMMSS.hex, and that is said on the standard error.
std::string ram_session_save(const machine& m);
// Drops the lock and, when this run made the file and never wrote it, the empty file.
void ram_session_close();

} // namespace vexo
