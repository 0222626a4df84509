#pragma once
// Pictures for the image tracker's tests and benchmarks: printed-picture-like
// collages of random shapes, camera-like frames that show a picture under a
// known homography, and the slope's own printed pictures.
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/content/image_file.h"
#include "platform/render/image.h"

namespace vztest {

// A 512x512 collage of filled shapes and strokes; each seed gives another.
inline cv::Mat CollagePicture(uint64_t seed, int side = 512) {
    cv::RNG rng(seed);
    cv::Mat m(side, side, CV_8UC3,
              cv::Scalar(rng.uniform(150, 230), rng.uniform(150, 230), rng.uniform(150, 230)));
    for (int i = 0; i < 90; ++i) {
        const cv::Scalar colour(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255));
        const cv::Point c(rng.uniform(0, side), rng.uniform(0, side));
        const int r = rng.uniform(side / 60, side / 10);
        switch (i % 4) {
            case 0:
                cv::circle(m, c, r, colour, cv::FILLED, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(m, c, c + cv::Point(r, r * 2 / 3), colour, cv::FILLED);
                break;
            case 2:
                cv::line(m, c,
                         c + cv::Point(rng.uniform(-3 * r, 3 * r), rng.uniform(-3 * r, 3 * r)),
                         colour, 3, cv::LINE_AA);
                break;
            default:
                cv::ellipse(m, c, cv::Size(r, r / 2), rng.uniform(0, 180), 0, 300, colour, 4,
                            cv::LINE_AA);
        }
    }
    return m;
}

inline cv::Mat Grey(const cv::Mat& bgr) {
    cv::Mat g;
    cv::cvtColor(bgr, g, cv::COLOR_BGR2GRAY);
    return g;
}

// A BGR picture as the engine's RGBA image (a camera frame, a target's picture).
inline engine::Image ToImage(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    engine::Image image(rgba.cols, rgba.rows);
    std::memcpy(image.rgba.data(), rgba.data, image.rgba.size());
    return image;
}

// A PNG or JPEG file as BGR (COLOR_RGBA2GRAY: grey), read as the program
// reads pictures; empty when it cannot be read.
inline cv::Mat ReadPicture(const std::string& path, int conversion = cv::COLOR_RGBA2BGR) {
    engine::Image image;
    std::string error;
    if (!engine::content::ReadImageFile(path, image, error)) return {};
    cv::Mat out;
    cv::cvtColor(cv::Mat(image.height, image.width, CV_8UC4, image.rgba.data()), out, conversion);
    return out;
}

inline cv::Mat SlopePicture(int display) {
    char name[64];
    std::snprintf(name, sizeof name, "/examples/slope/targets/slope%02d.png", display);
    return ReadPicture(std::string(VUZ_SOURCE_DIR) + name);
}

// `picture` seen under `homography` in a frame of `size` over a plain grey wall
// with a little sensor noise.
inline cv::Mat Warped(const cv::Mat& picture, const cv::Matx33d& homography,
                      cv::Size size = {540, 960}, uint64_t noiseSeed = 1) {
    cv::Mat frame(size, picture.type(), cv::Scalar(110, 118, 112));
    cv::warpPerspective(picture, frame, cv::Mat(homography), size, cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    cv::Mat noise(size, picture.type());
    cv::RNG(noiseSeed).fill(noise, cv::RNG::NORMAL, 0, 2);
    frame += noise;
    return frame;
}

// The homography that puts a picture of `pixels` on the quadrilateral `corners`
// (top-left, top-right, bottom-right, bottom-left).
inline cv::Matx33d OntoQuad(cv::Size pixels, const std::vector<cv::Point2f>& corners) {
    const std::vector<cv::Point2f> from{{0, 0},
                                        {float(pixels.width), 0},
                                        {float(pixels.width), float(pixels.height)},
                                        {0, float(pixels.height)}};
    return cv::Matx33d(cv::getPerspectiveTransform(from, corners));
}

}  // namespace vztest
