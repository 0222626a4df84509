// Writes the facade example's pictures: the printed facade (a brick building
// front of three floors: a cornice, nine windows with frames, sills and
// curtains, a stone ledge, a shop sign, a door, shop windows and small signs),
// rich in corners so that a feature detector finds it in a camera picture, and
// the bubble sprite of the burst effects (a soft ring with a highlight, on
// transparent ground) and the hanging sign's board. Seeded: the same files come out on every run.
//
//     make_facade_art --targets examples/facade/targets --textures examples/facade/textures
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "common/drawing.h"
#include "common/facade_layout.h"
#include "common/text_painter.h"

namespace {

using namespace facadetools;
using slopetools::TextPainter;

constexpr int W = PICTURE_PIXELS_X, H = PICTURE_PIXELS_Y;
const cv::Scalar MORTAR(150, 165, 175, 255);
const cv::Scalar STONE(185, 205, 215, 255);
const cv::Scalar DARK(40, 36, 34, 255);
const cv::Scalar FRAME(245, 245, 240, 255);

class Random {
  public:
    explicit Random(uint32_t seed) : _rng(seed) {}
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(_rng); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(_rng); }

  private:
    std::mt19937 _rng;
};

cv::Rect Rect(const Box& b) {
    return {b.x, b.y, b.w, b.h};
}

// Bricks in running bond, each its own shade of red-brown, with a few dark
// and light ones: every brick corner is a feature.
void Bricks(cv::Mat& img, Random& r) {
    img.setTo(MORTAR);
    const int bw = 64, bh = 24, joint = 4;
    for (int row = 0; row * bh < H; ++row) {
        const int offset = (row % 2) * bw / 2;
        for (int x = -offset; x < W; x += bw) {
            const float shade = r.Uniform(0.75f, 1.15f);
            cv::Scalar c(50 * shade, 70 * shade, 150 * shade, 255);
            const int odd = r.Int(0, 14);
            if (odd == 0) c = {35, 40, 70, 255};
            if (odd == 1) c = {110, 140, 190, 255};
            cv::rectangle(img, {x + joint / 2, row * bh + joint / 2},
                          {x + bw - joint / 2 - 1, (row + 1) * bh - joint / 2 - 1}, c, cv::FILLED);
            // Wear: a few small chips and specks.
            for (int k = r.Int(0, 2); k > 0; --k) {
                const cv::Point p(x + r.Int(6, bw - 6), row * bh + r.Int(5, bh - 5));
                cv::circle(img, p, r.Int(1, 3), c * 0.6, cv::FILLED, cv::LINE_AA);
            }
        }
    }
}

void Window(cv::Mat& img, Random& r, int cx, int top) {
    const cv::Rect w(cx - WINDOW_WIDTH / 2, top, WINDOW_WIDTH, WINDOW_HEIGHT);
    // Stone surround with a keystone, and a sill that sticks out.
    cv::rectangle(img, {w.x - 22, w.y - 22}, {w.x + w.width + 21, w.y + w.height + 6}, STONE,
                  cv::FILLED);
    std::vector<cv::Point> key = {
        {cx - 22, w.y - 34}, {cx + 22, w.y - 34}, {cx + 14, w.y + 4}, {cx - 14, w.y + 4}};
    cv::fillConvexPoly(img, key, {160, 180, 195, 255}, cv::LINE_AA);
    cv::rectangle(img, {w.x - 34, w.y + w.height + 4}, {w.x + w.width + 33, w.y + w.height + 22},
                  {170, 190, 200, 255}, cv::FILLED);
    cv::line(img, {w.x - 34, w.y + w.height + 22}, {w.x + w.width + 33, w.y + w.height + 22}, DARK,
             3);
    // Glass: a dark sky reflection, a curtain on one side or both.
    cv::rectangle(img, w, FRAME, cv::FILLED);
    const cv::Rect glass(w.x + 12, w.y + 12, w.width - 24, w.height - 24);
    const cv::Scalar sky(r.Uniform(90, 130), r.Uniform(70, 90), r.Uniform(40, 60), 255);
    cv::rectangle(img, glass, sky, cv::FILLED);
    cv::line(img, {glass.x + 20, glass.y + glass.height - 10},
             {glass.x + glass.width - 10, glass.y + 30}, sky + cv::Scalar(45, 45, 45, 0), 10,
             cv::LINE_AA);
    const cv::Scalar curtain(r.Uniform(40, 200), r.Uniform(40, 200), r.Uniform(120, 230), 255);
    const int sides = r.Int(0, 2);
    for (int s = 0; s < 2; ++s) {
        if (sides != 2 && sides != s) continue;
        const int x0 = s == 0 ? glass.x : glass.x + glass.width - 46;
        cv::rectangle(img, {x0, glass.y}, {x0 + 45, glass.y + glass.height - 1}, curtain,
                      cv::FILLED);
        for (int f = 8; f < 45; f += 12)
            cv::line(img, {x0 + f, glass.y}, {x0 + f, glass.y + glass.height - 1}, curtain * 0.7,
                     3);
    }
    // Muntins: a cross and a transom.
    cv::line(img, {cx, glass.y}, {cx, glass.y + glass.height}, FRAME, 10);
    cv::line(img, {glass.x, glass.y + glass.height / 3},
             {glass.x + glass.width, glass.y + glass.height / 3}, FRAME, 10);
    cv::rectangle(img, w, DARK, 3);
}

