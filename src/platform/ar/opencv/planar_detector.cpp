#include "platform/ar/opencv/planar_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/calib3d.hpp>

#include "platform/ar/opencv/find_check.h"
#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/seeded_rng.h"
#include "platform/ar/opencv/spread_features.h"

namespace engine::ar {

namespace {

// A picture seen steeply or partly, with many chance matches around it,
// leaves a small share of inliers: the robust fit draws up to this many
// samples before it gives up (it stops far sooner once a fit is likely found).
constexpr int FIT_ITERATIONS = 5000;
constexpr float TURN_WINDOW = 25;  // degrees
// The fit's samples come from the thread's generator, seeded (SeededRng):
// the same frame gives the same finds.
constexpr uint64_t FIT_SEED = 0x5eed;

// The matches whose turn (the frame feature's orientation less the target
// feature's) lies within `window` degrees of the turn most of them share. A
// picture turns as a whole, and a steep view bends the turns by some tens
// of degrees at most; chance matches on the wall turn any way. Fewer
// outliers let the robust fit find a homography that few matches carry.
std::vector<FeatureMatch> AgreeingTurn(const std::vector<FeatureMatch>& matches,
                                       const OrbFeatures& frame, const OrbFeatures& target,
                                       float window) {
    constexpr int BINS = 36;  // of 10 degrees
    std::array<int, BINS> votes{};
    std::vector<float> turns;
    for (const FeatureMatch& m : matches) {
        const float turn = std::fmod(
            frame.angles[size_t(m.frame)] - target.angles[size_t(m.target)] + 720.0f, 360.0f);
        turns.push_back(turn);
        ++votes[size_t(std::min(BINS - 1, int(turn / (360.0f / BINS))))];
    }
    // The peak of the votes smoothed over three bins.
    int peak = 0, most = -1;
    for (int b = 0; b < BINS; ++b) {
        const int v =
            votes[size_t((b + BINS - 1) % BINS)] + votes[size_t(b)] + votes[size_t((b + 1) % BINS)];
        if (v > most) most = v, peak = b;
    }
    const float centre = (float(peak) + 0.5f) * (360.0f / BINS);
    std::vector<FeatureMatch> out;
    for (size_t i = 0; i < matches.size(); ++i) {
        const float off = std::abs(std::remainder(turns[i] - centre, 360.0f));
        if (off <= window) out.push_back(matches[i]);
    }
    return out;
}

}  // namespace

std::vector<Detection> PlanarDetector::Detect(const cv::Mat& gray,
                                              const std::vector<bool>& wanted) const {
    std::vector<Detection> out;
    const SeededRng seeded(FIT_SEED);
    const OrbFeatures frame = SpreadFrameFeatures(gray, FRAME_FEATURES);
    const std::vector<std::vector<FeatureMatch>> matches = _database.Match(frame.descriptors);
    for (size_t t = 0; t < matches.size(); ++t) {
        if (!wanted.empty() && !wanted[t]) continue;
        if (matches[t].size() < size_t(MIN_INLIERS)) continue;
        const TargetPicture& target = _database[t];
        std::vector<cv::Point2f> from, to;
        const std::vector<FeatureMatch> agreeing =
            AgreeingTurn(matches[t], frame, target.features, TURN_WINDOW);
        if (agreeing.size() < size_t(MIN_INLIERS)) continue;
        for (const FeatureMatch& m : agreeing) {
            from.push_back(target.features.points[size_t(m.target)]);
            to.push_back(frame.points[size_t(m.frame)]);
        }
        std::vector<uint8_t> mask;
        // USAC's plain fit (uniform samples, MSAC score, local optimisation);
        // the threshold is in frame pixels.
        cv::Mat h =
            cv::findHomography(from, to, cv::USAC_DEFAULT, 3.0, mask, FIT_ITERATIONS, 0.999);
        if (h.empty()) continue;
        const int inliers = cv::countNonZero(mask);
        if (inliers < MIN_INLIERS || !PlausibleQuad(ProjectCorners(h, target.pixels))) continue;
        Detection d{t, h, int(from.size()), inliers, {}};
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i]) {
                d.support.target.push_back(from[i]);
                d.support.frame.push_back(to[i]);
            }
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<Detection> PlanarDetector::Find(const cv::Mat& gray) const {
    std::vector<Detection> out;
    for (Detection& d : Detect(gray)) {
        const std::optional<cv::Mat> checked =
            CheckFind(gray, d.homography, _database[d.target], d.support);
        if (!checked) continue;
        d.homography = *checked;
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace engine::ar
