/*
 * Turns rendered frames into an MP4 or numbered PNG pictures behind one interface. The factories
 * make the writer or the folder first, so a bad destination fails before a frame is rendered.
 * Frames then go through Write or WritePlanes, as takesPlanes tells the caller, and Close ends the
 * output. Failures of the MP4 writer leave as OutputError, the type the callers catch.
 */
#include "frame_sink.h"

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/media/media_error.h"
#include "platform/media/mp4_writer.h"

namespace vuruz {

namespace fs = std::filesystem;

namespace {

class Mp4Sink : public FrameSink {
  public:
    Mp4Sink(std::unique_ptr<engine::Mp4Writer> writer, bool planes)
        : _writer(std::move(writer)), _planes(planes) {}
    void Write(const engine::ImageView& frame, std::span<const float> sound) override {
        Written([&] {
            _writer->WriteFrame(frame);
            _writer->WriteSound(sound);
        });
    }
    void WritePlanes(const engine::Nv12View& frame, std::span<const float> sound) override {
        Written([&] {
            _writer->WritePlanes(frame);
            _writer->WriteSound(sound);
        });
    }
    bool takesPlanes() const override { return _planes; }
    double encodeSeconds() const override { return _writer->encodeSeconds(); }
    void Close() override {
        Written([&] { _writer->Close(); });
    }

  private:
    // The writer's refusal of its file is the run's output failing.
    template <class F>
    static void Written(F&& write) {
        // A throw from the frame's write skips the sound's, and the caller sees one OutputError
        // for the pair.
        try {
            write();
        } catch (const engine::MediaError& e) {
            throw OutputError(e.what());
        }
    }
    std::unique_ptr<engine::Mp4Writer> _writer;
    bool _planes;
};

class PngSink : public FrameSink {
  public:
    explicit PngSink(fs::path folder) : _folder(std::move(folder)) {}
    void Write(const engine::ImageView& frame, std::span<const float>) override {
        char name[32];
        // Counts before naming, so the first picture is frame_00001.png. Past 99999 the number
        // grows wider, which the 32 bytes still hold.
        std::snprintf(name, sizeof name, "frame_%05d.png", ++_count);
        const fs::path file = _folder / name;
        // Top row first, as the picture file has them.
        _bgra.create(frame.height, frame.width, CV_8UC4);
        for (int y = 0; y < frame.height; ++y) {
            // A header over the view's own row, without a copy; the const_cast only satisfies
            // cv::Mat's constructor, as the row is just read.
            const cv::Mat row(1, frame.width, CV_8UC4, const_cast<uint8_t*>(frame.row(y)));
            // This header has the size and type cvtColor wants, so the result lands directly in
            // _bgra instead of in newly allocated memory.
            cv::Mat out = _bgra.row(y);
            cv::cvtColor(row, out, cv::COLOR_RGBA2BGRA);
        }
        const cv::Mat& bgra = _bgra;
        if (!cv::imwrite(file.string(), bgra))
            throw OutputError("cannot write '" + file.string() + "'");
    }
    // takesPlanes stays false for this sink, so only a caller that ignores it gets here.
    void WritePlanes(const engine::Nv12View&, std::span<const float>) override {
        throw OutputError("pictures are written from RGBA frames");
    }
    void Close() override {}

  private:
    fs::path _folder;
    int _count = 0;
    cv::Mat _bgra;
};

}  // namespace

std::unique_ptr<FrameSink> FrameSink::Mp4(const fs::path& file, int width, int height, int fps,
                                          bool sound, const std::string& preset, bool planes) {
    engine::Mp4Options options;
    options.preset = preset;
    options.width = width;
    options.height = height;
    options.frameRate = fps;
    options.sound = sound;
    // A run that plays nothing gets no (silent) sound track.
    options.dropSilentSound = true;
    options.nv12Input = planes;
    try {
        return std::make_unique<Mp4Sink>(engine::Mp4Writer::Create(file.string(), options), planes);
    } catch (const engine::MediaError& e) {
        // No Mp4Sink exists yet whose Written could translate the error, so it is done here.
        throw OutputError(e.what());
    }
}

std::unique_ptr<FrameSink> FrameSink::Pngs(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A folder that already exists is accepted, and pictures in it with the same numbers are
    // overwritten.
    if (ec || !fs::is_directory(folder, ec))
        throw OutputError("cannot make the folder '" + folder.string() + "'");
    return std::make_unique<PngSink>(folder);
}

}  // namespace vuruz