void Cornice(cv::Mat& img) {
    cv::rectangle(img, {0, 0}, {W - 1, CORNICE_BOTTOM}, {70, 80, 90, 255}, cv::FILLED);
    cv::rectangle(img, {0, 60}, {W - 1, 80}, STONE, cv::FILLED);
    for (int x = 8; x < W; x += 32) cv::rectangle(img, {x, 82}, {x + 16, 100}, STONE, cv::FILLED);
    cv::line(img, {0, CORNICE_BOTTOM}, {W - 1, CORNICE_BOTTOM}, DARK, 4);
    // Roof tiles above the cornice.
    for (int x = 0; x < W; x += 40)
        cv::ellipse(img, {x + 20, 30}, {20, 26}, 0, 0, 180, {40, 50, 110, 255}, 4, cv::LINE_AA);
}

void GroundFloor(cv::Mat& img, Random& r, const TextPainter& bold, const TextPainter& regular) {
    // The ledge (string course) the cat walks along.
    cv::rectangle(img, {0, LEDGE_TOP}, {W - 1, LEDGE_BOTTOM}, STONE, cv::FILLED);
    cv::line(img, {0, LEDGE_BOTTOM}, {W - 1, LEDGE_BOTTOM}, DARK, 4);
    for (int x = 0; x < W; x += 128) cv::line(img, {x, LEDGE_TOP}, {x, LEDGE_BOTTOM}, MORTAR, 2);
    // The shop sign band.
    cv::rectangle(img, {40, SIGN_TOP}, {W - 41, SIGN_BOTTOM}, {60, 90, 20, 255}, cv::FILLED);
    cv::rectangle(img, {40, SIGN_TOP}, {W - 41, SIGN_BOTTOM}, {80, 200, 230, 255}, 5);
    bold.DrawCentred(img, "VURUZ  BAKERY", 52, {W / 2.0f, (SIGN_TOP + SIGN_BOTTOM) / 2.0f + 4},
                     {90, 215, 245, 255});
    // Shop windows under striped awnings, with loaves and a price card.
    for (const Box& b : SHOP_WINDOWS) {
        const cv::Rect w = Rect(b);
        for (int i = 0; i * 30 < w.width + 20; ++i)
            cv::rectangle(img, {w.x - 10 + i * 30, w.y - 40}, {w.x + 19 + i * 30, w.y - 6},
                          i % 2 ? cv::Scalar(245, 245, 245, 255) : cv::Scalar(60, 60, 200, 255),
                          cv::FILLED);
        cv::rectangle(img, w, {70, 60, 50, 255}, cv::FILLED);
        cv::rectangle(img, w, FRAME, 10);
        for (int k = 0; k < 5; ++k) {
            const cv::Point c(w.x + 40 + k * 48, w.y + w.height - 50 - r.Int(0, 30));
            cv::ellipse(img, c, {22, 14}, r.Uniform(-20, 20), 0, 360, {60, 140, 210, 255},
                        cv::FILLED, cv::LINE_AA);
            cv::line(img, c - cv::Point(10, 4), c + cv::Point(2, -10), {40, 100, 160, 255}, 3);
        }
        // The price card, away from the house number beside the door.
        const int card = b.x < DOOR.x ? w.x + 20 : w.x + w.width - 110;
        cv::rectangle(img, {card, w.y + 20}, {card + 90, w.y + 70}, {240, 250, 250, 255},
                      cv::FILLED);
        regular.DrawCentred(img, "2.40", 30, {card + 45.0f, w.y + 46.0f}, DARK);
    }
    // The door: panels, a fanlight, a knob, and the house number beside it.
    const cv::Rect d = Rect(DOOR);
    cv::rectangle(img, {d.x - 20, d.y - 20}, {d.x + d.width + 19, d.y + d.height}, STONE,
                  cv::FILLED);
    cv::rectangle(img, d, {80, 50, 30, 255}, cv::FILLED);
    cv::rectangle(img, {d.x + 10, d.y + 10}, {d.x + d.width - 11, d.y + 60}, {140, 110, 60, 255},
                  cv::FILLED);
    for (int k = 1; k < 6; ++k)
        cv::line(img, {d.x + 10 + k * 33, d.y + 10}, {d.x + d.width / 2, d.y + 60}, FRAME, 3);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            cv::rectangle(img, {d.x + 22 + col * 94, d.y + 80 + row * 105},
                          {d.x + 104 + col * 94, d.y + 170 + row * 105}, {50, 30, 20, 255}, 5);
    cv::circle(img, {d.x + d.width - 24, d.y + 175}, 8, {60, 200, 230, 255}, cv::FILLED,
               cv::LINE_AA);
    cv::rectangle(img, {d.x + d.width + 34, d.y + 30}, {d.x + d.width + 94, d.y + 90},
                  {200, 80, 30, 255}, cv::FILLED);
    bold.DrawCentred(img, "12", 40, {d.x + d.width + 64.0f, d.y + 62.0f}, FRAME);
    // A round projecting sign with a loaf, and a lamp.
    cv::line(img, {30, 1010}, {70, 1010}, DARK, 6);
    cv::circle(img, {50, 1070}, 40, {40, 180, 230, 255}, cv::FILLED, cv::LINE_AA);
    cv::circle(img, {50, 1070}, 40, DARK, 4, cv::LINE_AA);
    cv::ellipse(img, {50, 1070}, {22, 13}, -20, 0, 360, {30, 90, 160, 255}, cv::FILLED,
                cv::LINE_AA);
    cv::line(img, {W - 60, 990}, {W - 60, 1050}, DARK, 5);
    cv::circle(img, {W - 60, 1060}, 16, {160, 240, 255, 255}, cv::FILLED, cv::LINE_AA);
    // The pavement edge.
    cv::rectangle(img, {0, H - 22}, {W - 1, H - 1}, {110, 115, 120, 255}, cv::FILLED);
}

