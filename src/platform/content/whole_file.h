#pragma once
// Reading a content file whole, held to limits::MAX_FILE_BYTES: its size is
// checked before anything is read.
#include <filesystem>
#include <string>

namespace engine::content {

// False with `error` set when the file cannot be read or is too large.
bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error);

}  // namespace engine::content
