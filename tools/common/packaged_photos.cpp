/*
 * Reads one packaged photograph through the content's picture reader and, on failure, extends the
 * reader's reason with the path and how to install the packages.
 */
#include "common/packaged_photos.h"

#include "platform/content/image_file.h"

namespace packaged {

bool ReadPhoto(const std::filesystem::path& path, engine::Image& out, std::string& error) {
    std::string why;
    if (engine::content::ReadImageFile(path, out, why)) return true;
    error = path.string() + ": " + why +
            " (the packaged photographs come from Debian's opencv-doc and python3-skimage: run "
            "scripts/bootstrap)";
    return false;
}

}  // namespace packaged
