#include "platform/ar/opencv/window_refinement.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace engine::ar {

namespace {

// Pixels of error past which a point counts less and less (Huber), and past
// which a sight counts not at all: OUTLIER_TIMES the median error, and no
// less than OUTLIER_PIXELS (a start a degree off is that far everywhere).
constexpr double HUBER_PIXELS = 2.0, OUTLIER_PIXELS = 8.0, OUTLIER_TIMES = 4.0;
// Known points (a picture's corners) are never cut: they hold the window.
constexpr double KNOWN = 1e30;
// Nearer than this to the camera's plane a point is not projected.
constexpr double NEAREST_METRES = 1e-3;

using Matx26 = cv::Matx<double, 2, 6>;
using Matx22 = cv::Matx22d;
using Matx66 = cv::Matx<double, 6, 6>;
using Matx62 = cv::Matx<double, 6, 2>;
using Vec6 = cv::Vec<double, 6>;

struct Projection {
    bool ok = false;
    cv::Vec2d residual;
    Matx26 byPose;        // d residual / d (turn, shift) of the camera
    cv::Matx23d byPoint;  // d residual / d world point
};

Projection Project(const cv::Matx33d& r, const cv::Vec3d& t, const cv::Vec3d& x,
                   const cv::Matx33d& k, cv::Point2f seen) {
    Projection p;
    const cv::Vec3d turned = r * x, c = turned + t;
    if (c[2] < NEAREST_METRES) return p;
    const double fx = k(0, 0), fy = k(1, 1), iz = 1.0 / c[2];
    p.residual = {fx * c[0] * iz + k(0, 2) - seen.x, fy * c[1] * iz + k(1, 2) - seen.y};
    const cv::Matx23d byCamera(fx * iz, 0, -fx * c[0] * iz * iz, 0, fy * iz, -fy * c[1] * iz * iz);
    // A small turn w applied after r moves the point by w x (r x).
    const cv::Matx33d byTurn(0, turned[2], -turned[1], -turned[2], 0, turned[0], turned[1],
                             -turned[0], 0);
    const cv::Matx23d a = byCamera * byTurn;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            p.byPose(i, j) = a(i, j);
            p.byPose(i, 3 + j) = byCamera(i, j);
        }
    p.byPoint = byCamera * r;
    p.ok = true;
    return p;
}

double Loss(const cv::Vec2d& residual, double cut) {
    const double e = std::min(cv::norm(residual), cut);
    return e <= HUBER_PIXELS ? 0.5 * e * e : HUBER_PIXELS * (e - 0.5 * HUBER_PIXELS);
}

double Weight(const cv::Vec2d& residual, double cut) {
    const double e = cv::norm(residual);
    return e > cut ? 0.0 : e <= HUBER_PIXELS ? 1.0 : HUBER_PIXELS / e;
}

cv::Vec3d OnPlane(const cv::Point2d& p) {
    return {p.x, p.y, 0.0};
}

// Each sight's error in pixels (the known points' too).
std::vector<double> Errors(const std::vector<RefinedKeyframe>& keyframes,
                           const std::map<int, cv::Point2d>& points,
                           const std::map<int, int>& seenBy, const cv::Matx33d& k) {
    std::vector<double> errors;
    for (const RefinedKeyframe& f : keyframes)
        for (const RefinedKeyframe::Seen& s : f.points) {
            if (seenBy.at(s.point) < 2) continue;
            const Projection p = Project(f.r, f.t, OnPlane(points.at(s.point)), k, s.pixel);
            if (p.ok) errors.push_back(cv::norm(p.residual));
        }
    return errors;
}

