#include "camera_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace vuruz {

engine::Image ToImage(const cv::Mat& picture) {
    cv::Mat rgba;
    if (picture.channels() == 1)
        cv::cvtColor(picture, rgba, cv::COLOR_GRAY2RGBA);
    else if (picture.channels() == 3)
        cv::cvtColor(picture, rgba, cv::COLOR_BGR2RGBA);
    else
        cv::cvtColor(picture, rgba, cv::COLOR_BGRA2RGBA);
    engine::Image image(rgba.cols, rgba.rows);
    for (int y = 0; y < rgba.rows; ++y)
        std::memcpy(image.at(0, y), rgba.ptr(y), size_t(rgba.cols) * 4);
    return image;
}

std::unique_ptr<CameraFeed> CameraFeed::Open(const std::filesystem::path& file,
                                             std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return error = "camera file '" + file.string() + "': no such file", nullptr;
    std::string ext = file.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::unique_ptr<CameraFeed> feed(new CameraFeed());
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        cv::Mat picture = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (picture.empty())
            return error = "camera picture '" + file.string() + "' cannot be decoded", nullptr;
        feed->_picture = ToImage(picture);
        feed->_description = "still " + file.string() + " (" + std::to_string(picture.cols) + "x" +
                             std::to_string(picture.rows) + ")";
        return feed;
    }
    if (!feed->_video.open(file.string()) || !feed->_video.isOpened())
        return error = "camera video '" + file.string() + "' cannot be opened", nullptr;
    feed->_isVideo = true;
    const double fps = feed->_video.get(cv::CAP_PROP_FPS);
    if (fps > 0 && std::isfinite(fps)) feed->_fps = fps;
    if (!feed->ReadNext())
        return error = "camera video '" + file.string() + "' has no frame", nullptr;
    feed->_description = "video " + file.string() + " (" + std::to_string(feed->_picture.width) +
                         "x" + std::to_string(feed->_picture.height) + ", " +
                         std::to_string(int(std::lround(feed->_fps))) + " fps, " +
                         std::to_string(long(feed->_video.get(cv::CAP_PROP_FRAME_COUNT))) +
                         " frames)";
    return feed;
}

std::unique_ptr<CameraFeed> CameraFeed::Solid(const engine::Color& c, int width, int height) {
    std::unique_ptr<CameraFeed> feed(new CameraFeed());
    feed->_picture = engine::Image(width, height);
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = feed->_picture.at(x, y);
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    feed->_description = "backdrop colour";
    return feed;
}

bool CameraFeed::ReadNext() {
    cv::Mat frame;
    if (!_video.read(frame) || frame.empty()) return _ended = true, false;
    _picture = ToImage(frame);
    ++_index;
    return true;
}

const engine::Image& CameraFeed::At(double seconds, bool& changed) {
    changed = _first;
    _first = false;
    if (!_isVideo) return _picture;
    const long wanted = long(std::floor(seconds * _fps + 1e-6));
    while (_index < wanted && !_ended) {
        if (_index + 1 < wanted) {
            // Frames in between are skipped without decoding their pixels.
            if (!_video.grab())
                _ended = true;
            else
                ++_index;
            continue;
        }
        if (ReadNext()) changed = true;
    }
    return _picture;
}

}  // namespace vuruz
