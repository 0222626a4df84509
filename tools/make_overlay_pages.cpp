// Writes the artwork of the onboarding overlay: the background, the first
// page, three pages that each carry an animated line of text, the last page and
// its button. Pages are transparent PNGs of the canvas's shape (9:16) with
// white text in the engine's font; the overlay fades them through their alpha.
//
//     make_overlay_pages --out examples/slope/ui
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/drawing.h"
#include "common/text_painter.h"

namespace {

using slopetools::FillMask;
using slopetools::TextPainter;

constexpr int W = 720, H = 1280;
const cv::Scalar WHITE(255, 255, 255, 255);
const cv::Scalar SOFT_WHITE(235, 235, 235, 200);
const cv::Scalar ACCENT(63, 210, 255, 255);  // warm yellow (BGR)
const cv::Scalar INK(40, 22, 26, 255);

struct Fonts {
    TextPainter regular;
    TextPainter bold{slopetools::BoldFontFile()};
};

cv::Mat Blank(int w = W, int h = H) {
    return cv::Mat(h, w, CV_8UC4, cv::Scalar(0, 0, 0, 0));
}
cv::Mat Mask() {
    return cv::Mat::zeros(H, W, CV_8U);
}

// The slope with its numbered displays, rising to the right.
void DrawSlope(cv::Mat& img, const Fonts& f, float y) {
    cv::Mat m = Mask();
    const cv::Point a(110, int(y + 170)), b(610, int(y + 10));
    cv::line(m, a, b, 255, 8, cv::LINE_AA);
    FillMask(img, m, SOFT_WHITE);
    for (int i = 0; i < 6; ++i) {
        const float t = (i + 0.5f) / 6.0f;
        const cv::Point2f p =
            cv::Point2f(a) + (cv::Point2f(b) - cv::Point2f(a)) * t - cv::Point2f(0, 50);
        cv::Mat box = Mask();
        cv::rectangle(box, cv::Rect(int(p.x) - 28, int(p.y) - 28, 56, 56), 255, cv::FILLED,
                      cv::LINE_AA);
        FillMask(img, box, i == 0 ? ACCENT : WHITE);
        f.bold.DrawCentred(img, std::to_string(i + 1), 34, p, INK);
    }
}

// A printed picture with rays: something is about to appear on it.
void DrawPicture(cv::Mat& img, const Fonts& f, float y) {
    const cv::Point2f c(W / 2.0f, y + 100);
    cv::Mat m = Mask();
    cv::rectangle(m, cv::Rect(int(c.x) - 90, int(c.y) - 90, 180, 180), 255, 10, cv::LINE_AA);
    for (int i = 0; i < 12; ++i) {
        const float a = float(CV_PI) * 2 * i / 12;
        const cv::Point2f d(std::cos(a), std::sin(a));
        cv::line(m, c + d * 150.0f, c + d * 185.0f, 255, 8, cv::LINE_AA);
    }
    FillMask(img, m, WHITE);
    f.bold.DrawCentred(img, "1", 120, c, ACCENT);
}

// A phone held up to a picture.
void DrawPhone(cv::Mat& img, const Fonts& f, float y) {
    cv::Mat m = Mask();
    slopetools::StrokeRoundedRect(img, cv::Rect(140, int(y), 140, 230), 22, WHITE, 10);
    cv::circle(m, cv::Point(210, int(y) + 205), 9, 255, cv::FILLED, cv::LINE_AA);
    for (int x = 300; x < 440; x += 28)
        cv::line(m, {x, int(y) + 115}, {x + 14, int(y) + 115}, 255, 6, cv::LINE_AA);
    cv::rectangle(m, cv::Rect(460, int(y) + 25, 150, 150), 255, 10, cv::LINE_AA);
    FillMask(img, m, WHITE);
    f.bold.DrawCentred(img, "2", 90, {535, y + 100}, ACCENT);
}

// Chevrons up the slope: walk on.
void DrawSteps(cv::Mat& img, const Fonts&, float y) {
    for (int i = 0; i < 3; ++i) {
        cv::Mat m = Mask();
        const cv::Point c(220 + 140 * i, int(y + 150 - 50 * i));
        const std::vector<cv::Point> pts = {c + cv::Point(-50, 40), c + cv::Point(0, -30),
                                            c + cv::Point(50, 40)};
        cv::polylines(m, pts, false, 255, 18, cv::LINE_AA);
        FillMask(img, m, i == 2 ? ACCENT : WHITE);
    }
}

using Illustration = std::function<void(cv::Mat&, const Fonts&, float)>;

// A page over the background: a step counter, a title, a short text, an
// illustration, and the hint to tap. Row 900 to 1010 stays free for the
// page's animated line of text, which is a picture of its own.
cv::Mat Page(const Fonts& f, const std::string& counter, const std::string& title,
             const std::string& body, const Illustration& illustration, bool tapHint = true) {
    cv::Mat img = Blank();
    if (!counter.empty()) f.bold.DrawCentred(img, counter, 30, {W / 2.0f, 200}, ACCENT);
    f.bold.DrawCentred(img, title, 62, {W / 2.0f, 290}, WHITE);
    f.regular.DrawCentred(img, body, 34, {W / 2.0f, 450}, WHITE);
    illustration(img, f, 600);
    if (tapHint) f.regular.DrawCentred(img, "Tap to continue", 30, {W / 2.0f, 1160}, SOFT_WHITE);
    return img;
}

cv::Mat Background() {
    cv::Mat img = Blank();
    for (int y = 0; y < H; ++y) {
        const float t = float(y) / H;
        const cv::Scalar c(90 - 60 * t, 30 - 18 * t, 60 - 40 * t, 232);
        img.row(y).setTo(c);
    }
    // Faint rising lines, a hint of the slope.
    cv::Mat m = Mask();
    for (int k = 0; k < 9; ++k)
        cv::line(m, {-40, 300 + 140 * k}, {W + 40, 40 + 140 * k}, 255, 2, cv::LINE_AA);
    FillMask(img, m, cv::Scalar(255, 200, 220, 40));
    return img;
}

// The last page: no background behind it, so it brings its own panel. The
// button sits on it as a picture of its own, at rows 820 to 940.
cv::Mat LastPage(const Fonts& f) {
    cv::Mat img = Blank();
    slopetools::FillRoundedRect(img, cv::Rect(60, 330, 600, 660), 40, cv::Scalar(45, 20, 30, 215));
    slopetools::StrokeRoundedRect(img, cv::Rect(60, 330, 600, 660), 40, ACCENT, 6);
    cv::Mat m = Mask();
    cv::circle(m, cv::Point(W / 2, 470), 70, 255, 10, cv::LINE_AA);
    cv::polylines(m, std::vector<cv::Point>{{W / 2 - 35, 470}, {W / 2 - 8, 500}, {W / 2 + 40, 440}},
                  false, 255, 12, cv::LINE_AA);
    FillMask(img, m, ACCENT);
    f.bold.DrawCentred(img, "Ready", 58, {W / 2.0f, 610}, WHITE);
    f.regular.DrawCentred(img, "Walk up the slope and point\nyour phone at picture 1.", 32,
                          {W / 2.0f, 720}, WHITE);
    return img;
}

cv::Mat Button(const Fonts& f) {
    cv::Mat img = Blank(440, 120);
    slopetools::FillRoundedRect(img, cv::Rect(0, 0, 440, 120), 60, ACCENT);
    f.bold.DrawCentred(img, "Show the intro again", 32, {220, 60}, INK);
    return img;
}

// The animated line of a page: accent text on a thin bar.
cv::Mat TextLine(const Fonts& f, const std::string& text) {
    cv::Mat img = Blank(640, 110);
    slopetools::FillRoundedRect(img, cv::Rect(20, 92, 600, 8), 4, ACCENT);
    f.bold.DrawCentred(img, text, 40, {320, 48}, ACCENT);
    return img;
}

void Write(const std::filesystem::path& folder, const std::string& name, const cv::Mat& img) {
    const std::string path = (folder / name).string();
    if (!cv::imwrite(path, img, {cv::IMWRITE_PNG_COMPRESSION, 9}))
        throw std::runtime_error(path + ": cannot write the picture");
    std::cout << path << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the artwork of the onboarding overlay."};
    std::string out;
    app.add_option("--out", out, "folder for the PNG files")->required();
    CLI11_PARSE(app, argc, argv);
    try {
        const std::filesystem::path folder(out);
        std::filesystem::create_directories(folder);
        const Fonts f;
        Write(folder, "bg.png", Background());
        Write(folder, "page_two.png",
              Page(f, "", "VURUZ",
                   "An AR walk up the slope.\nPictures along the way\ncome to life.", DrawSlope));
        Write(folder, "page_three_one.png",
              Page(f, "1 / 3", "The pictures", "Six numbered pictures stand\nalong the walkway.",
                   DrawPicture));
        Write(folder, "page_three_two.png",
              Page(f, "2 / 3", "Hold it up", "Point your phone at a picture\nand keep it in view.",
                   DrawPhone));
        Write(
            folder, "page_three_three.png",
            Page(f, "3 / 3", "Walk on",
                 "Each picture brings its own\nscene. Scenes replay\nwhile you watch.", DrawSteps));
        Write(folder, "page_four.png", LastPage(f));
        Write(folder, "button.png", Button(f));
        Write(folder, "txt2.png", TextLine(f, "Look for the numbers"));
        Write(folder, "txt3.png", TextLine(f, "Steady, not too close"));
        Write(folder, "txt4.png", TextLine(f, "Up the slope you go"));
    } catch (const std::exception& e) {
        std::cerr << "make_overlay_pages: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
