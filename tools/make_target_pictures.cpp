// Writes the printed pictures of the slope, one per display: 1024 x 1024 PNGs
// full of corners and blobs (polygons, circles, hatching, small marks), each
// with a large display number and a border, so that a feature detector (ORB,
// AKAZE) finds them in a camera picture and tells them apart. Every picture
// has its own seed and palette, so the output is the same on every run.
//
//     make_target_pictures --out examples/slope/targets --count 6
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "common/slope_targets.h"
#include "common/text_painter.h"

namespace {

using slopetools::PICTURE_PIXELS;

class Painter {
  public:
    Painter(int display) : _rng(uint32_t(7919 * display + 17)), _hue(float((display * 67) % 180)) {}

    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(_rng); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(_rng); }

    // A colour near the picture's hue or its complement, saturated and varied
    // in brightness, so neighbouring shapes differ in grey level too.
    cv::Scalar Colour() {
        const float h =
            std::fmod(_hue + (Int(0, 2) == 0 ? 90.0f : 0.0f) + Uniform(-20, 20) + 180.0f, 180.0f);
        cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(h, Uniform(120, 255), Uniform(40, 255)));
        cv::Mat bgr;
        cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
        const cv::Vec3b c = bgr.at<cv::Vec3b>(0, 0);
        return {double(c[0]), double(c[1]), double(c[2]), 255};
    }
    cv::Point Point(int margin) {
        return {Int(margin, PICTURE_PIXELS - margin), Int(margin, PICTURE_PIXELS - margin)};
    }

    float hue() const { return _hue; }

  private:
    std::mt19937 _rng;
    float _hue;
};

void Polygon(cv::Mat& img, Painter& p) {
    const cv::Point centre = p.Point(60);
    const float radius = p.Uniform(50, 200);
    const int corners = p.Int(3, 7);
    std::vector<cv::Point> pts;
    const float start = p.Uniform(0, 6.283f);
    for (int i = 0; i < corners; ++i) {
        // Uneven angles and radii: sharp, irregular corners detect well.
        const float a = start + 6.283f * (i + p.Uniform(-0.3f, 0.3f)) / corners;
        const float r = radius * p.Uniform(0.45f, 1.0f);
        pts.emplace_back(centre.x + int(r * std::cos(a)), centre.y + int(r * std::sin(a)));
    }
    cv::fillPoly(img, std::vector<std::vector<cv::Point>>{pts}, p.Colour(), cv::LINE_AA);
    if (p.Int(0, 2) == 0)
        cv::polylines(img, pts, true, {20, 20, 20, 255}, p.Int(3, 8), cv::LINE_AA);
}

void Circle(cv::Mat& img, Painter& p) {
    const cv::Point c = p.Point(40);
    const int r = p.Int(14, 90);
    if (p.Int(0, 1) == 0)
        cv::circle(img, c, r, p.Colour(), cv::FILLED, cv::LINE_AA);
    else
        cv::circle(img, c, r, p.Colour(), p.Int(6, 16), cv::LINE_AA);
}

// Parallel lines clipped to a rotated rectangle.
void Hatch(cv::Mat& img, Painter& p) {
    cv::Mat mask = cv::Mat::zeros(img.size(), CV_8U);
    const cv::RotatedRect area(p.Point(150), cv::Size2f(p.Uniform(140, 300), p.Uniform(100, 240)),
                               p.Uniform(0, 180));
    cv::Point2f corners[4];
    area.points(corners);
    std::vector<cv::Point> poly(corners, corners + 4);
    cv::fillConvexPoly(mask, poly, 255);
    cv::Mat lines = img.clone();
    const float angle = p.Uniform(0, 3.1416f);
    const int spacing = p.Int(10, 20);
    const cv::Scalar colour = p.Int(0, 1) ? cv::Scalar(15, 15, 15, 255) : p.Colour();
    const cv::Point2f dir(std::cos(angle), std::sin(angle)), normal(-dir.y, dir.x);
    for (int k = -PICTURE_PIXELS; k < PICTURE_PIXELS * 2; k += spacing) {
        const cv::Point2f o = cv::Point2f(PICTURE_PIXELS / 2.0f, PICTURE_PIXELS / 2.0f) +
                              normal * float(k - PICTURE_PIXELS / 2);
        cv::line(lines, o - dir * 2000.0f, o + dir * 2000.0f, colour, std::max(3, spacing / 3),
                 cv::LINE_AA);
    }
    lines.copyTo(img, mask);
    cv::polylines(img, poly, true, {20, 20, 20, 255}, 4, cv::LINE_AA);
}

