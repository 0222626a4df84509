#pragma once
// An output written under a temporary name in its own folder and moved onto
// its name only once it is whole: a run that fails, or stops half-way, leaves
// neither an empty nor a partial file where the user looks for its output.
#include <filesystem>
#include <string>

#include "output_error.h"

namespace vuruz {

class PartialFile {
  public:
    // `final` is the output's name; path() is where to write it meanwhile,
    // hidden beside it with the same extension (writers choose by it):
    // "run/walk.mp4" -> "run/.walk.part-1234.mp4".
    explicit PartialFile(std::filesystem::path final);
    // Removes what was written under the temporary name unless it was kept.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::filesystem::path& path() const { return _partial; }
    const std::filesystem::path& final() const { return _final; }
    // Moves the written file onto its name (replacing one already there);
    // throws OutputError ("cannot write 'X': reason") when it cannot.
    void Keep();

  private:
    std::filesystem::path _final, _partial;
    bool _kept = false;
};

}  // namespace vuruz
