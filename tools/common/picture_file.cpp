/*
 * Decodes a picture file for the tools and hands it on in OpenCV's channel order.
 */
#include "common/picture_file.h"

#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/content/image_file.h"

namespace slopetools {

cv::Mat ReadPictureBgr(const std::filesystem::path& file) {
    engine::Image image;
    std::string error;
    if (!engine::content::ReadImageFile(file, image, error))
        throw std::runtime_error(file.string() + ": cannot read the picture: " + error);
    // Only wraps the decoded pixels; the conversion below makes the copy that outlives `image`.
    const cv::Mat rgba(image.height, image.width, CV_8UC4, image.rgba.data());
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

}  // namespace slopetools