void Marks(cv::Mat& img, Painter& p) {
    for (int i = 0; i < 70; ++i) {
        const cv::Point c = p.Point(70);
        const int s = p.Int(6, 18);
        const cv::Scalar colour =
            p.Int(0, 1) ? cv::Scalar(10, 10, 10, 255) : cv::Scalar(245, 245, 245, 255);
        if (p.Int(0, 1))
            cv::rectangle(img, c - cv::Point(s, s), c + cv::Point(s, s), colour, cv::FILLED);
        else
            cv::drawMarker(img, c, colour, p.Int(0, 1) ? cv::MARKER_CROSS : cv::MARKER_TILTED_CROSS,
                           2 * s, 4);
    }
}

cv::Mat Picture(int display, const slopetools::TextPainter& bold) {
    Painter p(display);
    cv::Mat img(PICTURE_PIXELS, PICTURE_PIXELS, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // A light, flat ground of the picture's own hue.
    cv::Mat ground(1, 1, CV_8UC3, cv::Scalar(p.hue(), 50, 235)), groundBgr;
    cv::cvtColor(ground, groundBgr, cv::COLOR_HSV2BGR);
    const cv::Vec3b g = groundBgr.at<cv::Vec3b>(0, 0);
    img.setTo(cv::Scalar(g[0], g[1], g[2], 255));

    for (int i = 0; i < 16; ++i) Polygon(img, p);
    for (int i = 0; i < 4; ++i) Hatch(img, p);
    for (int i = 0; i < 26; ++i) Circle(img, p);
    for (int i = 0; i < 10; ++i) Polygon(img, p);
    Marks(img, p);

    // The display number on a white disc, off centre by a per-picture amount.
    const cv::Point centre(PICTURE_PIXELS / 2 + p.Int(-90, 90),
                           PICTURE_PIXELS / 2 + p.Int(-90, 90));
    cv::circle(img, centre, 210, {255, 255, 255, 255}, cv::FILLED, cv::LINE_AA);
    cv::circle(img, centre, 210, {15, 15, 15, 255}, 14, cv::LINE_AA);
    bold.DrawCentred(img, std::to_string(display), 330, cv::Point2f(centre) + cv::Point2f(0, 8),
                     {15, 15, 15, 255});

    // Border: black frame, white line, and a corner block that breaks the
    // picture's symmetry, so its orientation is never ambiguous.
    const int n = PICTURE_PIXELS;
    cv::rectangle(img, {0, 0}, {n - 1, n - 1}, {15, 15, 15, 255}, 56);
    cv::rectangle(img, {40, 40}, {n - 41, n - 41}, {250, 250, 250, 255}, 10);
    cv::rectangle(img, {0, 0}, {150, 150}, {15, 15, 15, 255}, cv::FILLED);
    cv::rectangle(img, {36, 36}, {114, 114}, {250, 250, 250, 255}, cv::FILLED);
    bold.DrawCentred(img, slopetools::TargetName(display), 30, {float(n) / 2, float(n) - 14},
                     {250, 250, 250, 255});
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the printed pictures of the slope's displays."};
    std::string out;
    int count = 6;
    app.add_option("--out", out, "folder for the PNG files")->required();
    app.add_option("--count", count, "number of displays")->check(CLI::Range(1, 99));
    CLI11_PARSE(app, argc, argv);

    try {
        std::filesystem::create_directories(out);
        const slopetools::TextPainter bold(slopetools::BoldFontFile());
        for (int d = 1; d <= count; ++d) {
            cv::Mat bgr;
            cv::cvtColor(Picture(d, bold), bgr, cv::COLOR_BGRA2BGR);
            const std::string path =
                (std::filesystem::path(out) / (slopetools::TargetName(d) + ".png")).string();
            if (!cv::imwrite(path, bgr, {cv::IMWRITE_PNG_COMPRESSION, 9}))
                throw std::runtime_error(path + ": cannot write the picture");
            std::cout << path << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "make_target_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
