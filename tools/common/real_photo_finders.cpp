/*
 * Runs several ways of finding a known flat picture in a frame behind one interface, and records
 * the time and corner error of each. The engine's detector is one finder; the OpenCV features
 * share a single matching pipeline as the others. Prepare must come first, with the targets in the
 * order the pairs index them, because Find picks its prepared data by that index and RunFinders
 * does not call Prepare itself.
 */
#include "common/real_photo_finders.h"

#include <chrono>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include "platform/ar/opencv/planar_detector.h"
#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/simulated_view.h"

namespace photoset {

namespace {

class Locate : public Finder {
  public:
    std::string name() const override { return "vuruz locate"; }
    void Prepare(const std::vector<Photo>& targets) override {
        for (const Photo& p : targets) {
            // One database per target, so that Find searches for the requested picture alone and a
            // database's position is its target's index.
            auto db = std::make_unique<engine::ar::TargetDatabase>();
            db->Add(p.name, p.grey, 1.0f);
            db->Build();
            _databases.push_back(std::move(db));
        }
    }
    std::optional<cv::Mat> Find(size_t t, const cv::Mat& frame) override {
        const std::vector<engine::ar::Detection> found =
            engine::ar::PlanarDetector(*_databases[t]).Find(frame);
        if (found.empty()) return std::nullopt;
        return found.front().homography;
    }

  private:
    std::vector<std::unique_ptr<engine::ar::TargetDatabase>> _databases;
};

class Baseline : public Finder {
  public:
    Baseline(std::string name, cv::Ptr<cv::Feature2D> features, int norm)
        : _name(std::move(name)), _features(std::move(features)), _matcher(norm) {}
    std::string name() const override { return _name; }
    void Prepare(const std::vector<Photo>& targets) override {
        for (const Photo& p : targets) {
            Side s;
            s.size = p.grey.size();
            _features->detectAndCompute(p.grey, cv::noArray(), s.points, s.descriptors);
            _targets.push_back(std::move(s));
        }
    }
    std::optional<cv::Mat> Find(size_t t, const cv::Mat& frame) override {
        Side f;
        _features->detectAndCompute(frame, cv::noArray(), f.points, f.descriptors);
        const Side& target = _targets[t];
        if (f.descriptors.empty() || target.descriptors.rows < 2) return std::nullopt;
        std::vector<std::vector<cv::DMatch>> knn;
        // Each frame feature looks for its two nearest in the target, which is why a target with
        // fewer than two descriptors was turned away above.
        _matcher.knnMatch(f.descriptors, target.descriptors, knn, 2);
        std::vector<cv::Point2f> from, to;
        // A match counts only when clearly closer than the runner-up: distance 60 against 100
        // passes, as the limit is 75, while 80 does not.
        for (const auto& m : knn)
            if (m.size() == 2 && m[0].distance < RATIO * m[1].distance) {
                from.push_back(target.points[size_t(m[0].trainIdx)].pt);
                to.push_back(f.points[size_t(m[0].queryIdx)].pt);
            }
        // Fewer matches than this could never reach the inlier count required below.
        if (from.size() < size_t(MIN_INLIERS)) return std::nullopt;
        std::vector<uint8_t> mask;
        // Maps target pixels to frame pixels, the same direction as the pair's homography it is
        // later compared with. Inliers may miss by up to 3 frame pixels.
        cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3.0, mask);
        if (h.empty() || cv::countNonZero(mask) < MIN_INLIERS) return std::nullopt;
        if (!engine::ar::PlausibleQuad(engine::ar::ProjectCorners(h, target.size)))
            return std::nullopt;
        return h;
    }

  private:
    struct Side {
        std::vector<cv::KeyPoint> points;
        cv::Mat descriptors;
        cv::Size size;
    };
    static constexpr float RATIO = 0.75f;
    static constexpr int MIN_INLIERS = 15;
    std::string _name;
    cv::Ptr<cv::Feature2D> _features;
    cv::BFMatcher _matcher;
    std::vector<Side> _targets;
};

}  // namespace

std::unique_ptr<Finder> LocateFinder() {
    return std::make_unique<Locate>();
}

std::vector<std::unique_ptr<Finder>> AllFinders() {
    std::vector<std::unique_ptr<Finder>> out;
    out.push_back(LocateFinder());
    // The norm must suit the descriptor: ORB and AKAZE give bit strings, compared by Hamming
    // distance, and SIFT gives vectors, compared by L2.
    out.push_back(std::make_unique<Baseline>("ORB 2000", cv::ORB::create(2000), cv::NORM_HAMMING));
    out.push_back(std::make_unique<Baseline>("AKAZE", cv::AKAZE::create(), cv::NORM_HAMMING));
    out.push_back(std::make_unique<Baseline>("SIFT", cv::SIFT::create(), cv::NORM_L2));
    return out;
}

// Element [f][i] of the result is finder f on pairs[i].
std::vector<std::vector<Outcome>> RunFinders(const std::vector<std::unique_ptr<Finder>>& finders,
                                             const PhotoSet& set, const std::vector<Pair>& pairs) {
    std::vector<std::vector<Outcome>> out(finders.size());
    for (const Pair& p : pairs)
        for (size_t f = 0; f < finders.size(); ++f) {
            const auto start = std::chrono::steady_clock::now();
            const std::optional<cv::Mat> h = finders[f]->Find(p.target, p.seen.frame);
            Outcome o;
            o.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            o.found = h.has_value();
            // The error is measured only where the target is really in the frame. A find in a
            // frame without it still sets `found`, so `error` alone does not tell a good find from
            // a wrong one.
            if (o.found && p.present)
                o.error = engine::ar::MeanCornerError(*h, p.seen.homography,
                                                      set.targets[p.target].grey.size());
            out[f].push_back(o);
        }
    return out;
}

}  // namespace photoset