double Cost(const std::vector<RefinedKeyframe>& keyframes, const std::map<int, cv::Point2d>& points,
            const std::map<int, int>& seenBy, const cv::Matx33d& k, double cut) {
    double cost = 0;
    for (const RefinedKeyframe& f : keyframes) {
        for (const RefinedKeyframe::Seen& s : f.points) {
            if (seenBy.at(s.point) < 2) continue;
            const Projection p = Project(f.r, f.t, OnPlane(points.at(s.point)), k, s.pixel);
            cost += p.ok ? Loss(p.residual, cut) : Loss({cut, 0}, cut);
        }
        for (size_t i = 0; i < f.knownWorld.size(); ++i) {
            const Projection p = Project(
                f.r, f.t, cv::Vec3d(f.knownWorld[i].x, f.knownWorld[i].y, f.knownWorld[i].z), k,
                f.knownPixels[i]);
            cost += p.ok ? Loss(p.residual, KNOWN) : Loss({OUTLIER_PIXELS, 0}, KNOWN);
        }
    }
    return cost;
}

}  // namespace

bool RefineWindow(std::vector<RefinedKeyframe>& keyframes, std::map<int, cv::Point2d>& points,
                  const cv::Matx33d& k, int iterations) {
    std::map<int, int> seenBy;
    for (const RefinedKeyframe& f : keyframes)
        for (const RefinedKeyframe::Seen& s : f.points)
            if (points.count(s.point)) ++seenBy[s.point];
    // Each keyframe's sight of a point it shares with another; the rest tell
    // nothing about the poses.
    for (RefinedKeyframe& f : keyframes)
        std::erase_if(f.points,
                      [&](const RefinedKeyframe::Seen& s) { return !seenBy.count(s.point); });
    bool footed = false;
    std::vector<int> moving(keyframes.size(), -1);  // keyframe -> its block, -1 when fixed
    int blocks = 0;
    for (size_t i = 0; i < keyframes.size(); ++i) {
        footed = footed || keyframes[i].fixed || !keyframes[i].knownWorld.empty();
        if (!keyframes[i].fixed) moving[i] = blocks++;
    }
    if (!footed || blocks == 0) return false;
    std::map<int, int> pointIndex;
    for (const auto& [id, n] : seenBy)
        if (n >= 2) pointIndex.emplace(id, int(pointIndex.size()));

    double lambda = 1e-3;
    bool improved = false;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        std::vector<double> errors = Errors(keyframes, points, seenBy, k);
        double cut = OUTLIER_PIXELS;
        if (!errors.empty()) {
            std::nth_element(errors.begin(), errors.begin() + long(errors.size() / 2),
                             errors.end());
            cut = std::max(cut, OUTLIER_TIMES * errors[errors.size() / 2]);
        }
        const double cost = Cost(keyframes, points, seenBy, k, cut);
        std::vector<Matx66> u(size_t(blocks), Matx66::zeros());
        std::vector<Vec6> gc(size_t(blocks), Vec6::all(0));
        std::vector<Matx22> v(pointIndex.size(), Matx22::zeros());
        std::vector<cv::Vec2d> gp(pointIndex.size(), cv::Vec2d(0, 0));
        struct Coupling {
            int block, point;
            Matx62 w;
        };
        std::vector<Coupling> couplings;
        for (size_t i = 0; i < keyframes.size(); ++i) {
            const RefinedKeyframe& f = keyframes[i];
            const int b = moving[i];
            for (const RefinedKeyframe::Seen& s : f.points) {
                const auto at = pointIndex.find(s.point);
                if (at == pointIndex.end()) continue;
                const Projection p = Project(f.r, f.t, OnPlane(points.at(s.point)), k, s.pixel);
                if (!p.ok) continue;
                const double w = Weight(p.residual, cut);
                const Matx22 jp(p.byPoint(0, 0), p.byPoint(0, 1), p.byPoint(1, 0), p.byPoint(1, 1));
                v[size_t(at->second)] += w * (jp.t() * jp);
                gp[size_t(at->second)] += w * (jp.t() * p.residual);
                if (b < 0) continue;
                u[size_t(b)] += w * (p.byPose.t() * p.byPose);
                gc[size_t(b)] += w * (p.byPose.t() * p.residual);
                couplings.push_back({b, at->second, w * (p.byPose.t() * jp)});
            }
            if (b < 0) continue;
            for (size_t j = 0; j < f.knownWorld.size(); ++j) {
                const cv::Point3f& x = f.knownWorld[j];
                const Projection p =
                    Project(f.r, f.t, cv::Vec3d(x.x, x.y, x.z), k, f.knownPixels[j]);
                if (!p.ok) continue;
                const double w = Weight(p.residual, KNOWN);
                u[size_t(b)] += w * (p.byPose.t() * p.byPose);
                gc[size_t(b)] += w * (p.byPose.t() * p.residual);
            }
        }
        // Damped, the points eliminated: S dc = -gc + sum W V^-1 gp.
        std::vector<Matx22> vInv(v.size());
        for (size_t j = 0; j < v.size(); ++j) {
            Matx22 d = v[j];
            d(0, 0) += lambda * d(0, 0) + 1e-9;
            d(1, 1) += lambda * d(1, 1) + 1e-9;
            vInv[j] = d.inv();
        }
        cv::Mat s(6 * blocks, 6 * blocks, CV_64F, cv::Scalar(0)), rhs(6 * blocks, 1, CV_64F);
        for (int b = 0; b < blocks; ++b)
            for (int i = 0; i < 6; ++i) {
                rhs.at<double>(6 * b + i) = -gc[size_t(b)](i);
                for (int j = 0; j < 6; ++j)
                    s.at<double>(6 * b + i, 6 * b + j) =
                        u[size_t(b)](i, j) + (i == j ? lambda * u[size_t(b)](i, i) + 1e-9 : 0);
            }
        std::map<int, std::vector<const Coupling*>> byPoint;
        for (const Coupling& c : couplings) byPoint[c.point].push_back(&c);
        for (const auto& [point, list] : byPoint) {
            const Matx22& vi = vInv[size_t(point)];
            for (const Coupling* a : list) {
                const Matx62 wv = a->w * vi;
                const Vec6 add = wv * gp[size_t(point)];
                for (int i = 0; i < 6; ++i) rhs.at<double>(6 * a->block + i) += add(i);
                for (const Coupling* b : list) {
                    const Matx66 m = wv * b->w.t();
                    for (int i = 0; i < 6; ++i)
                        for (int j = 0; j < 6; ++j)
                            s.at<double>(6 * a->block + i, 6 * b->block + j) -= m(i, j);
                }
            }
        }
        cv::Mat dc;
        if (!cv::solve(s, rhs, dc, cv::DECOMP_CHOLESKY) && !cv::solve(s, rhs, dc, cv::DECOMP_SVD))
            break;
        // The points' steps: V dp = -gp - W^T dc.
        std::vector<cv::Vec2d> dp(pointIndex.size());
        for (size_t j = 0; j < dp.size(); ++j) dp[j] = -gp[j];
        for (const Coupling& c : couplings) {
            Vec6 step;
            for (int i = 0; i < 6; ++i) step(i) = dc.at<double>(6 * c.block + i);
            dp[size_t(c.point)] -= c.w.t() * step;
        }
        std::vector<RefinedKeyframe> triedFrames = keyframes;
        std::map<int, cv::Point2d> triedPoints = points;
        for (size_t i = 0; i < keyframes.size(); ++i) {
            const int b = moving[i];
            if (b < 0) continue;
            cv::Matx33d turn;
            cv::Rodrigues(
                cv::Vec3d(dc.at<double>(6 * b), dc.at<double>(6 * b + 1), dc.at<double>(6 * b + 2)),
                turn);
            triedFrames[i].r = turn * keyframes[i].r;
            triedFrames[i].t =
                keyframes[i].t + cv::Vec3d(dc.at<double>(6 * b + 3), dc.at<double>(6 * b + 4),
                                           dc.at<double>(6 * b + 5));
        }
        for (const auto& [id, index] : pointIndex) {
            const cv::Vec2d d = vInv[size_t(index)] * dp[size_t(index)];
            triedPoints[id] += cv::Point2d(d[0], d[1]);
        }
        const double tried = Cost(triedFrames, triedPoints, seenBy, k, cut);
        if (tried < cost) {
            keyframes = std::move(triedFrames);
            points = std::move(triedPoints);
            improved = true;
            lambda = std::max(1e-7, lambda / 3);
        } else {
            lambda *= 5;
        }
    }
    return improved;
}

}  // namespace engine::ar
