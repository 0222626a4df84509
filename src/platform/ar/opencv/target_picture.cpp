/*
 * Turns a target's in-memory image or its picture file into a grey matrix fit to track, or throws
 * a TrackerError that says what is wrong. TrackablePicture runs the checks in order: printed
 * width, source, size and finally the rating. TargetFault takes the same path and keeps only the
 * message.
 */
#include "platform/ar/opencv/target_picture.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/picture_rating.h"
#include "platform/ar/opencv/tracker_error.h"
#include "platform/content/image_file.h"

namespace engine::ar {

namespace {

std::string Metres(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

}  // namespace

std::string PictureSizeFault(int width, int height) {
    if (width >= MIN_PICTURE_SIDE && height >= MIN_PICTURE_SIDE) return "";
    return "a picture of " + std::to_string(width) + " × " + std::to_string(height) +
           " pixels: the tracker needs at least " + std::to_string(MIN_PICTURE_SIDE) +
           " pixels a side";
}

cv::Mat Grey(const Image& image) {
    // Wraps the pixels without copying them, so rgba must hold width × height × 4 bytes; the
    // const_cast only satisfies cv::Mat's constructor, as cvtColor just reads. The result has
    // memory of its own and outlives the image.
    const cv::Mat rgba(image.height, image.width, CV_8UC4, const_cast<uint8_t*>(image.rgba.data()));
    cv::Mat gray;
    cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
    return gray;
}

cv::Mat GreyPicture(const std::string& file, const std::string& what) {
    const std::string cannot =
        std::string("cannot read the picture") + (what.empty() ? "" : " of ") + what + ": ";
    Image image;
    std::string error;
    if (!content::ReadImageFile(file, image, error)) throw TrackerError(file, cannot + error);
    if (std::string small = PictureSizeFault(image.width, image.height); !small.empty())
        throw TrackerError(file, cannot + small);
    return Grey(image);
}

cv::Mat TrackablePicture(const TrackerTarget& t) {
    const std::string target = "target '" + t.name + "'";
    if (t.physicalWidth == 0)
        throw TrackerError(target, "no printed width (set physicalWidth, in metres)");
    // Written as !(x > 0) so that NaN is refused along with negative widths; isfinite then catches
    // infinity.
    if (!(t.physicalWidth > 0) || !std::isfinite(t.physicalWidth))
        throw TrackerError(target, "a printed width of " + Metres(t.physicalWidth) +
                                       " metres (physicalWidth is more than 0)");
    const std::string source = t.picture.empty() ? t.name : t.picture;
    cv::Mat gray;
    // An image in memory wins over a path, whose fault is then not looked at. Without an image, a
    // recorded fault stops the work before the file is opened.
    if (!t.image.empty()) {
        if (std::string small = PictureSizeFault(t.image.width, t.image.height); !small.empty())
            throw TrackerError(target, "cannot track its picture: " + small);
        gray = Grey(t.image);
    } else if (t.picture.empty()) {
        throw TrackerError(target, "no picture to track (set its picture field)");
    } else if (!t.pictureFault.empty()) {
        throw TrackerError(target, "picture '" + t.picture + "': " + t.pictureFault);
    } else {
        gray = GreyPicture(t.picture, target);
    }
    RequireTrackable(gray, target, source);
    return gray;
}

void RequireTrackable(const cv::Mat& gray, const std::string& target, const std::string& source) {
    const PictureRating rating = RatePicture(gray);
    if (rating.score >= MIN_TRACKABLE_SCORE) return;
    std::string why;
    for (const std::string& r : rating.reasons) why += (why.empty() ? "" : "; ") + r;
    throw TrackerError(source, "the picture of " + target + " is too plain to track (score " +
                                   std::to_string(rating.score) + " of 100: " + why + ")");
}

// An empty string means the target can be tracked. The picture is read and rated in full to find
// out, and exceptions other than TrackerError pass through.
std::string TargetFault(const TrackerTarget& target) {
    try {
        TrackablePicture(target);
        return "";
    } catch (const TrackerError& e) {
        return e.what();
    }
}

}  // namespace engine::ar
