/*
 * Turns a picture file into an RGBA image of 8 bits a channel, in stages that each may refuse it
 * with a message. The bytes are read whole, the header is parsed and its size checked, and only
 * then does OpenCV decode. The result is brought to one depth and one channel order and copied
 * into the caller's image, which stays untouched on every failure.
 */
#include "platform/content/image_file.h"

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/content/picture_header.h"
#include "platform/content/whole_file.h"
#include "platform/core/content_limits.h"

namespace engine::content {

namespace {

// The header's size against the limits, before the decoder allocates for it.
bool SizeAllowed(const PictureHeader& h, std::string& error) {
    // Widened before multiplying: 70000 × 70000 is 4,900,000,000, more than 32 bits hold.
    const uint64_t pixels = uint64_t(h.width) * h.height;
    if (h.width == 0 || h.height == 0)
        return error = "the picture's header gives a size of " + std::to_string(h.width) + " × " +
                       std::to_string(h.height) + " pixels",
               false;
    if (h.width > limits::MAX_PICTURE_SIDE || h.height > limits::MAX_PICTURE_SIDE ||
        pixels > limits::MAX_PICTURE_PIXELS)
        return error = "a picture of " + std::to_string(h.width) + " × " +
                       std::to_string(h.height) + " pixels: a picture is at most " +
                       std::to_string(limits::MAX_PICTURE_SIDE) + " pixels a side and " +
                       std::to_string(limits::MAX_PICTURE_PIXELS) + " pixels in all",
               false;
    return true;
}

}  // namespace

bool ReadImageFile(const std::filesystem::path& path, Image& out, std::string& error) {
    std::string bytes;
    if (!ReadTextFile(path, bytes, error)) return false;
    PictureHeader header;
    const std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    if (!ReadPictureHeader(view, header, error) || !SizeAllowed(header, error)) return false;
    cv::Mat picture;
    try {
        // This matrix only borrows the buffer, as one row of bytes, so `bytes` must outlive the
        // decoding.
        const cv::Mat encoded(1, int(bytes.size()), CV_8U, bytes.data());
        // Unchanged keeps alpha and 16-bit depth, and leaves any EXIF rotation unapplied, so the
        // sides can be compared with the header's.
        picture = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        return error = "cannot decode the picture: " + e.msg, false;
    }
    // A failed decode usually gives an empty matrix, not an exception, so both are handled.
    if (picture.empty()) return error = "cannot decode the picture (damaged)", false;
    // The decoder follows the header it was given; a picture of another size
    // than the one checked is refused all the same.
    if (uint32_t(picture.cols) != header.width || uint32_t(picture.rows) != header.height)
        return error = "cannot decode the picture (its size differs from its header's)", false;
    // 65535 / 257 = 255, so the full 16-bit range maps onto the full 8-bit one.
    if (picture.depth() == CV_16U) picture.convertTo(picture, CV_8U, 1.0 / 257.0);
    if (picture.depth() != CV_8U)
        return error = "unsupported pixel depth (8 or 16 bits a channel only)", false;
    // OpenCV stores colour as BGR. Sources without alpha come out opaque (255).
    cv::Mat rgba;
    switch (picture.channels()) {
        case 1:
            cv::cvtColor(picture, rgba, cv::COLOR_GRAY2RGBA);
            break;
        case 3:
            cv::cvtColor(picture, rgba, cv::COLOR_BGR2RGBA);
            break;
        case 4:
            cv::cvtColor(picture, rgba, cv::COLOR_BGRA2RGBA);
            break;
        default:
            return error = "unsupported number of channels: " + std::to_string(picture.channels()),
                   false;
    }
    out = Image(rgba.cols, rgba.rows);
    // Copied row by row, since a matrix may pad its rows; `ptr(y)` allows for that.
    for (int y = 0; y < rgba.rows; ++y)
        std::memcpy(out.at(0, y), rgba.ptr(y), size_t(rgba.cols) * 4);
    return true;
}

}  // namespace engine::content
