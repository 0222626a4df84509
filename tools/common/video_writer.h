#pragma once
// The recorded walks' camera videos.
#include <opencv2/videoio.hpp>
#include <string>

namespace slopetools {

// Opens `path` for `fps` frames a second of width x height: with `fourcc`
// (H.264's "avc1" where OpenCV's FFmpeg has that encoder: at the same look it
// takes a fifth of the bits of mp4v, and OpenCV offers no bit-rate setting),
// else mp4v. Throws std::runtime_error when neither opens.
cv::VideoWriter OpenCameraVideo(const std::string& path, const std::string& fourcc, int fps,
                                int width, int height);

}  // namespace slopetools
