#include "partial_file.h"

#include <unistd.h>

namespace vuruz {

namespace fs = std::filesystem;

PartialFile::PartialFile(fs::path final) : _final(std::move(final)) {
    // The same folder, so that the move is a rename on one file system; the
    // process id keeps two runs that write the same output apart.
    _partial = _final.parent_path() / ("." + _final.stem().string() + ".part-" +
                                       std::to_string(::getpid()) + _final.extension().string());
}

PartialFile::~PartialFile() {
    std::error_code ec;
    if (!_kept) fs::remove(_partial, ec);
}

void PartialFile::Keep() {
    std::error_code ec;
    fs::rename(_partial, _final, ec);
    if (ec) throw OutputError("cannot write '" + _final.string() + "': " + ec.message());
    _kept = true;
}

}  // namespace vuruz
