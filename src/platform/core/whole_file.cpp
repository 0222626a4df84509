/*
 * Reads a file into a string after a row of checks on its kind and size. Each failure sets `error`
 * to a short reason without the path and leaves `out` untouched.
 */
#include "platform/core/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/content_limits.h"

namespace engine {

bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return error = "no such file", false;
    if (std::filesystem::is_directory(path, ec)) return error = "is a folder, not a file", false;
    // A pipe or a device has no size to check and may never end.
    if (!std::filesystem::is_regular_file(path, ec)) return error = "is not a plain file", false;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // When the size query itself fails, `size` means nothing, so the check is skipped and opening
    // the file decides.
    if (!ec && size > content::limits::MAX_FILE_BYTES)
        return error = "the file has " + std::to_string(size) +
                       " bytes: a content file holds at most " +
                       std::to_string(content::limits::MAX_FILE_BYTES),
               false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = std::string("cannot be read: ") + std::strerror(errno), false;
    std::ostringstream text;
    // An empty file sets the failbit on `text`, not on `in`, so it still succeeds with an empty
    // `out`.
    text << in.rdbuf();
    if (in.bad()) return error = "cannot be read", false;
    out = std::move(text).str();
    return true;
}

}  // namespace engine
