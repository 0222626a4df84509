#pragma once
// A content root for one fuzz target: a fresh folder on a memory file system
// (/dev/shm where there is one), holding the hello example's small files, so
// that references in the inputs can resolve. Inputs are written into it and
// read back through the same path-based entry points the player uses.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzing {

// The folder goes when the fuzzer exits.
struct TemporaryFolder {
    std::filesystem::path path;
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline const std::filesystem::path& FuzzRoot() {
    static const TemporaryFolder root = [] {
        namespace fs = std::filesystem;
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path dir = base / ("vuruz-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(fs::path(VUZ_SOURCE_DIR) / "examples/hello", dir, fs::copy_options::recursive);
        return TemporaryFolder{dir};
    }();
    return root.path;
}

// Writes `data` as `name` under the root; returns its absolute path.
inline std::filesystem::path WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = FuzzRoot() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

}  // namespace fuzzing
