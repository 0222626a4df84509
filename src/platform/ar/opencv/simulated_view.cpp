/*
 * Renders a synthetic grey camera frame of a picture over a background and returns with it the
 * homography that placed the picture, so that a finder's answer can be measured against the truth.
 * The view's parameters are drawn at random or read from a point of the unit cube, over the same
 * ranges. ViewHomography turns them into geometry, and SimulateView layers background, picture and
 * cover before Degrade spoils the whole. The random steps share the caller's generator, so a draw
 * added or moved changes the later ones for the same seed.
 */
#include "platform/ar/opencv/simulated_view.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace engine::ar {

namespace {

constexpr double HALF_FIELD_OF_VIEW = 30.0;  // degrees, horizontal

double Radians(double degrees) {
    return degrees * CV_PI / 180.0;
}

// `image` scaled and cropped at random to cover `size`.
cv::Mat Cover(const cv::Mat& image, cv::Size size, cv::RNG& rng) {
    // The larger ratio makes both sides reach: an 800x400 image for a 640x480 frame takes max(0.8,
    // 1.2) = 1.2 and becomes 960x480 before the random zoom.
    const double fit = std::max(double(size.width) / image.cols, double(size.height) / image.rows);
    const double zoom = fit * rng.uniform(1.0, 1.5);
    cv::Mat scaled;
    cv::resize(image, scaled, cv::Size(), zoom, zoom, zoom < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // The generator leaves out the upper bound, so the + 1 makes the last position reachable.
    const int x = rng.uniform(0, std::max(1, scaled.cols - size.width + 1));
    const int y = rng.uniform(0, std::max(1, scaled.rows - size.height + 1));
    return scaled(cv::Rect(cv::Point(x, y), size) & cv::Rect(0, 0, scaled.cols, scaled.rows))
        .clone();
}

// `layer` laid over `frame` with `alpha` (0-255) as its weight.
void Blend(cv::Mat& frame, const cv::Mat& layer, const cv::Mat& alpha) {
    for (int y = 0; y < frame.rows; ++y) {
        uint8_t* f = frame.ptr<uint8_t>(y);
        const uint8_t* l = layer.ptr<uint8_t>(y);
        const uint8_t* a = alpha.ptr<uint8_t>(y);
        // A weighted mean in whole numbers, where 127 rounds to the nearest: 100 under 200 at
        // weight 128 gives (12700 + 25600 + 127) / 255 = 150. The loops run over the frame's size,
        // so layer and alpha must be 8-bit and no smaller.
        for (int x = 0; x < frame.cols; ++x)
            if (a[x]) f[x] = uint8_t((f[x] * (255 - a[x]) + l[x] * a[x] + 127) / 255);
    }
}

// The shortest of the outline's sides against the picture's own, so that a
// shrunk picture is reduced to about its size in the frame before it is warped.
double Shrink(const cv::Mat& h, cv::Size picture) {
    const Corners c = ProjectCorners(h, picture);
    double shrink = 1e9;
    for (size_t i = 0; i < 4; ++i) {
        // Even sides are the top and bottom, odd ones the right and left. In a 400x300 picture a
        // top of 200 pixels and a right side of 120 give 0.5 and 0.4, and the smaller decides.
        const double side = i % 2 == 0 ? picture.width : picture.height;
        shrink = std::min(shrink, cv::norm(c[(i + 1) % 4] - c[i]) / side);
    }
    return shrink;
}

// The ranges a hand-held phone meets (RandomViewParameters).
struct Range {
    double low, high;
    double At(double unit) const { return low + (high - low) * unit; }
};
// SCALE and TILT together bound how near a corner comes. In a 640x480 frame scale 1.5 puts the
// picture's centre 0.77 away, while a tilt of 60 degrees brings a corner at most 0.61 closer, so
// it stays in front of the camera. Widening either range eats into that margin.
constexpr Range SCALE{0.3, 1.5}, TILT{0.0, 60.0}, CENTRE{0.1, 0.9}, OCCLUSION{0.0, 0.4},
    BRIGHTNESS{0.4, 1.6}, BLUR{0.0, 3.0}, NOISE{0.0, 12.0};
constexpr double UNCOVERED = 0.4;  // the share of views with nothing covering the picture
constexpr int JPEG_LOW = 30, JPEG_HIGH = 95;

}  // namespace

ViewParameters RandomViewParameters(cv::RNG& rng) {
    ViewParameters p;
    p.scale = rng.uniform(SCALE.low, SCALE.high);
    p.rotation = rng.uniform(0.0, 360.0);
    p.tilt = rng.uniform(TILT.low, TILT.high);
    p.tiltAxis = rng.uniform(0.0, 180.0);
    p.centre = {rng.uniform(CENTRE.low, CENTRE.high), rng.uniform(CENTRE.low, CENTRE.high)};
    p.occlusion =
        rng.uniform(0.0, 1.0) < UNCOVERED ? 0.0 : rng.uniform(OCCLUSION.low, OCCLUSION.high);
    p.brightness = rng.uniform(BRIGHTNESS.low, BRIGHTNESS.high);
    p.blur = rng.uniform(BLUR.low, BLUR.high);
    p.noise = rng.uniform(NOISE.low, NOISE.high);
    p.jpegQuality = rng.uniform(JPEG_LOW, JPEG_HIGH + 1);
    return p;
}

// Each coordinate of `u`, from 0 to 1, drives one parameter alone, so points spread evenly along
// every axis cover every range evenly.
ViewParameters ViewParametersAt(const double (&u)[VIEW_DIMENSIONS]) {
    ViewParameters p;
    p.scale = SCALE.At(u[0]);
    p.rotation = 360.0 * u[1];
    p.tilt = TILT.At(u[2]);
    p.tiltAxis = 180.0 * u[3];
    p.centre = {CENTRE.At(u[4]), CENTRE.At(u[5])};
    // The part of the unit range above UNCOVERED is stretched back to 0..1, so covered views use
    // all of OCCLUSION: 0.7 gives 0.3 / 0.6 = 0.5, an occlusion of 0.2.
    p.occlusion = u[6] < UNCOVERED ? 0.0 : OCCLUSION.At((u[6] - UNCOVERED) / (1 - UNCOVERED));
    p.brightness = BRIGHTNESS.At(u[7]);
    p.blur = BLUR.At(u[8]);
    p.noise = NOISE.At(u[9]);
    // The 66 qualities from 30 to 95 get equal slots: 0.5 gives 30 + 33 = 63. The minimum catches
    // exactly 1, which would give 96.
    p.jpegQuality = std::min(JPEG_HIGH, JPEG_LOW + int(u[10] * (JPEG_HIGH - JPEG_LOW + 1)));
    return p;
}

cv::Mat ViewHomography(cv::Size picture, const ViewParameters& p, cv::Size size) {
    const double longer = std::max(picture.width, picture.height);
    // The picture's pixels to metres in its own plane, centred, its longer side 1.
    const cv::Matx33d toPlane(1 / longer, 0, -picture.width / (2 * longer), 0, 1 / longer,
                              -picture.height / (2 * longer), 0, 0, 1);
    const double focal = size.width / 2.0 / std::tan(Radians(HALF_FIELD_OF_VIEW));
    const cv::Matx33d k(focal, 0, size.width / 2.0, 0, focal, size.height / 2.0, 0, 0, 1);
    cv::Matx33d tilt, spin;
    const double axis = Radians(p.tiltAxis);
    cv::Rodrigues(cv::Vec3d(std::cos(axis), std::sin(axis), 0) * Radians(p.tilt), tilt);
    cv::Rodrigues(cv::Vec3d(0, 0, Radians(p.rotation)), spin);
    // The tilt about an axis in the picture's plane comes first, then the turn about the line of
    // sight.
    const cv::Matx33d r = spin * tilt;
    // Seen square-on, the longer side (length 1) spans `scale` times the frame's shorter side. At
    // 640x480 and scale 0.5 the focal length is 554 and the distance 554 / 240 = 2.31, which makes
    // the side 240 pixels long.
    const double distance = focal / (p.scale * std::min(size.width, size.height));
    const cv::Vec3d t((p.centre.x - 0.5) * size.width * distance / focal,
                      (p.centre.y - 0.5) * size.height * distance / focal, distance);
    // The picture's points have z = 0, so the rotation's third column drops out and the
    // translation takes its place.
    const cv::Matx33d plane(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    cv::Mat h(k * plane * toPlane);
    return h / h.at<double>(2, 2);
}

// Comparing projected corners gives an error in frame pixels and makes the scale of either matrix
// irrelevant. Corners are paired by index, so a find turned by a quarter counts as wrong even if
// its outline fits.
double MeanCornerError(const cv::Mat& found, const cv::Mat& truth, cv::Size picture) {
    const Corners a = ProjectCorners(found, picture), b = ProjectCorners(truth, picture);
    double sum = 0;
    for (size_t i = 0; i < 4; ++i) sum += cv::norm(a[i] - b[i]);
    return sum / 4;
}

// The order matters: brightness clips first (200 at 1.6 becomes 255 and its detail is lost), noise
// comes after the blur so that it stays sharp, and JPEG compresses the result of all three.
void Degrade(cv::Mat& frame, const ViewParameters& p, cv::RNG& rng) {
    if (p.brightness != 1) frame.convertTo(frame, CV_8U, p.brightness);
    if (p.blur > 0.1) cv::GaussianBlur(frame, frame, cv::Size(), p.blur);
    if (p.noise > 0) {
        // Noise is added in floating point because its negative half would be cut to zero in 8
        // bits and the frame would brighten.
        cv::Mat noise(frame.size(), CV_32F), noisy;
        rng.fill(noise, cv::RNG::NORMAL, 0.0, p.noise);
        frame.convertTo(noisy, CV_32F);
        noisy += noise;
        noisy.convertTo(frame, CV_8U);
    }
    if (p.jpegQuality > 0) {
        std::vector<uint8_t> bytes;
        cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, p.jpegQuality});
        frame = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
    }
}

