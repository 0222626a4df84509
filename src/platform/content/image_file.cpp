#include "platform/content/image_file.h"

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace engine::content {

bool ReadImageFile(const std::filesystem::path& path, Image& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return error = "no such file", false;
    cv::Mat picture;
    try {
        picture = cv::imread(path.string(), cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        return error = "cannot decode the picture: " + e.msg, false;
    }
    if (picture.empty())
        return error = "cannot decode the picture (not a PNG or JPEG file, or damaged)", false;
    if (picture.depth() == CV_16U) picture.convertTo(picture, CV_8U, 1.0 / 257.0);
    if (picture.depth() != CV_8U)
        return error = "unsupported pixel depth (8 or 16 bits a channel only)", false;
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
    for (int y = 0; y < rgba.rows; ++y)
        std::memcpy(out.at(0, y), rgba.ptr(y), size_t(rgba.cols) * 4);
    return true;
}

}  // namespace engine::content
