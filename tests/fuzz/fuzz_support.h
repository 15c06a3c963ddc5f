#pragma once
// What the fuzz targets share: a failed property ends the run as a crash that libFuzzer saves,
// and a scratch directory for the targets whose code under test reads files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vexo::fuzz {

// A property that must hold for every input. The message says which one broke.
#define FUZZ_CHECK(condition, ...)                                                                           \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "fuzz property broken at %s:%d: %s\n  ", __FILE__, __LINE__, #condition);   \
            std::fprintf(stderr, __VA_ARGS__);                                                               \
            std::fputc('\n', stderr);                                                                        \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// A fresh directory under the system's temporary directory, removed at exit.
class scratch_directory {
  public:
    scratch_directory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("vexo fuzz: mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~scratch_directory() {
        std::error_code ignored;
        if (std::filesystem::current_path(ignored) == path_)
            std::filesystem::current_path(path_.parent_path(), ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Makes it the current directory, so that the relative paths an input names stay inside it.
    // (Corpus directories on the fuzzer's command line then need absolute paths.)
    void enter() const { std::filesystem::current_path(path_); }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    // Writes the bytes as the whole file; returns its path.
    std::string write(std::string_view name, const uint8_t* data, std::size_t size) const {
        const std::string full = file(name);
        std::FILE* out = std::fopen(full.c_str(), "wb");
        if (out == nullptr || (size > 0 && std::fwrite(data, 1, size, out) != size) ||
            std::fclose(out) != 0) {
            std::perror("vexo fuzz: writing the input file");
            std::exit(1);
        }
        return full;
    }

  private:
    std::filesystem::path path_;
};

// One per process, made on first use; a static object's destructor removes it at exit.
inline scratch_directory& scratch() {
    static scratch_directory directory;
    return directory;
}

} // namespace vexo::fuzz
