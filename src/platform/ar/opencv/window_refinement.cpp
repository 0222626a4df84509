/*
 * Refines a window of camera poses together with the points they see, by damped least squares on
 * pixel errors. RefineWindow picks the points with two or more sights and copies poses and points
 * into an indexed Problem; each iteration then builds the normal equations from Project's
 * residuals and derivatives, eliminates the points, solves for the poses and derives the points'
 * steps. Loss and Weight describe the same robust error, one for judging a step and one for
 * computing it, so they must change together. A step is tried on a copy and kept only when Cost
 * falls; refined poses and points reach the caller after the last iteration.
 */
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
using Matx66 = cv::Matx<double, 6, 6>;
using Matx63 = cv::Matx<double, 6, 3>;
using Vec6 = cv::Vec<double, 6>;

// When `ok` is false the point could not be projected and the other fields hold no result, so
// callers test it first.
struct Projection {
    bool ok = false;
    cv::Vec2d residual;
    Matx26 byPose;        // d residual / d (turn, shift) of the camera
    cv::Matx23d byPoint;  // d residual / d world point
};

// Pinhole projection of world point `x`, with the error taken as projected minus seen. The sign
// matters: the solve steps along the negative gradient built from it.
Projection Project(const cv::Matx33d& r, const cv::Vec3d& t, const cv::Vec3d& x,
                   const cv::Matx33d& k, cv::Point2f seen) {
    Projection p;
    const cv::Vec3d turned = r * x, c = turned + t;
    if (c[2] < NEAREST_METRES) return p;
    const double fx = k(0, 0), fy = k(1, 1), iz = 1.0 / c[2];
    p.residual = {fx * c[0] * iz + k(0, 2) - seen.x, fy * c[1] * iz + k(1, 2) - seen.y};
    // Derivative of the pixel by the point in camera space. With fx = 500 and the point at (0.1,
    // 0, 1), a metre of x moves the pixel by 500 and a metre of depth by -50.
    const cv::Matx23d byCamera(fx * iz, 0, -fx * c[0] * iz * iz, 0, fy * iz, -fy * c[1] * iz * iz);
    // A small turn w applied after r moves the point by w x (r x).
    const cv::Matx33d byTurn(0, turned[2], -turned[1], -turned[2], 0, turned[0], turned[1],
                             -turned[0], 0);
    // The turn acts on r x before the shift is added, so it is built from `turned`, not from `c`.
    // The update of the poses in RefineWindow has to compose in that same order.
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

// Quadratic up to HUBER_PIXELS, linear beyond, and constant past `cut`: an error of 2 costs 2, one
// of 5 costs 2 * (5 - 1) = 8, and with a cut of 8 anything further costs 14. The two branches meet
// at 2, so the cost has no jump there.
double Loss(const cv::Vec2d& residual, double cut) {
    const double e = std::min(cv::norm(residual), cut);
    return e <= HUBER_PIXELS ? 0.5 * e * e : HUBER_PIXELS * (e - 0.5 * HUBER_PIXELS);
}

// The slope of Loss divided by the error, which turns the robust loss into weighted least squares:
// 1 at 2 pixels, 0.4 at 5. Past `cut` Loss is flat, hence 0.
double Weight(const cv::Vec2d& residual, double cut) {
    const double e = cv::norm(residual);
    return e > cut ? 0.0 : e <= HUBER_PIXELS ? 1.0 : HUBER_PIXELS / e;
}

// The window as the solve works on it: the points by index, each keyframe's
// sights by point index (map look-ups out of the inner loops).
struct Problem {
    std::vector<cv::Matx33d> r;
    std::vector<cv::Vec3d> t;
    std::vector<cv::Vec3d> points;
    std::vector<uint8_t> onPlane;  // else free in all three
    struct Sight {
        int point;
        cv::Point2f pixel;
    };
    std::vector<std::vector<Sight>> sights;                   // by keyframe
    // Not owned: the caller's vector must outlive the Problem, and the copies made for trial steps
    // share it.
    const std::vector<RefinedKeyframe>* keyframes = nullptr;  // the known points
};

// Each sight's error in pixels.
std::vector<double> Errors(const Problem& w, const cv::Matx33d& k) {
    // Sights that cannot be projected are left out, so the list may be shorter than the number of
    // sights, or empty.
    std::vector<double> errors;
    for (size_t f = 0; f < w.sights.size(); ++f)
        for (const Problem::Sight& s : w.sights[f]) {
            const Projection p = Project(w.r[f], w.t[f], w.points[size_t(s.point)], k, s.pixel);
            if (p.ok) errors.push_back(cv::norm(p.residual));
        }
    return errors;
}

// The total robust error that decides whether a step is kept. Two costs compare only when they
// were taken with the same `cut`.
double Cost(const Problem& w, const cv::Matx33d& k, double cut) {
    double cost = 0;
    for (size_t f = 0; f < w.sights.size(); ++f) {
        for (const Problem::Sight& s : w.sights[f]) {
            const Projection p = Project(w.r[f], w.t[f], w.points[size_t(s.point)], k, s.pixel);
            // An unprojectable sight costs as much as one at the cut, so a step gains nothing over
            // a cut sight by pushing a point behind the camera.
            cost += p.ok ? Loss(p.residual, cut) : Loss({cut, 0}, cut);
        }
        const RefinedKeyframe& kf = (*w.keyframes)[f];
        for (size_t i = 0; i < kf.knownWorld.size(); ++i) {
            const cv::Point3f& x = kf.knownWorld[i];
            const Projection p =
                Project(w.r[f], w.t[f], cv::Vec3d(x.x, x.y, x.z), k, kf.knownPixels[i]);
            cost += p.ok ? Loss(p.residual, KNOWN) : Loss({OUTLIER_PIXELS, 0}, KNOWN);
        }
    }
    return cost;
}

}  // namespace

