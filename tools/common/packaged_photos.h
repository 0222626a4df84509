#pragma once
// The photographs that Debian's packages ship (OpenCV's documentation
// examples, scikit-image's bundled data), as the real-photo benchmark and
// the photo targets' content tool both take them: where they lie, and read
// through the content's bounded picture reader.
#include <filesystem>
#include <string>

#include "platform/render/image.h"

namespace packaged {

// opencv-doc's examples (its sample photographs under data/) and
// python3-skimage's data folder; scripts/bootstrap installs both.
inline const std::filesystem::path OPENCV_EXAMPLES = "/usr/share/doc/opencv-doc/examples";
inline const std::filesystem::path SKIMAGE_DATA = "/usr/lib/python3/dist-packages/skimage/data";

// The photograph at `path` (RGBA); false with `error` naming the file, the
// reason and the packages it comes from when it cannot be read.
bool ReadPhoto(const std::filesystem::path& path, engine::Image& out, std::string& error);

}  // namespace packaged
