// Writes the looping video of the motion-container example: consecutive
// segments of equal length, segment i for image target i, each frame in its
// segment's colour with the target number and the frame number in large
// digits. The top-left corner (CODE_WIDTH x CODE_HEIGHT pixels) holds the
// frame number as the block code of the numbered test clips
// (src/platform/media/numbered_clip.h), so a program reads which frame it got
// from decoded pixels while a person reads the digits.
//
//     make_container_clip --out examples/containers/video/segments.mp4
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <opencv2/imgproc.hpp>

#include "common/text_painter.h"
#include "platform/core/errors.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/numbered_clip.h"

namespace {

constexpr int CODE_WIDTH = 128, CODE_HEIGHT = 160;

// One ground colour per segment (B, G, R), distinct in hue and in grey level.
const cv::Scalar SEGMENT_COLOURS[] = {
    {60, 40, 170, 255}, {150, 110, 30, 255}, {40, 150, 60, 255}, {140, 50, 130, 255}};

struct ClipLayout {
    int width = 480, height = 270;
    int segments = 4, secondsPerSegment = 10, frameRate = 30;
    int framesPerSegment() const { return secondsPerSegment * frameRate; }
};

engine::Image Frame(int64_t number, const ClipLayout& c, const slopetools::TextPainter& bold) {
    const int segment = int(number / c.framesPerSegment());
    cv::Mat bgra(c.height, c.width, CV_8UC4, SEGMENT_COLOURS[segment % 4]);
    const float right = (CODE_WIDTH + c.width) / 2.0f;
    bold.DrawCentred(bgra, "target " + std::to_string(segment), c.height * 0.16f,
                     {right, c.height * 0.3f}, {255, 255, 255, 255});
    bold.DrawCentred(bgra, std::to_string(number), c.height * 0.3f, {right, c.height * 0.62f},
                     {255, 255, 255, 255});
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f s", double(number) / c.frameRate);
    bold.DrawCentred(bgra, seconds, c.height * 0.1f, {right, c.height * 0.88f},
                     {235, 235, 235, 255});
    cv::Mat rgba;
    cv::cvtColor(bgra, rgba, cv::COLOR_BGRA2RGBA);
    engine::Image picture(c.width, c.height);
    std::memcpy(picture.rgba.data(), rgba.data, picture.rgba.size());
    const engine::Image code = engine::NumberedFrame(number, CODE_WIDTH, CODE_HEIGHT);
    for (int y = 0; y < CODE_HEIGHT; ++y)
        std::memcpy(picture.at(0, y), code.at(0, y), size_t(CODE_WIDTH) * 4);
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the motion-container example's video of numbered segments."};
    std::string out, size = "480x270";
    ClipLayout layout;
    app.add_option("--out", out, "the MP4 file to write")->required();
    app.add_option("--size", size, "picture size WIDTHxHEIGHT, even")->capture_default_str();
    app.add_option("--segments", layout.segments, "number of segments")
        ->check(CLI::Range(1, 16))
        ->capture_default_str();
    app.add_option("--seconds", layout.secondsPerSegment, "seconds per segment")
        ->check(CLI::Range(1, 600))
        ->capture_default_str();
    app.add_option("--fps", layout.frameRate, "frames per second")
        ->check(CLI::Range(1, 120))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    int used = 0;
    if (std::sscanf(size.c_str(), "%dx%d%n", &layout.width, &layout.height, &used) != 2 ||
        used != int(size.size()) || layout.width % 2 || layout.height % 2 ||
        layout.width < 2 * CODE_WIDTH || layout.height < CODE_HEIGHT) {
        std::cerr << "make_container_clip: --size '" << size << "' is not WIDTHxHEIGHT in even "
                  << "pixels, at least " << 2 * CODE_WIDTH << "x" << CODE_HEIGHT << "\n";
        return 2;
    }
    try {
        if (std::filesystem::path(out).has_parent_path())
            std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        engine::Mp4Options options;
        options.width = layout.width;
        options.height = layout.height;
        options.frameRate = layout.frameRate;
        options.sound = false;
        // A key frame every second keeps the jumps back to a segment's start short.
        options.keyFrameInterval = layout.frameRate;
        const std::unique_ptr<engine::Mp4Writer> writer = engine::Mp4Writer::Create(out, options);
        const slopetools::TextPainter bold(slopetools::BoldFontFile());
        const int64_t frames = int64_t(layout.segments) * layout.framesPerSegment();
        for (int64_t n = 0; n < frames; ++n) writer->WriteFrame(Frame(n, layout, bold));
        writer->Close();
    } catch (const std::exception& e) {
        std::cerr << "make_container_clip: " << e.what() << "\n";
        return 1;
    }
    std::cout << out << "\n";
    return 0;
}