// A plaque beside a window and posters, which break the symmetry of the
// window grid so that the picture's pose is never ambiguous.
void Signs(cv::Mat& img, const TextPainter& bold, const TextPainter& regular) {
    cv::rectangle(img, {40, 470}, {120, 500}, {30, 30, 30, 255}, cv::FILLED);
    regular.DrawCentred(img, "RUE 7", 20, {80, 486}, FRAME);
    cv::rectangle(img, {912, 170}, {1000, 290}, {40, 160, 240, 255}, cv::FILLED);
    bold.DrawCentred(img, "OPEN\n8-18", 26, {956, 230}, DARK);
    cv::circle(img, {84, 300}, 30, {200, 200, 60, 255}, cv::FILLED, cv::LINE_AA);
    cv::drawMarker(img, {84, 300}, DARK, cv::MARKER_STAR, 40, 4);
}

cv::Mat Facade(const TextPainter& bold, const TextPainter& regular) {
    Random r(20201024);
    cv::Mat img(H, W, CV_8UC4);
    Bricks(img, r);
    Cornice(img);
    for (int cx : WINDOW_COLUMNS) {
        Window(img, r, cx, UPPER_WINDOW_TOP);
        Window(img, r, cx, MIDDLE_WINDOW_TOP);
    }
    GroundFloor(img, r, bold, regular);
    Signs(img, bold, regular);
    return img;
}

