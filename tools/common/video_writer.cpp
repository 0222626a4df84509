/*
 * Opens a video file with the wanted codec and falls back to a second one when that fails.
 */
#include "common/video_writer.h"

#include <stdexcept>

namespace slopetools {

cv::VideoWriter OpenCameraVideo(const std::string& path, const std::string& fourcc, int fps,
                                int width, int height) {
    cv::VideoWriter writer;
    for (const std::string& codec : {fourcc, std::string("mp4v")}) {
        // The caller's code is checked first, so a wrong length throws before any file is opened,
        // and the indexing below needs four characters.
        if (codec.size() != 4)
            throw std::runtime_error("--fourcc takes four characters, not '" + codec + "'");
        if (writer.open(path, cv::VideoWriter::fourcc(codec[0], codec[1], codec[2], codec[3]), fps,
                        cv::Size(width, height)))
            return writer;
    }
    throw std::runtime_error(path + ": cannot open the video for writing");
}

}  // namespace slopetools
