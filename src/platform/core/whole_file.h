#pragma once
// Reading a file whole, held to content::limits::MAX_FILE_BYTES: its size is checked
// before anything is read, and a pipe or a device in a file's place is
// refused. Every reader of whole files goes through it: the content files,
// sessions, target pictures, fonts and WAV sounds.
#include <filesystem>
#include <string>

namespace engine {

// False with `error` set when the file cannot be read or is too large.
bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error);

}  // namespace engine
