// Writes the four printed pictures of the motion-container example,
// "ImageTarget0.png" to "ImageTarget3.png": 1024 x 1024 PNGs tiled with
// rotated triangles, bars and letters in strong contrast, so that a feature
// detector (ORB, AKAZE) finds many corners and tells the pictures apart, with
// the target number large on a disc and a border whose notched corner breaks
// the symmetry. Every picture has its own seed and hue: the same files come
// out on every run.
//
//     make_container_pictures --out examples/containers/targets
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "common/text_painter.h"

namespace {

constexpr int PIXELS = 1024;
constexpr int TILES = 12;  // per side
constexpr int TARGETS = 4;

class Tiler {
  public:
    explicit Tiler(int target) : _rng(uint32_t(104729 * (target + 1) + 3)), _hue(45.0f * target) {}
    double Real(double a, double b) { return std::uniform_real_distribution<double>(a, b)(_rng); }
    int Whole(int a, int b) { return std::uniform_int_distribution<int>(a, b)(_rng); }
    // Dark or light shades of the picture's hue, never mid grey, so that
    // every shape stands out against its neighbours.
    cv::Scalar Shade() {
        const bool light = Whole(0, 1) == 1;
        cv::Mat hsv(1, 1, CV_8UC3,
                    cv::Scalar(std::fmod(_hue + Real(-25, 25) + 180, 180), Real(90, 255),
                               light ? Real(200, 255) : Real(20, 90)));
        cv::Mat bgr;
        cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
        const cv::Vec3b c = bgr.at<cv::Vec3b>(0, 0);
        return {double(c[0]), double(c[1]), double(c[2]), 255};
    }

  private:
    std::mt19937 _rng;
    float _hue;
};

// One tile: a shape turned by a random angle about the tile's centre.
void Tile(cv::Mat& img, Tiler& t, cv::Point2d centre, double size) {
    const double angle = t.Real(0, 2 * M_PI);
    auto turned = [&](double x, double y) {
        return cv::Point(int(centre.x + x * std::cos(angle) - y * std::sin(angle)),
                         int(centre.y + x * std::sin(angle) + y * std::cos(angle)));
    };
    const double r = size * t.Real(0.3, 0.48);
    switch (t.Whole(0, 2)) {
        case 0: {  // a triangle
            std::vector<cv::Point> pts{turned(0, -r), turned(r, r * 0.8), turned(-r * 0.7, r)};
            cv::fillConvexPoly(img, pts, t.Shade(), cv::LINE_AA);
            break;
        }
        case 1: {  // a bar with a notch
            std::vector<cv::Point> pts{turned(-r, -r / 3), turned(r, -r / 3), turned(r, r / 3),
                                       turned(0, 0), turned(-r, r / 3)};
            cv::fillPoly(img, std::vector<std::vector<cv::Point>>{pts}, t.Shade(), cv::LINE_AA);
            break;
        }
        default: {  // a letter
            const std::string letter(1, char('A' + t.Whole(0, 25)));
            cv::putText(img, letter, turned(-r * 0.6, r * 0.6), cv::FONT_HERSHEY_DUPLEX,
                        size / 34.0, t.Shade(), int(std::max(2.0, size / 14)), cv::LINE_AA);
        }
    }
}

cv::Mat Picture(int target, const slopetools::TextPainter& bold) {
    Tiler t(target);
    cv::Mat img(PIXELS, PIXELS, CV_8UC4, t.Shade());
    const double tile = double(PIXELS) / TILES;
    for (int pass = 0; pass < 2; ++pass)  // a second, offset layer overlaps the first
        for (int y = 0; y < TILES; ++y)
            for (int x = 0; x < TILES; ++x)
                Tile(img, t, {(x + 0.5 + pass * 0.5) * tile, (y + 0.5 + pass * 0.5) * tile}, tile);

    const cv::Point centre(PIXELS / 2 + t.Whole(-120, 120), PIXELS / 2 + t.Whole(-120, 120));
    cv::circle(img, centre, 190, {250, 250, 250, 255}, cv::FILLED, cv::LINE_AA);
    cv::circle(img, centre, 190, {15, 15, 15, 255}, 12, cv::LINE_AA);
    bold.DrawCentred(img, std::to_string(target), 300, cv::Point2f(centre) + cv::Point2f(0, 8),
                     {15, 15, 15, 255});

    cv::rectangle(img, {0, 0}, {PIXELS - 1, PIXELS - 1}, {15, 15, 15, 255}, 48);
    cv::rectangle(img, {PIXELS - 170, PIXELS - 170}, {PIXELS - 1, PIXELS - 1}, {15, 15, 15, 255},
                  cv::FILLED);
    cv::circle(img, {PIXELS - 85, PIXELS - 85}, 45, {250, 250, 250, 255}, cv::FILLED, cv::LINE_AA);
    bold.DrawCentred(img, "ImageTarget" + std::to_string(target), 28, {float(PIXELS) / 2, 14},
                     {250, 250, 250, 255});
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the printed pictures of the motion-container example."};
    std::string out;
    app.add_option("--out", out, "folder for the PNG files")->required();
    CLI11_PARSE(app, argc, argv);
    try {
        std::filesystem::create_directories(out);
        const slopetools::TextPainter bold(slopetools::BoldFontFile());
        for (int target = 0; target < TARGETS; ++target) {
            cv::Mat bgr;
            cv::cvtColor(Picture(target, bold), bgr, cv::COLOR_BGRA2BGR);
            const std::string path =
                (std::filesystem::path(out) / ("ImageTarget" + std::to_string(target) + ".png"))
                    .string();
            if (!cv::imwrite(path, bgr, {cv::IMWRITE_PNG_COMPRESSION, 9}))
                throw std::runtime_error(path + ": cannot write the picture");
            std::cout << path << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "make_container_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
