#include "camera_feed.h"

#include <algorithm>
#include <cmath>

#include "platform/content/image_file.h"
#include "platform/media/media_error.h"

namespace vuruz {

std::unique_ptr<CameraFeed> CameraFeed::Open(const std::filesystem::path& file,
                                             std::string& error) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool still = ext == ".png" || ext == ".jpg" || ext == ".jpeg";
    std::unique_ptr<CameraFeed> feed(new CameraFeed());
    if (still) {
        // Through the one picture reader, held to the picture limits.
        if (!engine::content::ReadImageFile(file, feed->_picture, error))
            return error = "camera picture " + file.string() + ": " + error, nullptr;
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
        const engine::PlanarDecodeWorker::Taken first = feed->_video->Take(0, feed->_planes);
        if (!first.got)
            throw engine::MediaError(file.string(),
                                     first.error.empty() ? "no frame decodes" : first.error);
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
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = feed->_picture.at(x, y);
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    feed->_description = "backdrop colour";
    return feed;
}

bool CameraFeed::Advance(double seconds) {
    bool changed = std::exchange(_first, false);
    if (!_video || _ended) return changed;
    const int64_t wanted = int64_t(std::floor(seconds * _fps + 1e-6));
    if (wanted <= _index) return changed;
    const engine::PlanarDecodeWorker::Taken taken = _video->Take(wanted, _planes);
    if (taken.got) {
        changed = changed || taken.number != _index;
        _index = taken.number;
    }
    if (taken.ended) {
        _ended = true;
        _problem = taken.error;
    }
    return changed;
}

void CameraFeed::UploadTo(engine::CameraTextures& textures) const {
    if (_video)
        textures.Upload(_planes);
    else
        textures.Upload(_picture);
}

const engine::Image& CameraFeed::TrackingPicture() {
    if (!_video) return _picture;
    if (_greyIndex == _index && !_grey.empty()) return _grey;
    // Limited-range luma spans 16 to 235: stretched to 0-255, it is the grey of
    // the RGB picture (the chroma terms cancel in the grey's weights).
    uint8_t grey[256];
    for (int y = 0; y < 256; ++y)
        grey[y] = _planes.fullRange
                      ? uint8_t(y)
                      : uint8_t(std::lround(std::clamp((y - 16) * 255.0 / 219.0, 0.0, 255.0)));
    const engine::Plane& luma = _planes.luma;
    if (_grey.width != luma.width || _grey.height != luma.height)
        _grey = engine::Image(luma.width, luma.height);
    const size_t n = size_t(luma.width) * size_t(luma.height);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = &_grey.rgba[i * 4];
        p[0] = p[1] = p[2] = grey[luma.data[i]];
        p[3] = 255;
    }
    _greyIndex = _index;
    return _grey;
}

}  // namespace vuruz
