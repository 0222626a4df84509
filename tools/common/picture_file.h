#pragma once
// The tools read pictures as the player does: through content's bounded PNG
// and JPEG reader, never a codec guessed from the bytes.
#include <filesystem>
#include <opencv2/core.hpp>

namespace slopetools {

// The picture as OpenCV's BGR; throws std::runtime_error naming the file and
// the reason when it cannot be read.
cv::Mat ReadPictureBgr(const std::filesystem::path& file);

}  // namespace slopetools