// A soap bubble seen against the light: a thin bright rim, a faint fill and
// a highlight, on transparent ground (the particles add it over the picture).
cv::Mat Bubble() {
    const int n = 128;
    cv::Mat img(n, n, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const cv::Point2f c(n / 2.0f, n / 2.0f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = float(cv::norm(cv::Point2f(float(x), float(y)) - c)) / (n * 0.46f);
            if (d > 1.05f) continue;
            const float rim = std::exp(-std::pow((d - 0.93f) / 0.07f, 2.0f));
            const float fill = d < 1 ? 0.12f * d * d : 0;
            const float hl =
                std::exp(-(std::pow(x - n * 0.34f, 2.0f) + std::pow(y - n * 0.32f, 2.0f)) /
                         (2 * 9.0f * 9.0f));
            const float a = std::min(1.0f, rim + fill + hl);
            // A hint of interference colours round the rim.
            const float hue = std::atan2(y - c.y, x - c.x);
            const float b = 0.8f + 0.2f * std::sin(hue * 2),
                        g = 0.85f + 0.15f * std::sin(hue * 2 + 2),
                        red = 0.8f + 0.2f * std::sin(hue * 2 + 4);
            img.at<cv::Vec4b>(y, x) = {
                cv::saturate_cast<uint8_t>(255 * b * a), cv::saturate_cast<uint8_t>(255 * g * a),
                cv::saturate_cast<uint8_t>(255 * red * a), cv::saturate_cast<uint8_t>(255 * a)};
        }
    return img;
}

// The hanging sign's board: cream, a dark frame, a loaf and two words.
cv::Mat SignBoard(const TextPainter& bold) {
    cv::Mat img(256, 512, CV_8UC3, cv::Scalar(200, 235, 245));
    cv::rectangle(img, {0, 0}, {511, 255}, {30, 60, 90}, 16);
    cv::ellipse(img, {110, 128}, {70, 42}, -15, 0, 360, {40, 120, 200}, cv::FILLED, cv::LINE_AA);
    for (int k = -1; k <= 1; ++k)
        cv::line(img, {110 + k * 28 - 12, 110}, {110 + k * 28 + 10, 146}, {30, 80, 150}, 6,
                 cv::LINE_AA);
    cv::Mat bgra;
    cv::cvtColor(img, bgra, cv::COLOR_BGR2BGRA);
    bold.DrawCentred(bgra, "FRESH\nBREAD", 70, {340, 128}, {30, 60, 90, 255});
    cv::cvtColor(bgra, img, cv::COLOR_BGRA2BGR);
    return img;
}

void Write(const std::filesystem::path& path, const cv::Mat& img) {
    std::filesystem::create_directories(path.parent_path());
    if (!cv::imwrite(path.string(), img, {cv::IMWRITE_PNG_COMPRESSION, 9}))
        throw std::runtime_error(path.string() + ": cannot write the picture");
    std::cout << path.string() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the facade example's printed picture, bubble sprite and sign board."};
    std::string targets, textures;
    app.add_option("--targets", targets, "folder for the printed picture")->required();
    app.add_option("--textures", textures, "folder for the bubble sprite and the sign board")
        ->required();
    CLI11_PARSE(app, argc, argv);
    try {
        const TextPainter bold(slopetools::BoldFontFile()), regular;
        cv::Mat bgr;
        cv::cvtColor(Facade(bold, regular), bgr, cv::COLOR_BGRA2BGR);
        Write(std::filesystem::path(targets) / (std::string(TARGET_NAME) + ".png"), bgr);
        Write(std::filesystem::path(textures) / "bubble.png", Bubble());
        Write(std::filesystem::path(textures) / "sign.png", SignBoard(bold));
    } catch (const std::exception& e) {
        std::cerr << "make_facade_art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