bool RefineWindow(std::vector<RefinedKeyframe>& keyframes, std::map<int, cv::Point2d>& points,
                  const cv::Matx33d& k, int iterations) {
    std::map<int, cv::Point3d> none;
    return RefineWindow(keyframes, points, none, k, iterations);
}

bool RefineWindow(std::vector<RefinedKeyframe>& keyframes, std::map<int, cv::Point2d>& points,
                  std::map<int, cv::Point3d>& freePoints, const cv::Matx33d& k, int iterations) {
    // Counts sights by key. Keys found in neither map never enter, and the erase below drops the
    // sights that name them.
    std::map<int, int> seenBy;
    for (const RefinedKeyframe& f : keyframes)
        for (const RefinedKeyframe::Seen& s : f.points)
            if (points.count(s.point) || freePoints.count(s.point)) ++seenBy[s.point];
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
        // Free keyframes get consecutive blocks of six unknowns. With three keyframes and the
        // first fixed, `moving` is -1, 0, 1 and the system is 12 by 12.
        if (!keyframes[i].fixed) moving[i] = blocks++;
    }
    // Without a footing the whole window could shift, turn or scale with no change in error, and
    // the solve would have no single answer.
    if (!footed || blocks == 0) return false;
    std::map<int, int> pointIndex;
    std::vector<int> ids;
    Problem w;
    w.keyframes = &keyframes;
    for (const auto& [id, n] : seenBy)
        if (n >= 2) {
            // `ids` is the inverse of `pointIndex`: index back to key, needed when results are
            // written to the caller's maps.
            pointIndex.emplace(id, int(ids.size()));
            ids.push_back(id);
            if (const auto plane = points.find(id); plane != points.end()) {
                w.points.emplace_back(plane->second.x, plane->second.y, 0.0);
                w.onPlane.push_back(1);
            } else {
                // The key was counted because one of the maps holds it, and `points` does not, so
                // at() finds it here.
                const cv::Point3d& x = freePoints.at(id);
                w.points.emplace_back(x.x, x.y, x.z);
                w.onPlane.push_back(0);
            }
        }
    for (const RefinedKeyframe& f : keyframes) {
        w.r.push_back(f.r);
        w.t.push_back(f.t);
        w.sights.emplace_back();
        for (const RefinedKeyframe::Seen& s : f.points)
            if (const auto at = pointIndex.find(s.point); at != pointIndex.end())
                w.sights.back().push_back({at->second, s.pixel});
    }

    double lambda = 1e-3;
    bool improved = false;
    struct Coupling {
        int block, point;
        Matx63 w;
    };
    std::vector<Coupling> couplings;
    std::vector<std::vector<int>> byPoint(w.points.size());  // couplings of each point
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // The cut follows the current fit: a median of 3 pixels gives 12, a median of 1 stays at
        // the floor of 8. It is fixed for the rest of the iteration, so the old and the tried cost
        // are measured alike.
        std::vector<double> errors = Errors(w, k);
        double cut = OUTLIER_PIXELS;
        if (!errors.empty()) {
            std::nth_element(errors.begin(), errors.begin() + long(errors.size() / 2),
                             errors.end());
            cut = std::max(cut, OUTLIER_TIMES * errors[errors.size() / 2]);
        }
        const double cost = Cost(w, k, cut);
        std::vector<Matx66> u(size_t(blocks), Matx66::zeros());
        std::vector<Vec6> gc(size_t(blocks), Vec6::all(0));
        std::vector<cv::Matx33d> v(w.points.size(), cv::Matx33d::zeros());
        std::vector<cv::Vec3d> gp(w.points.size(), cv::Vec3d(0, 0, 0));
        couplings.clear();
        for (std::vector<int>& list : byPoint) list.clear();
        for (size_t i = 0; i < keyframes.size(); ++i) {
            const int b = moving[i];
            // Each sight adds to its point's block, and to its keyframe's block and their coupling
            // only when the keyframe moves. Sights from fixed keyframes thus still pull on the
            // points.
            for (const Problem::Sight& s : w.sights[i]) {
                const size_t j = size_t(s.point);
                const Projection p = Project(w.r[i], w.t[i], w.points[j], k, s.pixel);
                if (!p.ok) continue;
                const double weight = Weight(p.residual, cut);
                // A point on the plane does not move off it.
                cv::Matx23d jp = p.byPoint;
                // With a zero z column, the point's gradient and couplings have no z part either,
                // which is what makes its z step come out as exactly 0.
                if (w.onPlane[j]) jp(0, 2) = jp(1, 2) = 0;
                v[j] += weight * (jp.t() * jp);
                gp[j] += weight * (jp.t() * p.residual);
                if (b < 0) continue;
                u[size_t(b)] += weight * (p.byPose.t() * p.byPose);
                gc[size_t(b)] += weight * (p.byPose.t() * p.residual);
                byPoint[j].push_back(int(couplings.size()));
                couplings.push_back({b, s.point, weight * (p.byPose.t() * jp)});
            }
            // A fixed pose and its known points contain no unknowns, so they add nothing to the
            // equations.
            if (b < 0) continue;
            const RefinedKeyframe& f = keyframes[i];
            for (size_t j = 0; j < f.knownWorld.size(); ++j) {
                const cv::Point3f& x = f.knownWorld[j];
                const Projection p =
                    Project(w.r[i], w.t[i], cv::Vec3d(x.x, x.y, x.z), k, f.knownPixels[j]);
                if (!p.ok) continue;
                const double weight = Weight(p.residual, KNOWN);
                u[size_t(b)] += weight * (p.byPose.t() * p.byPose);
                gc[size_t(b)] += weight * (p.byPose.t() * p.residual);
            }
        }
        // Damped, the points eliminated: S dc = -gc + sum W V^-1 gp.
        std::vector<cv::Matx33d> vInv(v.size());
        for (size_t j = 0; j < v.size(); ++j) {
            cv::Matx33d d = v[j];
            // Each diagonal entry grows by the factor 1 + lambda. The 1e-9 keeps the block
            // invertible when no sight reached the point.
            for (int a = 0; a < 3; ++a) d(a, a) += lambda * d(a, a) + 1e-9;
            // Row and column 2 are otherwise zero for a plane point; the 1 lets the block be
            // inverted.
            if (w.onPlane[j]) d(2, 2) = 1;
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
        for (size_t point = 0; point < byPoint.size(); ++point) {
            const cv::Matx33d& vi = vInv[point];
            // Runs over ordered pairs of the point's sights, a sight with itself included, so both
            // halves of the symmetric matrix are filled.
            for (int ai : byPoint[point]) {
                const Coupling& a = couplings[size_t(ai)];
                const Matx63 wv = a.w * vi;
                const Vec6 add = wv * gp[point];
                for (int i = 0; i < 6; ++i) rhs.at<double>(6 * a.block + i) += add(i);
                for (int bi : byPoint[point]) {
                    const Coupling& c = couplings[size_t(bi)];
                    const Matx66 m = wv * c.w.t();
                    for (int i = 0; i < 6; ++i)
                        for (int j = 0; j < 6; ++j)
                            s.at<double>(6 * a.block + i, 6 * c.block + j) -= m(i, j);
                }
            }
        }
        cv::Mat dc;
        // Cholesky needs a positive definite matrix and reports failure otherwise; SVD then gives
        // a least-squares answer. If both fail, the steps accepted so far stand.
        if (!cv::solve(s, rhs, dc, cv::DECOMP_CHOLESKY) && !cv::solve(s, rhs, dc, cv::DECOMP_SVD))
            break;
        // The points' steps: V dp = -gp - W^T dc.
        std::vector<cv::Vec3d> dp(w.points.size());
        // Only the right-hand side is gathered here; the multiplication by V^-1 comes when the
        // points are moved.
        for (size_t j = 0; j < dp.size(); ++j) dp[j] = -gp[j];
        for (const Coupling& c : couplings) {
            Vec6 step;
            for (int i = 0; i < 6; ++i) step(i) = dc.at<double>(6 * c.block + i);
            dp[size_t(c.point)] -= c.w.t() * step;
        }
        Problem tried = w;
        for (size_t i = 0; i < keyframes.size(); ++i) {
            const int b = moving[i];
            if (b < 0) continue;
            cv::Matx33d turn;
            cv::Rodrigues(
                cv::Vec3d(dc.at<double>(6 * b), dc.at<double>(6 * b + 1), dc.at<double>(6 * b + 2)),
                turn);
            // Multiplied on the left, as Project's derivative assumes; the shift is added without
            // being turned.
            tried.r[i] = turn * w.r[i];
            tried.t[i] = w.t[i] + cv::Vec3d(dc.at<double>(6 * b + 3), dc.at<double>(6 * b + 4),
                                            dc.at<double>(6 * b + 5));
        }
        for (size_t j = 0; j < w.points.size(); ++j) {
            tried.points[j] += vInv[j] * dp[j];
        }
        // A NaN cost fails this comparison, so such a step is rejected too. Lambda goes from 0.001
        // to about 0.00033 after a success and to 0.005 after a failure; a failed try uses up an
        // iteration and the next starts from the same state.
        if (Cost(tried, k, cut) < cost) {
            w = std::move(tried);
            improved = true;
            lambda = std::max(1e-7, lambda / 3);
        } else {
            lambda *= 5;
        }
    }
    if (!improved) return false;
    for (size_t i = 0; i < keyframes.size(); ++i) {
        keyframes[i].r = w.r[i];
        keyframes[i].t = w.t[i];
    }
    for (size_t j = 0; j < ids.size(); ++j) {
        const cv::Vec3d& x = w.points[j];
        if (w.onPlane[j])
            points[ids[j]] = {x[0], x[1]};
        else
            freePoints[ids[j]] = {x[0], x[1], x[2]};
    }
    return true;
}

}  // namespace engine::ar
