#include "platform/ar/opencv/orb_features.h"

#include <algorithm>
#include <cmath>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {
constexpr float PYRAMID_SCALE = 1.2f;
constexpr int PYRAMID_LEVELS = 8;
}  // namespace

cv::Ptr<cv::ORB> FeatureDetector(int maxFeatures) {
    return cv::ORB::create(maxFeatures, PYRAMID_SCALE, PYRAMID_LEVELS, 19, 0, 2,
                           cv::ORB::HARRIS_SCORE, 19, 12);
}

// ORB scales a level's point up by the level's factor s alone; a resized
// level's pixel u covers the picture's from u*s to (u+1)*s, so its centre
// lies at (u + 0.5) * s - 0.5: half a pixel times (s - 1) further on.
cv::Point2f PixelCentre(const cv::KeyPoint& k) {
    const float s = std::pow(PYRAMID_SCALE, float(k.octave));
    return k.pt + cv::Point2f(0.5f, 0.5f) * (s - 1);
}

namespace {

// ORB's features in `gray`'s own pixels, from every level of its pyramid.
void Detect(const cv::Mat& gray, int maxFeatures, std::vector<cv::Point2f>& points,
            std::vector<float>& angles, cv::Mat& descriptors) {
    std::vector<cv::KeyPoint> keypoints;
    FeatureDetector(maxFeatures)->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
    points.clear();
    angles.clear();
    for (const cv::KeyPoint& k : keypoints) {
        points.push_back(PixelCentre(k));
        angles.push_back(k.angle);
    }
}

// A view of the picture a camera might see: turned by `angle` degrees, then
// squeezed across by `tilt` (1/cos of the angle from square-on, as
// affine-invariant matching simulates it) and scaled by `scale`; the
// features found in it, mapped back into the picture's pixels.
void AddView(const cv::Mat& gray, float scale, float tilt, float angle, int maxFeatures,
             OrbFeatures& out) {
    cv::Mat view;
    cv::Matx33d toView = cv::Matx33d::eye();
    if (tilt > 1) {
        const cv::Point2f centre(gray.cols * 0.5f, gray.rows * 0.5f);
        cv::Mat turn = cv::getRotationMatrix2D(centre, angle, 1.0);
        // The turned picture's bounding box, so that nothing is cut off.
        const cv::Rect2f box = cv::RotatedRect(centre, gray.size(), angle).boundingRect2f();
        turn.at<double>(0, 2) += box.width / 2 - centre.x;
        turn.at<double>(1, 2) += box.height / 2 - centre.y;
        cv::Mat turned;
        cv::warpAffine(gray, turned, turn, cv::Size(int(box.width), int(box.height)),
                       cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        // Blur across before squeezing, so that the squeeze does not alias.
        cv::GaussianBlur(turned, turned, cv::Size(1, 0), 0.01,
                         0.8 * std::sqrt(double(tilt) * tilt - 1));
        const cv::Size squeezed(int(std::lround(turned.cols * scale)),
                                int(std::lround(turned.rows * scale / tilt)));
        cv::resize(turned, view, squeezed, 0, 0, cv::INTER_LINEAR);
        const double sx = double(squeezed.width) / turned.cols,
                     sy = double(squeezed.height) / turned.rows;
        const cv::Matx33d squeeze(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
        toView = squeeze * cv::Matx33d(turn.at<double>(0, 0), turn.at<double>(0, 1),
                                       turn.at<double>(0, 2), turn.at<double>(1, 0),
                                       turn.at<double>(1, 1), turn.at<double>(1, 2), 0, 0, 1);
    } else if (scale != 1) {
        cv::resize(gray, view, cv::Size(), scale, scale, cv::INTER_AREA);
        const double sx = double(view.cols) / gray.cols, sy = double(view.rows) / gray.rows;
        toView = cv::Matx33d(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
    } else {
        view = gray;
    }
    std::vector<cv::Point2f> points, back;
    std::vector<float> angles;
    cv::Mat descriptors;
    Detect(view, maxFeatures, points, angles, descriptors);
    if (points.empty()) return;
    const cv::Matx33d fromView = toView.inv();
    cv::perspectiveTransform(points, back, fromView);
    // A squeezed view's black corners are not the picture: keep what maps inside it.
    for (size_t i = 0; i < back.size(); ++i) {
        const cv::Point2f p = back[i];
        if (p.x < 0 || p.y < 0 || p.x > gray.cols - 1 || p.y > gray.rows - 1) continue;
        out.points.push_back(p);
        out.descriptors.push_back(descriptors.row(int(i)));
        // The orientation's direction, brought back through the view's squeeze and turn.
        const double a = angles[i] * CV_PI / 180;
        const double dx = fromView(0, 0) * std::cos(a) + fromView(0, 1) * std::sin(a),
                     dy = fromView(1, 0) * std::cos(a) + fromView(1, 1) * std::sin(a);
        out.angles.push_back(float(std::fmod(std::atan2(dy, dx) * 180 / CV_PI + 360, 360)));
    }
}

}  // namespace

OrbFeatures FrameFeatures(const cv::Mat& gray, int maxFeatures) {
    OrbFeatures out;
    Detect(gray, maxFeatures, out.points, out.angles, out.descriptors);
    return out;
}

OrbFeatures TargetFeatures(const cv::Mat& gray, int perScale) {
    OrbFeatures out;
    const double base = double(TARGET_WORKING_SIDE) / std::max(gray.cols, gray.rows);
    cv::Mat work;
    cv::resize(gray, work, cv::Size(), base, base, base < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    for (float s : {1.0f, 0.5f, 0.25f}) AddView(work, s, 1, 0, perScale, out);
    for (const TargetView& v : TILTED_VIEWS)
        AddView(work, v.scale, v.tilt, v.angle, perScale * 2 / 3, out);
    // Back in the file's pixels from the working size's.
    const double sx = double(work.cols) / gray.cols, sy = double(work.rows) / gray.rows;
    const cv::Matx33d toWorking(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
    if (!out.points.empty()) cv::perspectiveTransform(out.points, out.points, toWorking.inv());
    return out;
}

}  // namespace engine::ar
