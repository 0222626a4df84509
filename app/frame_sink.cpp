#include "frame_sink.h"

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace vuruz {

namespace fs = std::filesystem;

namespace {

cv::Mat ToBgr(const engine::Image& frame, int code) {
    cv::Mat rgba(frame.height, frame.width, CV_8UC4, const_cast<uint8_t*>(frame.rgba.data()));
    cv::Mat out;
    cv::cvtColor(rgba, out, code);
    return out;
}

bool MakeParent(const fs::path& file, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec)
        return error =
                   "cannot make the folder '" + file.parent_path().string() + "': " + ec.message(),
               false;
    return true;
}

class Mp4Sink : public FrameSink {
  public:
    Mp4Sink(fs::path file, int width, int height)
        : _file(std::move(file)), _width(width), _height(height) {}
    bool Open(double fps, std::string& error) {
        if (!MakeParent(_file, error)) return false;
        // H.264 where the machine's encoder offers it (a tenth of the size at
        // the same look), else MPEG-4 part 2, which every OpenCV build writes.
        for (int codec : {cv::VideoWriter::fourcc('a', 'v', 'c', '1'), cv::VideoWriter::fourcc('m', 'p', '4', 'v')}) {
            _writer.open(_file.string(), codec, fps, cv::Size(_width, _height));
            if (_writer.isOpened()) break;
        }
        if (!_writer.isOpened())
            return error = "cannot write the video '" + _file.string() + "'", false;
        return true;
    }
    bool Write(const engine::Image& frame, std::string& error) override {
        if (frame.width != _width || frame.height != _height)
            return error = "a frame of " + std::to_string(frame.width) + "x" +
                           std::to_string(frame.height) + " does not fit the video's " +
                           std::to_string(_width) + "x" + std::to_string(_height),
                   false;
        _writer.write(ToBgr(frame, cv::COLOR_RGBA2BGR));
        return true;
    }
    bool Close(std::string& error) override {
        _writer.release();
        std::error_code ec;
        if (fs::file_size(_file, ec) == 0 || ec)
            return error = "the video '" + _file.string() + "' was not written", false;
        return true;
    }

  private:
    fs::path _file;
    int _width, _height;
    cv::VideoWriter _writer;
};

class PngSink : public FrameSink {
  public:
    explicit PngSink(fs::path folder) : _folder(std::move(folder)) {}
    bool Write(const engine::Image& frame, std::string& error) override {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", ++_count);
        const fs::path file = _folder / name;
        if (!cv::imwrite(file.string(), ToBgr(frame, cv::COLOR_RGBA2BGRA)))
            return error = "cannot write '" + file.string() + "'", false;
        return true;
    }
    bool Close(std::string&) override { return true; }

  private:
    fs::path _folder;
    int _count = 0;
};

}  // namespace

std::unique_ptr<FrameSink> FrameSink::Mp4(const fs::path& file, int width, int height, double fps,
                                          std::string& error) {
    auto sink = std::make_unique<Mp4Sink>(file, width, height);
    if (!sink->Open(fps, error)) return nullptr;
    return sink;
}

std::unique_ptr<FrameSink> FrameSink::Pngs(const fs::path& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return error = "cannot make the folder '" + folder.string() + "'", nullptr;
    return std::make_unique<PngSink>(folder);
}

}  // namespace vuruz
