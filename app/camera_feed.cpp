/*
 * Supplies the picture for a moment of the run from a video, a still or a single colour. Open and
 * Solid leave a first picture in _picture, and At replaces it only when a video has a newer frame
 * for the given time. A still or a colour has no _video, so At returns early for them. Times
 * should move forward, since an earlier one gets the picture already held.
 */
#include "camera_feed.h"

#include <algorithm>
#include <cmath>

#include "platform/media/media_error.h"

namespace vuruz {

std::unique_ptr<CameraFeed> CameraFeed::Open(const std::filesystem::path& file,
                                             std::string& error) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool still = ext == ".png" || ext == ".jpg" || ext == ".jpeg";
    std::unique_ptr<CameraFeed> feed(new CameraFeed());
    try {
        std::unique_ptr<engine::VideoDecoder> decoder = engine::VideoDecoder::Open(file.string());
        const engine::VideoInfo info = decoder->info();
        const std::string size = std::to_string(info.width) + "x" + std::to_string(info.height);
        if (still) {
            int64_t number = 0;
            decoder->Next(&feed->_picture, number);
            feed->_description = "still " + file.string() + " (" + size + ")";
            return feed;
        }
        feed->_fps = info.frameRate;
        feed->_video =
            std::make_unique<engine::VideoDecodeWorker>(std::move(decoder), info.frameRate);
        // Taking frame 0 here lets a video without decodable frames fail in Open, through the same
        // catch as an unreadable file.
        const engine::VideoDecodeWorker::Taken first = feed->_video->Take(0, feed->_picture);
        if (!first.got)
            throw engine::MediaError(file.string(),
                                     first.error.empty() ? "no frame decodes" : first.error);
        feed->_description = "video " + file.string() + " (" + size + ", " +
                             std::to_string(int(std::lround(info.frameRate))) + " fps, " +
                             std::to_string(info.frameCount) + " frames)";
    } catch (const engine::MediaError& e) {
        return error = "camera " + std::string(still ? "picture" : "video") + " " + e.what(),
               nullptr;
    }
    return feed;
}

std::unique_ptr<CameraFeed> CameraFeed::Solid(const engine::Color& c, int width, int height) {
    std::unique_ptr<CameraFeed> feed(new CameraFeed());
    feed->_picture = engine::Image(width, height);
    // Clamping first keeps the result within a byte: 0.5 gives 128 and 1.7 gives 255.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = feed->_picture.at(x, y);
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    feed->_description = "backdrop colour";
    return feed;
}

const engine::Image& CameraFeed::At(double seconds, bool& changed) {
    // The first call reports a change although the picture was loaded earlier, so that the caller
    // uploads it once.
    changed = _first;
    _first = false;
    if (!_video || _ended) return _picture;
    // The small addend absorbs rounding: at 30 fps a time that works out as frame 2.9999999 still
    // gives 3, not 2.
    const int64_t wanted = int64_t(std::floor(seconds * _fps + 1e-6));
    if (wanted <= _index) return _picture;
    const engine::VideoDecodeWorker::Taken taken = _video->Take(wanted, _picture);
    if (taken.got) {
        changed = changed || taken.number != _index;
        _index = taken.number;
    }
    // After the end the worker is not asked again, so the last picture stays and _problem is set
    // at most once.
    if (taken.ended) {
        _ended = true;
        _problem = taken.error;
    }
    return _picture;
}

}  // namespace vuruz
