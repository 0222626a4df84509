// Writes a test clip whose every frame shows its own number as a code of
// blocks (src/platform/media/numbered_clip.h), so a reader of the decoded
// pixels knows which frame it got.
//
//     make_numbered_clip --out clip.mp4 --size 64x80 --fps 30 --frames 300 --gop 30
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "platform/core/errors.h"
#include "platform/media/numbered_clip.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes an H.264 MP4 whose frames show their own numbers."};
    std::string out, size = "64x80";
    engine::NumberedClipOptions options;
    app.add_option("--out", out, "the MP4 file to write")->required();
    app.add_option("--size", size, "picture size WIDTHxHEIGHT, even")->capture_default_str();
    app.add_option("--fps", options.frameRate, "frames per second")
        ->check(CLI::Range(1, 240))
        ->capture_default_str();
    app.add_option("--frames", options.frameCount, "number of frames")
        ->check(CLI::Range(1, 1 << engine::NUMBER_BITS))
        ->capture_default_str();
    app.add_option("--gop", options.keyFrameInterval,
                   "frames from one key frame to the next (0: the encoder's choice)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--preset", options.preset, "x264 speed preset")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    int used = 0;
    if (std::sscanf(size.c_str(), "%dx%d%n", &options.width, &options.height, &used) != 2 ||
        used != int(size.size()) || options.width < 16 || options.height < 20 ||
        options.width % 2 || options.height % 2) {
        std::cerr << "make_numbered_clip: --size '" << size
                  << "' is not WIDTHxHEIGHT in even pixels, at least 16x20\n";
        return 2;
    }
    try {
        engine::WriteNumberedClip(out, options);
    } catch (const engine::EngineError& e) {
        std::cerr << "make_numbered_clip: " << e.what() << "\n";
        return 1;
    }
    std::cout << out << "\n";
    return 0;
}
