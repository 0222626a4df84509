/*
 * Feeds pictures from a decoded video, a loaded still or a filled colour into a frame that the
 * caller owns. Open or Solid builds the feed, Attach delivers the first picture, and Advance then
 * takes later video frames from the decode worker by time, while UploadTo passes the attached
 * frame to textures. Advance and UploadTo throw before Attach, and the feed holds only a pointer,
 * so the frame must outlive its use here.
 */
#include "camera_feed.h"

#include <algorithm>
#include <cmath>

#include "platform/content/image_file.h"
#include "platform/core/errors.h"
#include "platform/media/media_error.h"

namespace vuruz {

std::unique_ptr<CameraFeed> CameraFeed::Open(const std::filesystem::path& file,
                                             std::string& error) {
    std::string ext = file.extension().string();
    // The cast matters because std::tolower is undefined for negative char values, which non-ASCII
    // names can contain.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool still = ext == ".png" || ext == ".jpg" || ext == ".jpeg";
    std::unique_ptr<CameraFeed> feed(new CameraFeed());
    if (still) {
        // Through the one picture reader, held to the picture limits.
        if (!engine::content::ReadImageFile(file, feed->_picture, error))
            return error = "camera picture " + file.string() + ": " + error, nullptr;
        feed->_width = feed->_picture.width, feed->_height = feed->_picture.height;
        feed->_description = "still " + file.string() + " (" +
                             std::to_string(feed->_picture.width) + "x" +
                             std::to_string(feed->_picture.height) + ")";
        return feed;
    }
    try {
        std::unique_ptr<engine::VideoDecoder> decoder = engine::VideoDecoder::Open(file.string());
        const engine::VideoInfo info = decoder->info();
        const std::string size = std::to_string(info.width) + "x" + std::to_string(info.height);
        feed->_fps = info.frameRate;
        feed->_video =
            std::make_unique<engine::PlanarDecodeWorker>(std::move(decoder), info.frameRate);
        // Taking frame 0 now lets an undecodable video fail in Open, and gives the plane size. The
        // planes wait in `_planes` until Attach.
        const engine::PlanarDecodeWorker::Taken first = feed->_video->Take(0, feed->_planes);
        if (!first.got)
            throw engine::MediaError(file.string(),
                                     first.error.empty() ? "no frame decodes" : first.error);
        feed->_width = feed->_planes.width, feed->_height = feed->_planes.height;
        feed->_description = "video " + file.string() + " (" + size + ", " +
                             std::to_string(int(std::lround(info.frameRate))) + " fps, " +
                             std::to_string(info.frameCount) + " frames)";
    } catch (const engine::MediaError& e) {
        return error = "camera video " + std::string(e.what()), nullptr;
    }
    return feed;
}

std::unique_ptr<CameraFeed> CameraFeed::Solid(const engine::Color& c, int width, int height) {
    std::unique_ptr<CameraFeed> feed(new CameraFeed());
    feed->_picture = engine::Image(width, height);
    // Clamping first keeps out-of-range colours from wrapping in the byte; 0.5 gives 127.5, which
    // rounds to 128.
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = feed->_picture.at(x, y);
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    feed->_width = width, feed->_height = height;
    feed->_description = "backdrop colour";
    return feed;
}

void CameraFeed::Attach(engine::CameraFrame& frame) {
    _frame = &frame;
    if (_video) {
        // The planes must be in place before PlanesFilled labels them with their number and time.
        std::swap(frame.planesToFill(), _planes);
        frame.PlanesFilled(_index, double(_index) / _fps);
    } else {
        frame.Show(_picture, 0, 0.0);
    }
}

bool CameraFeed::Advance(double seconds) {
    if (!_frame) throw engine::EngineError("camera feed: no camera frame to fill (Attach first)");
    // The first call reports a change even if frame 0 is still wanted, because Attach's picture
    // has not been reported yet.
    bool changed = std::exchange(_first, false);
    if (!_video || _ended) return changed;
    // The small addition absorbs rounding error: a product of 2.9999999 still counts as frame 3.
    const int64_t wanted = int64_t(std::floor(seconds * _fps + 1e-6));
    // A time within the current frame, or an earlier one, leaves the picture alone; the feed never
    // steps back.
    if (wanted <= _index) return changed;
    const engine::PlanarDecodeWorker::Taken taken = _video->Take(wanted, _frame->planesToFill());
    if (taken.got) {
        // The worker's number is kept, not `wanted`, so the time matches the picture held: number
        // 45 at 30 fps is 1.5 s.
        changed = changed || taken.number != _index;
        _index = taken.number;
        _frame->PlanesFilled(_index, double(_index) / _fps);
    }
    // Tested apart from `got`, so a frame that arrives together with the end is still shown. Later
    // calls return before asking the worker again.
    if (taken.ended) {
        _ended = true;
        _problem = taken.error;
    }
    return changed;
}

void CameraFeed::UploadTo(engine::CameraTextures& textures) const {
    if (!_frame) throw engine::EngineError("camera feed: no camera frame to upload (Attach first)");
    textures.Upload(*_frame);
}

}  // namespace vuruz