SimulatedView SimulateView(const cv::Mat& picture, const cv::Mat& background, const cv::Mat& cover,
                           const ViewParameters& p, cv::Size size, cv::RNG& rng) {
    SimulatedView view;
    view.homography = ViewHomography(picture.size(), p, size);
    view.frame = Cover(background, size, rng);

    // The picture reduced to about its size in view; the reduced pixel u
    // covers the picture's from u/k to (u+1)/k.
    cv::Mat source = picture;
    cv::Matx33d fromSource = cv::Matx33d::eye();
    const double k = Shrink(view.homography, picture.size());
    if (k < 1) {
        cv::resize(picture, source, cv::Size(), k, k, cv::INTER_AREA);
        // The ratios come from the rounded size, not from k, so the reduced picture still fills
        // the outline exactly. Reduced from 400 to 100 pixels, sx is 4 and pixel 0 maps to 1.5,
        // the middle of the picture's pixels 0 to 3.
        const double sx = double(picture.cols) / source.cols,
                     sy = double(picture.rows) / source.rows;
        fromSource = cv::Matx33d(sx, 0, (sx - 1) / 2, 0, sy, (sy - 1) / 2, 0, 0, 1);
    }
    const cv::Mat render = view.homography * cv::Mat(fromSource);
    cv::Mat layer, alpha;
    // The layer repeats its edge pixels while alpha fades to 0, so the border blends into the
    // background without a dark rim.
    cv::warpPerspective(source, layer, render, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::warpPerspective(cv::Mat(source.size(), CV_8U, cv::Scalar(255)), alpha, render, size,
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    Blend(view.frame, layer, alpha);

    // The cover: a rectangle of another photo over part of the picture.
    if (p.occlusion > 0 && !cover.empty()) {
        // The cover is sized in the picture's own pixels and warped by the same homography, so it
        // hides the asked share of the picture at any tilt. For 400x300, occlusion 0.2 and aspect
        // 1.5 the area is 24000, w 189 and h 126.
        const double area = p.occlusion * picture.cols * picture.rows;
        const double aspect = rng.uniform(0.5, 2.0);
        const int w = std::clamp(int(std::sqrt(area * aspect)), 1, picture.cols);
        const int h = std::clamp(int(area / w), 1, picture.rows);
        const int x = rng.uniform(0, picture.cols - w + 1),
                  y = rng.uniform(0, picture.rows - h + 1);
        cv::Mat coverLayer, coverAlpha, mask = cv::Mat::zeros(picture.size(), CV_8U);
        mask(cv::Rect(x, y, w, h)).setTo(255);
        cv::Mat texture;
        cv::resize(cover, texture, picture.size(), 0, 0, cv::INTER_AREA);
        cv::warpPerspective(texture, coverLayer, view.homography, size, cv::INTER_LINEAR,
                            cv::BORDER_REPLICATE);
        cv::warpPerspective(mask, coverAlpha, view.homography, size, cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(0));
        Blend(view.frame, coverLayer, coverAlpha);
    }

    // Measured on the whole outline: what the cover hides still counts as in view.
    view.inView = ShareInFrame(ProjectCorners(view.homography, picture.size()), size);

    Degrade(view.frame, p, rng);
    return view;
}

}  // namespace engine::ar
